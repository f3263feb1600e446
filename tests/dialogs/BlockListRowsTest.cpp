/*
 * Checks the block list's text logic without opening a window: the order in which blocks are
 * listed, the names built from a kind and a number, and the row and detail text of a block. The
 * order tests fill a CItemList by hand, pass indices through BuildOrder and compare the names that
 * come out. The row tests share a fixture with one block per item type, change a block's fields,
 * build its row and compare it with strings from the resource library. A row is a snapshot, so it
 * has to be built again after a field changes.
 */
#include "dialogs/BlockListRows.h"

#include "app/ModelInfo.h"
#include "model/Blocks.h"
#include "model/ItemFactory.h"
#include "model/ItemList.h"
#include "model/ItemType.h"
#include "model/OperandTable.h"
#include "platform/CodePage.h"
#include "platform/ResourceLibrary.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

QString T(int id)
{
    return platform::LoadResString(id);
}

// Blocks are appended, so the order of the calls in a test fixes the indices it later passes to
// BuildOrder or GetAt. The name and comment replace whatever the factory set.
int Add(CItemList &items, int nType, const std::string &name, const std::string &comment = {})
{
    std::unique_ptr<CItemBase> item = NewBlockOfType(nType);
    item->m_strName = name;
    item->m_strComment = comment;
    return items.Add(std::move(item));
}

std::vector<int> Everything(const CItemList &items)
{
    std::vector<int> all(static_cast<std::size_t>(items.GetCount()));
    std::iota(all.begin(), all.end(), 0);
    return all;
}

// Translates indices back into names in the order given. The indices must be valid for the list,
// because the result of GetAt is dereferenced at once.
std::vector<std::string> Names(const CItemList &items, const std::vector<int> &order)
{
    std::vector<std::string> names;
    for (const int i : order)
        names.push_back(items.GetAt(i)->m_strName);
    return names;
}

CModelInfo Model(int inputs, int outputs)
{
    CModelInfo model;
    model.m_nInputs = inputs;
    model.m_nOutputs = outputs;
    return model;
}

} // namespace

// The blocks are created out of order, so creation order cannot produce the expected list. High
// comes before Low, and function blocks go by number whatever their type: B01 is an OR and B05 an
// AND.
TEST(BlockListOrderTest, KindsThenConstantsByNumberThenFunctionBlocks)
{
    CItemList items;
    for (const auto &[type, name] : std::vector<std::pair<int, std::string>>{
             {ITEM_INPUT, "I03"}, {ITEM_INPUT, "I01"}, {ITEM_OUTPUT, "Q02"}, {ITEM_AND, "B05"},
             {ITEM_HIGH, "High02"}, {ITEM_OR, "B01"}, {ITEM_HIGH, "High01"}, {ITEM_LOW, "Low01"}})
        Add(items, type, name);
    const CModelInfo model = Model(3, 2);
    const std::vector<std::string> expected{"I01", "I03", "Q02", "High01", "High02", "Low01", "B01", "B05"};
    EXPECT_EQ(Names(items, blocklist::BuildOrder(items, Everything(items), &model, nullptr)), expected);
    const COperandTable table(3, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Names(items, blocklist::BuildOrder(items, Everything(items), &model, &table)), expected);
}

TEST(BlockListOrderTest, SelectionKeepsTheOrderAndJunctionsAreNeverListed)
{
    CItemList items;
    Add(items, ITEM_AND, "B02");
    Add(items, ITEM_INPUT, "I02");
    Add(items, ITEM_SPLIT, "101");
    Add(items, ITEM_INPUT, "I01");
    const CModelInfo model = Model(4, 0);
    // Indices 0, 3 and 2 are B02, I01 and the junction 101. The input moves ahead of the AND
    // block, the junction is dropped, and I02 stays out because index 1 was not passed.
    EXPECT_EQ(Names(items, blocklist::BuildOrder(items, {0, 3, 2}, &model, nullptr)),
              (std::vector<std::string>{"I01", "B02"}));
    EXPECT_TRUE(blocklist::BuildOrder(items, {2}, &model, nullptr).empty()) << "only a junction selected";
    EXPECT_EQ(blocklist::FindBlock(items, {0, 1, 2, 3}, "101"), -1);
}

