#include "support/BenchProject.h"

#include "app/ModelCatalogue.h"
#include "model/Blocks.h"
#include "model/OperandTable.h"
#include "platform/CodePage.h"
#include "platform/InstallDir.h"
#include "support/EditProject.h"

#include <QString>

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr int kPages = 8;
constexpr int kFunctionBlocks = 99;
// Slots of a page: 7 columns by 4 rows, with room above each block for its comment and name.
constexpr int kColumns = 7;

int OperandCount(const CModelInfo &m)
{
    return m.m_nInputs + m.m_nAnalogInputs + m.m_nOutputs + m.m_nX + m.m_nY + m.m_nL + m.m_nH + m.m_nMarkers +
           m.m_nNMarkers + m.m_nPwm + m.m_nShift + m.m_nRtc + m.m_nTimers + m.m_nCounters +
           m.m_nAnalogComparators + m.m_nFastInputs;
}

// A comment of exactly kBenchCommentBytes bytes: the phrase repeated and cut. Every character of
// the GBK phrase takes two bytes, so the cut never splits one.
std::string LongComment(bool bGbk, int nBlock)
{
    std::string unit;
    if (bGbk) {
        unit = platform::FromUnicode(QStringLiteral("水泵站控制：启动延时，液位高报警，手动复位，运行指示。"),
                                     platform::CodePage::Gbk);
    } else {
        unit = "Conveyor " + std::to_string(nBlock) +
               " start interlock: runs while the guard is closed and the stop chain is healthy; ";
    }
    std::string text;
    while (static_cast<int>(text.size()) < kBenchCommentBytes)
        text += unit;
    text.resize(kBenchCommentBytes);
    return text;
}

struct Builder
{
    EditProject project;
    std::array<int, kPages> nSlots{};
    int nNextNumber[4] = {1, 1, 1, 1}; // timers, counters, clocks, comparators

    explicit Builder(const CModelInfo &model) : project(MakeEditProject(model)) {}

    CQuillPCView &View() { return *project.view; }

    std::string Add(int nType, const std::string &name, int nPage)
    {
        const int slot = nSlots[static_cast<std::size_t>(nPage)]++;
        const int x = 70 + 140 * (slot % kColumns);
        const int y = nPage * g_nPageHeight + 80 + 150 * (slot / kColumns);
        int nNumber = 0;
        if (nType >= ITEM_TIMER && nType <= ITEM_ANALOG_COMPARE)
            nNumber = nNextNumber[nType - ITEM_TIMER]++;
        const int index = AddTestBlock(View(), nType, name, x, y, nNumber);
        const int nBlock = View().m_items.GetCount();
        View().m_items[index]->SetComment(LongComment(nBlock % 3 == 0, nBlock));
        return name;
    }

    std::vector<int> PinIds(const std::string &owner, int nDirection) const
    {
        std::vector<int> ids;
        for (const CPinInfo &pin : project.view->m_pins)
            if (pin.m_strOwner == owner && pin.m_nDirection == nDirection)
                ids.push_back(pin.m_nId);
        return ids;
    }

    void Wire(int nFromPin, int nToPin)
    {
        const CPinInfo *from = View().m_pins.FindById(nFromPin);
        const CPinInfo *to = View().m_pins.FindById(nToPin);
        if (from && to)
            View().CreateWire(*from, *to, 1);
    }
};

// Kinds that only feed the diagram: the other operands are driven by function blocks, so no loop
// can close through them.
bool IsSourceKind(int nType)
{
    return nType == ITEM_INPUT || nType == ITEM_AINPUT || nType == ITEM_HSINPUT || nType == ITEM_X;
}

} // namespace

int LargestModelIndex(const std::vector<CModelInfo> &catalogue)
{
    int nBest = -1;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        if (nBest < 0 || OperandCount(catalogue[i]) > OperandCount(catalogue[static_cast<std::size_t>(nBest)]))
            nBest = static_cast<int>(i);
    }
    return nBest;
}

