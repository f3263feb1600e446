#include "app/MessageDlg.h"
#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "platform/CodePage.h"
#include "platform/DialogRunner.h"
#include "res/resource.h"
#include "support/TextRoom.h"
#include "view/ViewFixture.h"

namespace {

using platform::ScopedDialogScript;

class PlacementDialogTest : public ViewFixture
{
protected:
    // Places with the tool while the script answers the dialog.
    void PlaceScripted(int type, int px, int py)
    {
        m_view->OnTool(type);
        ClickPage(px, py);
        m_view->OnToolPointer();
    }
};

TEST_F(PlacementDialogTest, TimerPlacedInModeSevenTakesTwoNumbersAndSixPins)
{
    m_doc.m_pOperandTable->m_timers.SetUsed(1, true);
    ScopedDialogScript script;
    script.SetText("1002", "7").SetText("1093", "stairs light").Accept();
    PlaceScripted(20, 200, 100);
    ASSERT_EQ(m_view->m_items.GetCount(), 1);
    const auto *timer = static_cast<const CTimer *>(Item(0));
    EXPECT_EQ(timer->m_nMode, 6);
    EXPECT_EQ(timer->m_nNumber, 2);
    EXPECT_EQ(timer->m_nNumber2, 3);
    EXPECT_EQ(timer->m_strComment, "stairs light");
    EXPECT_EQ(m_doc.m_pOperandTable->m_timers.m_nFree, 1);
    struct Expected
    {
        const char *number;
        int direction;
        int dy;
    };
    const Expected pins[] = {{"0", 1, 15}, {"1", 1, 30}, {"2", 1, 45},
                             {"1", 0, 15}, {"2", 0, 30}, {"3", 0, 45}};
    EXPECT_EQ(m_view->m_pins.GetCount(), 6);
    for (const Expected &e : pins) {
        const CPinInfo *pin = m_view->m_pins.FindById(PinOf(timer->m_strName, e.number, e.direction));
        ASSERT_NE(pin, nullptr) << e.number << "/" << e.direction;
        EXPECT_EQ(pin->m_nY, timer->m_nY + e.dy) << e.number << "/" << e.direction;
    }
}

// The place a click gives a timer fits the caption of the mode it comes with; the mode chosen in
// its dialog may give it three lines more, and a comment a line above its name. Placed as low or
// as high on a page as it goes, it is fitted again to what it shows once the dialog closes.
TEST_F(PlacementDialogTest, TheDialogsSettingsKeepThePlacedBlockWhollyOnItsPage)
{
    m_view->m_nPages = 2;
    const int foot = g_nPageHeight;
    struct Case
    {
        const char *what;
        int py; // the click
        const char *mode;
        const char *comment;
    };
    const Case cases[] = {
        {"mode 7 near the first page's foot", foot - 140, "7", ""},
        {"a comment under the second page's top", foot + 20, "1", "stairs light"},
    };
    for (const Case &c : cases) {
        m_view->m_items.RemoveAll();
        m_view->m_pins.RemoveAll();
        m_view->RebuildOperandUsage();
        ScopedDialogScript script;
        script.SetText("1002", c.mode).SetText("1093", c.comment).Accept();
        PlaceScripted(20, 200, c.py);
        ASSERT_EQ(m_view->m_items.GetCount(), 1) << c.what;
        const CItemBase &timer = *Item(0);
        const CRect box = modeldraw::Footprint(timer);
        const int pageTop = box.top / foot * foot;
        EXPECT_GE(box.top, pageTop + diagram::kPageEdgeRoom) << c.what;
        EXPECT_LE(box.bottom, pageTop + foot - diagram::kTitleStripHeight) << c.what;
        EXPECT_EQ(pageTop, c.py / foot * foot) << c.what << ": on the page clicked";
        for (const CPinInfo &pin : m_view->m_pins) {
            EXPECT_GE(pin.m_nY, timer.m_nY) << c.what << ": pin " << pin.m_strPin;
            EXPECT_LE(pin.m_nY, timer.m_nY + timer.Height()) << c.what << ": pin " << pin.m_strPin;
        }
    }
}

// A timer clicked low on page 1, beside a gate: mode 7 in its dialog gives it a longer caption,
// which takes it past the page's foot. Moved up just enough, the caption would cover the
// gate's name and picture; there is free room above, so it goes up until the gate stands clear.
TEST_F(PlacementDialogTest, TheDialogsLongerCaptionKeepsOffTheNeighboursTexts)
{
    const int gate = Place(24, 270, 596); // AND: name from 580, picture down to the strip at 656
    const CRect strip = diagram::PageBlockArea(0);
    ASSERT_EQ(modeldraw::Footprint(*Item(gate)).bottom, strip.bottom);
    ScopedDialogScript script;
    script.SetText("1002", "7").Accept();
    PlaceScripted(20, 200, 500);
    ASSERT_EQ(m_view->m_items.GetCount(), 2);
    const CItemBase &timer = *Item(1);
    const CRect box = modeldraw::Footprint(timer);
    EXPECT_GE(box.top, strip.top);
    EXPECT_LE(box.bottom, strip.bottom) << "wholly on page 1";
    EXPECT_FALSE(RoomsMeet(timer, *Item(gate))) << "the timer at y " << timer.m_nY << " meets the gate's texts";
    EXPECT_LT(timer.m_nY, 500) << "moved up";
    EXPECT_EQ(timer.m_nX, 200);
    for (const CPinInfo &pin : m_view->m_pins) {
        if (pin.m_strOwner == timer.m_strName) {
            EXPECT_GE(pin.m_nY, timer.m_nY);
            EXPECT_LE(pin.m_nY, timer.m_nY + timer.Height());
        }
    }
}

TEST_F(PlacementDialogTest, CancelOrTooFewNumbersPlaceNothing)
{
    struct Case
    {
        const char *what;
        int type;
        int usedTimers; // of 4
        std::function<void(ScopedDialogScript &)> answer;
    };
    const Case cases[] = {
        {"timer cancelled", 20, 0, [](ScopedDialogScript &s) { s.Reject(); }},
        {"counter cancelled", 21, 0, [](ScopedDialogScript &s) { s.Reject(); }},
        {"clock cancelled", 22, 0, [](ScopedDialogScript &s) { s.Reject(); }},
        {"comparator cancelled", 23, 0, [](ScopedDialogScript &s) { s.Reject(); }},
        {"mode 7 with one timer number left", 20, 3,
         [](ScopedDialogScript &s) {
             s.SetText("1002", "7").Accept().Then([](QDialog &box) {
                 // One number is left: the refusal says so, not that none is.
                 EXPECT_EQ(static_cast<CMessageBoxWindow &>(box).StringId(), IDS_TIMER_ONE_FREE);
                 box.reject();
             });
         }},
    };
    for (const Case &c : cases) {
        m_doc.m_pOperandTable =
            std::make_unique<COperandTable>(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 4, 4, 2, 2);
        for (int n = 1; n <= c.usedTimers; ++n)
            m_doc.m_pOperandTable->m_timers.SetUsed(n, true);
        const std::size_t steps = m_view->m_undoItems.m_snapshots.size();
        ScopedDialogScript script;
        c.answer(script);
        PlaceScripted(c.type, 200, 100);
        EXPECT_EQ(m_view->m_items.GetCount(), 0) << c.what;
        EXPECT_EQ(m_view->m_pins.GetCount(), 0) << c.what;
        EXPECT_EQ(m_view->m_undoItems.m_snapshots.size(), steps) << c.what;
        EXPECT_EQ(m_doc.m_pOperandTable->m_timers.m_nFree, 4 - c.usedTimers) << c.what;
        EXPECT_EQ(m_view->CountFunctionBlocks(), 0) << c.what;
        EXPECT_EQ(script.Unfinished(), 0) << c.what;
    }
    // The last timer number still serves a timer with one time.
    ScopedDialogScript script;
    script.SetText("1002", "2").Accept();
    PlaceScripted(20, 200, 100);
    EXPECT_EQ(m_view->m_items.GetCount(), 1);
}

TEST_F(PlacementDialogTest, CounterAndClockKeepWhatTheirDialogsSay)
{
    m_doc.m_nModelFlags = 8; // a model with high-speed inputs, which the high modes count
    ScopedDialogScript script;
    script.SetText("1006", "8").Accept();
    script.SetText("1002", "3").SetText("1134", "24").SetText("1011", "12").SetText("1013", "31").Accept();
    PlaceScripted(21, 200, 100);
    PlaceScripted(22, 400, 100);
    ASSERT_EQ(m_view->m_items.GetCount(), 2);
    const auto *counter = static_cast<const CCounter *>(Item(0));
    EXPECT_EQ(counter->m_nMode, 7);
    EXPECT_EQ(counter->m_nInputCount, 7);
    EXPECT_EQ(m_doc.m_nHighModeCounters, 1);
    const auto *clock = static_cast<const CRTC *>(Item(1));
    EXPECT_EQ(clock->m_nMode, 2);
    EXPECT_EQ(clock->m_strOnYear, "24");
    EXPECT_EQ(clock->m_nOnMonth, 12);
    EXPECT_EQ(clock->m_nOnDay, 31);
    EXPECT_EQ(clock->m_nNumber, 1);
}

// The text tool places what was typed, refuses characters the project cannot store, and places
// nothing for an empty text or Cancel.
TEST_F(PlacementDialogTest, TextToolPlacesTypedText)
{
    platform::SetProjectCodePage(platform::CodePage::Windows1252);
    struct Case
    {
        const char *what;
        std::function<void(ScopedDialogScript &)> answer;
        int texts;
    };
    const Case cases[] = {
        {"typed", [](ScopedDialogScript &s) { s.SetText("1004", "Pump room").Accept(); }, 1},
        {"empty", [](ScopedDialogScript &s) { s.SetText("1004", "").Accept(); }, 0},
        {"cancelled", [](ScopedDialogScript &s) { s.SetText("1004", "Pump").Reject(); }, 0},
        {"not in the code page, then cancelled",
         [](ScopedDialogScript &s) {
             s.SetText("1004", QString::fromUtf8("泵房"))
                 .Accept()
                 .Then([](QDialog &box) { box.reject(); })
                 .Reject();
         },
         0},
    };
    for (const Case &c : cases) {
        m_view->m_texts.RemoveAll();
        const std::size_t steps = m_view->m_undoTexts.m_snapshots.size();
        ScopedDialogScript script;
        c.answer(script);
        PlaceScripted(1, 300, 300);
        EXPECT_EQ(m_view->m_texts.GetCount(), c.texts) << c.what;
        EXPECT_EQ(m_view->m_undoTexts.m_snapshots.size(), steps + static_cast<std::size_t>(c.texts))
            << c.what;
        EXPECT_EQ(script.Unfinished(), 0) << c.what;
        if (c.texts == 1) {
            EXPECT_EQ(m_view->m_texts[0].m_strText, "Pump room");
        }
    }
}

} // namespace