// An 8-input model names its last inputs I09 and I0A; they are listed in the model's order, and
// a number the model does not have comes after every block the rules place.
TEST(BlockListOrderTest, OperandNamesComeFromTheModelsTable)
{
    CItemList items;
    Add(items, ITEM_INPUT, "I0A");
    Add(items, ITEM_INPUT, "I09");
    Add(items, ITEM_INPUT, "I07");
    Add(items, ITEM_INPUT, "I01");
    const CModelInfo model = Model(8, 0);
    const COperandTable table(8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // The table for 8 inputs lacks I07, so it ends up behind I0A although its number is lower.
    // Reading the digits as plain numbers would put it second.
    EXPECT_EQ(Names(items, blocklist::BuildOrder(items, Everything(items), &model, &table)),
              (std::vector<std::string>{"I01", "I09", "I0A", "I07"}));
}

// Every block a loaded file holds is listed: function blocks by the number their names spell
// (three digits too), then what no rule places, in the diagram's order. Only junctions are not.
TEST(BlockListOrderTest, BlocksOutsideThePatternsAreListedAfterTheOthers)
{
    CItemList items;
    Add(items, ITEM_INPUT, "I05"); // above the model's count after a model change
    Add(items, ITEM_AND, "B100");
    Add(items, ITEM_TIMER, "B002");
    Add(items, ITEM_AND, "B99");
    Add(items, ITEM_SPLIT, "101");
    Add(items, ITEM_COUNTER, "B001");
    Add(items, ITEM_OR, "Pump");
    Add(items, ITEM_AND, "B99"); // a second block of one name in a damaged file
    Add(items, ITEM_INPUT, "I01");
    const CModelInfo model = Model(4, 0);
    // Compared as text, B100 would come before B99. Both B99 blocks are kept, so a repeated name
    // hides no block. I05 and Pump are left over and follow in creation order.
    EXPECT_EQ(Names(items, blocklist::BuildOrder(items, Everything(items), &model, nullptr)),
              (std::vector<std::string>{"I01", "B001", "B002", "B99", "B99", "B100", "I05", "Pump"}));
    // Index 6 is Pump, 4 the junction, 2 is B002 and 0 is I05. The leftovers follow in the order
    // of the indices passed, so here Pump comes before I05, unlike in the full list.
    EXPECT_EQ(Names(items, blocklist::BuildOrder(items, {6, 4, 2, 0}, &model, nullptr)),
              (std::vector<std::string>{"B002", "Pump", "I05"}))
        << "a selection lists its blocks in the same order";
}

// Far more constants than any fixed table of a hundred would hold, created in reverse order.
TEST(BlockListOrderTest, EveryConstantIsListedInNumberOrder)
{
    CItemList items;
    // Counting down makes the creation order the reverse of the expected one.
    for (int n = 99; n >= 1; --n) {
        Add(items, ITEM_HIGH, "High" + std::string(n < 10 ? "0" : "") + std::to_string(n));
        Add(items, ITEM_LOW, "Low" + std::string(n < 10 ? "0" : "") + std::to_string(n));
    }
    for (int n = 0; n < 20; ++n)
        Add(items, ITEM_HIGH, "High1" + std::to_string(10 + n)); // three digits: keys 10..29
    const CModelInfo model;
    const std::vector<int> order = blocklist::BuildOrder(items, Everything(items), &model, nullptr);
    // 99 High and 99 Low blocks plus the 20 with three digits make 218.
    ASSERT_EQ(order.size(), 218u);
    const std::vector<std::string> names = Names(items, order);
    EXPECT_EQ(names[0], "High01");
    EXPECT_EQ(names[9], "High10");
    EXPECT_EQ(names[10], "High110") << "equal keys keep the diagram's order after the two-digit one";
    // The High blocks, 99 plus 20, fill positions 0 to 118, so the Low blocks start at 119 and end
    // at 217.
    EXPECT_EQ(names[119], "Low01");
    EXPECT_EQ(names[217], "Low99");
}

TEST(BlockListOrderTest, OperandNameOfKindAndNumber)
{
    struct Case
    {
        int kind;
        int number;
        const char *name;
    };
    // The digit after the zero is hexadecimal for the operands: 10 gives A and 15 gives F, while
    // 16 has no such digit and leaves the bare prefix Q0. ITEM_AND has no prefix and yields the
    // number alone.
    const Case cases[] = {{ITEM_INPUT, 1, "I01"},       {ITEM_INPUT, 10, "I0A"},   {ITEM_HSINPUT, 2, "HS-I02"},
                          {ITEM_AINPUT, 15, "Ai0F"},    {ITEM_LINK, 3, "L03"},     {ITEM_OUTPUT, 16, "Q0"},
                          {ITEM_LOW, 4, "Low04"},       {ITEM_AND, 7, "7"}};
    for (const Case &c : cases)
        EXPECT_EQ(blocklist::MakeOperandName(c.kind, c.number), c.name) << c.kind << "/" << c.number;
}

TEST(BlockListRowsTest, NumberTexts)
{
    // The second argument is the width in characters, point included. Digits beyond it are cut
    // without rounding, so 12.345 in five characters is 12.34 and not 12.35. Short values are
    // filled with zeros: 1.5 in four becomes 1.50.
    EXPECT_EQ(blocklist::CutFloatText(3.25f, 4), "3.25");
    EXPECT_EQ(blocklist::CutFloatText(12.345f, 5), "12.34");
    EXPECT_EQ(blocklist::CutFloatText(12.345f, 4), "12.3");
    EXPECT_EQ(blocklist::CutFloatText(1.5f, 4), "1.50");
    for (const auto &[value, text] : std::vector<std::pair<int, const char *>>{
             {7, "7    "}, {10, "10   "}, {99, "99   "}, {100, "100  "}, {32767, "32767"}})
        EXPECT_EQ(blocklist::PaddedValue(value), text);
}

// One block of every kind, with the real string table: every kind the list shows gets a row with
// its picture, label and type name; D and d blocks get none.
class BlockRowsFixture : public ::testing::Test
{
protected:
    // Creates the types in ascending order, so the block of a type sits at index type -
    // ITEM_INPUT. Row and Block rely on this, so a test must not insert or remove blocks before
    // using them. The type number also goes into the texts: type 20 is K20 with note 20.
    void SetUp() override
    {
        for (int type = ITEM_INPUT; type <= ITEM_NOT; ++type)
            Add(m_items, type, "K" + std::to_string(type), "note " + std::to_string(type));
    }

    // Builds the row from the block's present fields. If there is no row, the failure is recorded
    // with the type and an empty row is returned, so the test goes on to its other checks instead
    // of reading an empty optional.
    BlockListRow Row(int type)
    {
        const std::optional<BlockListRow> row = blocklist::MakeRow(*m_items.GetAt(type - ITEM_INPUT), type - ITEM_INPUT);
        EXPECT_TRUE(row) << type;
        return row.value_or(BlockListRow{});
    }

    // The cast is unchecked, so T must be the class that the factory creates for this type.
    template <class T>
    T &Block(int type)
    {
        return static_cast<T &>(*m_items.GetAt(type - ITEM_INPUT));
    }

    CItemList m_items;
};

TEST_F(BlockRowsFixture, EveryKindHasItsPictureTypeNameAndLabel)
{
    struct Case
    {
        int type;
        int picture;
        int typeName;
        int modeText; // 0: the label is the bare name
    };
    const Case cases[] = {
        {ITEM_INPUT, 9, 61561, 0},   {ITEM_AINPUT, 10, 61562, 0}, {ITEM_HSINPUT, 11, 62144, 0},
        {ITEM_OUTPUT, 12, 61563, 0}, {ITEM_X, 17, 61514, 0},      {ITEM_Y, 18, 61515, 0},
        {ITEM_MARKER, 13, 61525, 0}, {ITEM_NMARKER, 14, 61571, 0}, {ITEM_HMI, 19, 61516, 0},
        {ITEM_PWM, 20, 61517, 0},    {ITEM_SHIFT, 30, 62169, 0},  {ITEM_LINK, 21, 62139, 0},
        {ITEM_HIGH, 15, 62145, 0},   {ITEM_LOW, 16, 62146, 0},    {ITEM_PULSE, 7, 61527, 0},
        {ITEM_RS, 8, 62143, 0},      {ITEM_TIMER, 0, 61557, 61566}, {ITEM_COUNTER, 2, 61558, 61453},
        {ITEM_RTC, 4, 61560, 61999}, {ITEM_ANALOG_COMPARE, 6, 61559, 61459}, {ITEM_AND, 22, 61518, 0},
        {ITEM_AND_EDGE, 23, 61520, 0}, {ITEM_NAND, 24, 61519, 0}, {ITEM_NAND_EDGE, 25, 61521, 0},
        {ITEM_OR, 26, 61522, 0},     {ITEM_NOR, 27, 61523, 0},    {ITEM_XOR, 28, 61526, 0},
        {ITEM_NOT, 29, 61524, 0},
    };
    for (const Case &c : cases) {
        const BlockListRow row = Row(c.type);
        const QString name = QString::fromStdString("K" + std::to_string(c.type));
        EXPECT_EQ(row.nPicture, c.picture) << c.type;
        EXPECT_EQ(row.record.m_strTypeName, T(c.typeName)) << c.type;
        // The comparison above would also hold if both texts were empty.
        EXPECT_FALSE(row.record.m_strTypeName.isEmpty()) << c.type;
        EXPECT_EQ(row.strLabel, c.modeText ? name + ' ' + T(c.modeText) : name) << c.type;
        EXPECT_EQ(row.record.m_nItem, c.type - ITEM_INPUT);
        EXPECT_EQ(row.record.m_strComment, QString::fromStdString("note " + std::to_string(c.type)));
    }
    // The panel's D and d blocks are part of the program too: listed under their letters, with
    // no picture of their own.
    for (const auto &[nType, letter] : {std::pair{ITEM_DIF, "D"}, std::pair{ITEM_DDIF, "d"}}) {
        const auto row = blocklist::MakeRow(*m_items.GetAt(nType - ITEM_INPUT), 0);
        ASSERT_TRUE(row) << nType;
        EXPECT_EQ(row->nPicture, -1) << nType;
        EXPECT_EQ(row->record.m_strTypeName, QString::fromLatin1(letter)) << nType;
    }
}

TEST_F(BlockRowsFixture, TimerTextsFollowTheTimeBase)
{
    auto &timer = Block<CTimer>(ITEM_TIMER);
    struct Case
    {
        int base;
        float time;
        QString text;
        QString baseText;
    };
    // The base decides the decimals: two for 0, one for 1 and none for 2 and 3, where 7.9 is cut
    // to 7. Bases 0 to 2 share one unit text and differ in the factor before it; base 3 has its
    // own unit.
    const Case cases[] = {{0, 5.0f, "5.00", "0.01" + T(61471)}, {1, 12.5f, "12.5", "0.1" + T(61471)},
                          {2, 7.9f, "7", "1" + T(61471)},      {3, 30.0f, "30", "1" + T(61479)}};
    for (const Case &c : cases) {
        timer.m_nTimeBase1 = c.base;
        timer.m_fPreset1 = c.time;
        const BlockListRow row = Row(ITEM_TIMER);
        EXPECT_EQ(row.record.m_strValue1, c.text) << c.base;
        EXPECT_EQ(row.record.m_strBase1, c.baseText) << c.base;
    }
    // Modes count from 0 in the block and from 1 in the text, so 2 reads as 3.
    timer.m_nMode = 2;
    const BlockListRow row = Row(ITEM_TIMER);
    EXPECT_EQ(row.record.m_strMode, "3");
    EXPECT_EQ(row.strLabel, "K20 " + T(61448));
    EXPECT_EQ(row.nPicture, 1);
}

TEST_F(BlockRowsFixture, DetailTextsOfTheKindsWithParameters)
{
    const QString LF = "\n";
    auto &timer = Block<CTimer>(ITEM_TIMER);
    // Mode 6 uses both presets, so the text has two headed groups with an indented base and time.
    // The presets follow their own bases: 1.5 at base 0 reads 1.50, while 2.0 at base 2 reads 2.
    timer.m_nMode = 6;
    timer.m_fPreset1 = 1.5f;
    timer.m_fPreset2 = 2.0f;
    timer.m_nTimeBase2 = 2;
    EXPECT_EQ(blocklist::DetailText(Row(ITEM_TIMER).record),
              T(61557) + LF + T(61480) + " 7" + LF + T(61469) + LF + "  " + T(61468) + " 0.01" + T(61471) + LF + "  " +
                  T(61467) + " 1.50" + LF + T(61470) + LF + "  " + T(61468) + " 1" + T(61471) + LF + "  " + T(61467) +
                  " 2" + LF + T(61482) + LF + "  note 20");
    timer.m_nMode = 0;
    EXPECT_EQ(blocklist::DetailText(Row(ITEM_TIMER).record),
              T(61557) + LF + T(61480) + " 1" + LF + T(61468) + " 0.01" + T(61471) + LF + T(61467) + " 1.50" + LF +
                  T(61482) + LF + " note 20")
        << "one time only, and one blank before the comment";

    auto &counter = Block<CCounter>(ITEM_COUNTER);
    // The mode decides which of these values appear. Mode 7 shows 12.34, 900 and 5 but no 42; mode
    // 1 below shows 42 and none of the others.
    counter.m_nPreset = 42;
    counter.m_nMode = 7;
    counter.m_fFixedTime = 12.345f;
    counter.m_nUpper = 900;
    counter.m_nLower = 5;
    EXPECT_EQ(blocklist::DetailText(Row(ITEM_COUNTER).record),
              T(61558) + LF + T(61480) + " 8" + LF + T(62136) + " 12.34" + LF + T(62137) + " 900" + LF + T(62138) +
                  " 5" + LF + T(61482) + LF + "note 21");
    counter.m_nMode = 1;
    EXPECT_EQ(blocklist::DetailText(Row(ITEM_COUNTER).record),
              T(61558) + LF + T(61480) + " 2" + LF + T(61467) + " 42" + LF + T(61482) + LF + "note 21");

    auto &rtc = Block<CRTC>(ITEM_RTC);
    // Days 0 and 6 read as strings 61483 and 61489, six ids apart like the days. Hours and minutes
    // are not padded, so 6 and 5 read 6:5; the off time is not set here and reads 0:0.
    rtc.m_nOnHour = 6;
    rtc.m_nOnMinute = 5;
    rtc.m_nDayFrom = 0;
    rtc.m_nDayTo = 6;
    EXPECT_EQ(blocklist::DetailText(Row(ITEM_RTC).record),
              T(61560) + LF + T(61480) + " 1" + LF + T(61570) + " " + T(61483) + "-" + T(61489) + LF + T(61467) +
                  " 6:5" + LF + T(61467) + " 0:0" + LF + T(61482) + LF + "note 22");
    rtc.m_nMode = 2;
    rtc.m_nOnMonth = 3;
    rtc.m_nOnDay = 14;
    EXPECT_EQ(blocklist::DetailText(Row(ITEM_RTC).record),
              T(61560) + LF + T(61480) + " 3" + LF + T(62205) + " 03-03" + LF + T(61467) + " 3.14" + LF + T(61467) +
                  " 1.1" + LF + T(61482) + LF + "note 22");

    auto &compare = Block<CAnalogCompare>(ITEM_ANALOG_COMPARE);
    compare.m_fRef = 12.345f;
    compare.m_nParam = 77;
    compare.m_nMode = 3;
    EXPECT_EQ(blocklist::DetailText(Row(ITEM_ANALOG_COMPARE).record).toStdString(),
              (T(61559) + LF + T(61480) + " 4" + LF + T(61467) + " 12.34" + T(61490) + LF + T(61482) + LF + "  note 23").toStdString());

    Block<CHSInput>(ITEM_HSINPUT).m_nValue = 250;
    EXPECT_EQ(blocklist::DetailText(Row(ITEM_HSINPUT).record),
              T(62144) + LF + T(61467) + "250" + LF + T(61482) + LF + "  note 4");

    auto &shift = Block<CShift>(ITEM_SHIFT);
    shift.m_nOutputKind = 1;
    shift.m_nOutputCount = 6;
    EXPECT_EQ(blocklist::DetailText(Row(ITEM_SHIFT).record),
              T(62169) + LF + T(62171) + "Y" + LF + T(62170) + "6" + LF + T(61482) + LF + "  note 12");

    auto &link = Block<CLink>(ITEM_LINK);
    // The values are distinct, so swapped fields would show. The text does not follow the field
    // order: m_nParam3 comes first, m_nParam2 stands after a library string, and the address is
    // last. The 2 of m_nParam1 is not printed as a number.
    link.m_nAddressMode = 1;
    link.m_nParam1 = 2;
    link.m_nParam2 = 3;
    link.m_nParam3 = 4;
    link.m_nAddress = 9;
    EXPECT_EQ(blocklist::DetailText(Row(ITEM_LINK).record),
              T(62139) + LF + T(61480) + T(61551) + LF + T(62142) + "4" + LF + T(62140) + T(61542) + "3" + LF +
                  T(62141) + "9" + LF + T(61482) + LF + "  note 13");

    m_items.GetAt(ITEM_AND - ITEM_INPUT)->m_strComment.clear();
    EXPECT_EQ(blocklist::DetailText(Row(ITEM_AND).record), T(61518) + LF + T(61482) + LF + "  ");
}

TEST_F(BlockRowsFixture, PwmStepsLineUpUnderTheirHeadings)
{
    auto &pwm = Block<CPWM>(ITEM_PWM);
    for (int k = 0; k < 8; ++k) {
        pwm.m_nLow[static_cast<std::size_t>(k)] = k * 100;
        pwm.m_nHigh[static_cast<std::size_t>(k)] = k;
    }
    const QStringList lines = blocklist::DetailText(Row(ITEM_PWM).record).split('\n');
    // The type name, the heading, eight steps, the comment heading and the comment make twelve
    // lines.
    ASSERT_EQ(lines.size(), 12);
    const QString heading = lines[1];
    const int period = static_cast<int>(heading.indexOf(T(61538)));
    // The search starts behind the first heading, so a match inside it cannot be taken for the
    // second column.
    const int pulse = static_cast<int>(heading.indexOf(T(61539), period + T(61538).size()));
    // The length is taken after conversion to the code page, where a double-byte character counts
    // two. From four on the columns lie length + 2 apart, so 6 gives 8; below four the distance is
    // 7.
    const int L = static_cast<int>(platform::FromUnicode(T(61538)).size());
    EXPECT_EQ(pulse - period, L >= 4 ? L + 2 : 7);
    // Two lines precede the steps, hence 2 + 5 for step 5. Its first three digits read 5 in
    // binary. 500 is padded to five characters and then filled up to the second column, which
    // takes two more blanks at a distance of 7.
    EXPECT_EQ(lines[2 + 5], " 1   0   1   500  " + QString(pulse - period - 5, ' ') + "5    ");
    EXPECT_EQ(lines[10], T(61482));
    EXPECT_EQ(lines[11], "  note 11");
}