BenchProject BuildBenchProject()
{
    BenchProject result;
    auto catalogue = ReadModelCatalogue(platform::DefaultInstallDir(), QStringLiteral("FBDsrc.dll"));
    if (!catalogue)
        return result;
    result.catalogue = std::move(catalogue->models);
    result.nModel = LargestModelIndex(result.catalogue);
    if (result.nModel < 0)
        return result;
    const CModelInfo &model = result.catalogue[static_cast<std::size_t>(result.nModel)];

    Builder b(model);
    CQuillPCView &view = b.View();
    const COperandTable table = *MakeOperandTable(model);

    // Every operand the model offers, dealt over the pages in turn, so each page has inputs to
    // read and outputs to drive.
    const int kOperandTypes[] = {ITEM_INPUT,   ITEM_AINPUT, ITEM_HSINPUT, ITEM_OUTPUT, ITEM_X,     ITEM_Y,
                                 ITEM_MARKER,  ITEM_NMARKER, ITEM_HMI,    ITEM_PWM,    ITEM_SHIFT, ITEM_LINK};
    std::array<std::vector<std::string>, kPages> sources;
    std::array<std::vector<std::string>, kPages> sinks;
    int nOperand = 0;
    for (int nType : kOperandTypes) {
        const COperandGroup *group = table.GroupOfType(nType);
        for (int k = 0; group && k < group->GetCount(); ++k) {
            const int page = nOperand++ % kPages;
            const std::string name = b.Add(nType, group->m_names[static_cast<std::size_t>(k)], page);
            (IsSourceKind(nType) ? sources : sinks)[static_cast<std::size_t>(page)].push_back(name);
        }
    }

    // 99 function blocks of every kind, each input fed by an operand or an earlier block of its
    // page, so no loop ever closes.
    std::array<std::vector<int>, kPages> outputs;
    for (std::size_t page = 0; page < kPages; ++page)
        for (const std::string &name : sources[page])
            for (int id : b.PinIds(name, 1))
                outputs[page].push_back(id);
    std::array<std::vector<std::string>, kPages> functions;
    std::array<std::size_t, kPages> nFeed{};
    for (int i = 0; i < kFunctionBlocks; ++i) {
        const int page = i % kPages;
        const auto p = static_cast<std::size_t>(page);
        const std::string name = view.MakeUniqueName("B");
        b.Add(ITEM_PULSE + i % 16, name, page);
        for (int in : b.PinIds(name, 0))
            b.Wire(outputs[p][nFeed[p]++ % outputs[p].size()], in);
        for (int out : b.PinIds(name, 1))
            outputs[p].push_back(out);
        functions[p].push_back(name);
    }
    // The operand outputs of a page are driven by the function blocks of that page.
    for (std::size_t page = 0; page < kPages; ++page) {
        std::size_t nNext = 0;
        for (const std::string &name : sinks[page]) {
            for (int in : b.PinIds(name, 0)) {
                const std::string &driver = functions[page][nNext++ % functions[page].size()];
                const std::vector<int> out = b.PinIds(driver, 1);
                if (!out.empty())
                    b.Wire(out.front(), in);
            }
        }
    }

    // Junction pairs on wires between function blocks, on every other page.
    for (int pair = 0; pair < kBenchJunctionPairs; ++pair) {
        const std::vector<std::string> &onPage = functions[static_cast<std::size_t>(2 * pair)];
        for (int w = 0; w < view.m_wires.GetCount(); ++w) {
            const CWire &wire = view.m_wires[w];
            if (std::find(onPage.begin(), onPage.end(), wire.m_strTo) != onPage.end() &&
                std::find(onPage.begin(), onPage.end(), wire.m_strFrom) != onPage.end()) {
                view.InsertSplitPoint(w);
                break;
            }
        }
    }

    for (int page = 0; page < kPages; ++page) {
        CTextBox title;
        title.m_nX = 40;
        title.m_nY = page * g_nPageHeight + 12;
        title.m_strText = "Line " + std::to_string(page + 1) + ": filling station\nrevision 7, checked";
        view.m_texts.Add(title);
        CTextBox note;
        note.m_nX = 600;
        note.m_nY = page * g_nPageHeight + 630;
        note.m_strText = platform::FromUnicode(QStringLiteral("注意：调试前确认急停回路。"), platform::CodePage::Gbk);
        view.m_texts.Add(note);
    }

    view.m_nPages = kPages;
    b.project.doc->m_nModel = result.nModel;
    b.project.doc->AttachView(&view, nullptr);
    result.bytes = b.project.doc->Serialize();
    return result;
}