namespace {

// Editing a text box by double click goes through the same check as placing one.
TEST_F(PlacementDialogTest, EditedTextBoxRefusesCharactersTheCodePageCannotHold)
{
    platform::SetProjectCodePage(platform::CodePage::Windows1252);
    {
        ScopedDialogScript script;
        script.SetText("1004", "Pump").Accept();
        PlaceScripted(1, 300, 300);
    }
    ASSERT_EQ(m_view->m_texts.GetCount(), 1);
    Render();
    const std::size_t steps = m_view->m_undoTexts.m_snapshots.size();
    QString shown;
    ScopedDialogScript script;
    script.SetText("1004", QString::fromUtf8("泵 Pump")).Accept();
    script.Then([&](QDialog &box) {
        shown = static_cast<CMessageBoxWindow &>(box).Text();
        box.reject();
    });
    script.SetText("1004", "Pump 2").Accept();
    DoubleClick(At(305, 305));
    EXPECT_EQ(script.Dialogs().size(), 2); // the text entry and its message
    EXPECT_TRUE(shown.contains(QString::fromUtf8("泵")));
    EXPECT_EQ(m_view->m_texts[0].m_strText, "Pump 2");
    EXPECT_EQ(m_view->m_undoTexts.m_snapshots.size(), steps + 1);
}

} // namespace
