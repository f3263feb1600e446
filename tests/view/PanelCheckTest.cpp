#include "ViewFixture.h"

#include "app/AppResources.h"
#include "app/MessageDlg.h"

#include <functional>

// The front panel opens only on a diagram that can run. A refusal names the block that keeps it
// from running and what that block lacks, so the user knows where to look.
class PanelCheckTest : public ViewFixture
{
protected:
    void DrawWire(int x0, int y0, int x1, int y1)
    {
        m_view->OnToolWire();
        ClickPage(x0, y0);
        ClickPage(x1, y1);
        m_view->OnToolPointer();
    }

    // I01 into an AND gate into Q01, every input of the circuit wired.
    void BuildCircuit()
    {
        Place(2, 100, 100);  // I01: output at (160, 130)
        Place(24, 400, 100); // B01: inputs at (400, 115), (400, 130), (400, 145); output (460, 130)
        Place(5, 700, 100);  // Q01: input at (700, 130)
        DrawWire(160, 130, 400, 115);
        DrawWire(460, 130, 700, 130);
        ASSERT_EQ(m_view->m_wires.GetCount(), 2);
    }

    // Opens the panel from the view's command; returns the texts of the boxes it showed.
    QStringList OpenPanel()
    {
        QStringList texts;
        platform::ScopedDialogScript script;
        script.Then([&](QDialog &dialog) {
            if (auto *pBox = qobject_cast<CMessageBoxWindow *>(&dialog))
                texts << pBox->Text();
            dialog.reject();
        });
        m_view->OnCommand(ID_VIEW_PANEL);
        return texts;
    }
};

TEST_F(PanelCheckTest, ARefusalNamesTheBlockAndWhatItLacks)
{
    struct Case
    {
        const char *what;
        std::function<void()> add;
        QString said;
    };
    const Case cases[] = {
        {"a gate whose every input is wired but whose output drives nothing",
         [this] {
             Place(2, 100, 300);  // I02: output at (160, 330)
             Place(28, 400, 300); // OR B02: input 1 at (400, 315)
             DrawWire(160, 330, 400, 315);
         },
         app::LoadString(IDS_CHECK_DRIVES_NOTHING).arg("B02")},
        {"an input that drives nothing", [this] { Place(2, 100, 300); },
         app::LoadString(IDS_CHECK_DRIVES_NOTHING).arg("I02")},
        {"an output with no wired input", [this] { Place(5, 700, 300); },
         app::LoadString(IDS_CHECK_NO_INPUT).arg("Q02")},
        {"a comparator whose reference input is open",
         [this] {
             Place(23, 400, 300); // B02: inputs at y + 12, 24, 36, 48; output (460, 330)
             Place(5, 700, 300);  // Q02: input at (700, 330)
             DrawWire(460, 330, 700, 330);
         },
         app::LoadString(IDS_CHECK_INPUT_OPEN).arg("B02", "2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BuildCircuit();
        c.add();
        EXPECT_EQ(OpenPanel(), QStringList{c.said});
        EXPECT_FALSE(m_view->m_bPanelMode);
        m_view->OnEditSelectAll();
        m_view->OnEditDelete();
        ASSERT_TRUE(m_view->m_items.IsEmpty());
    }
    // The complete circuit opens the panel without a word.
    BuildCircuit();
    EXPECT_TRUE(OpenPanel().isEmpty());
    EXPECT_TRUE(m_view->m_bPanelMode);
}
