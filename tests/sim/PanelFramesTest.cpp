// The simulation panels of a project in the started application, driven through the main frame's
// commands, the view's mouse input and the panels' own controls: they belong to the main window,
// open clear of each other, hide while another project window is active, and leave the project
// as it was.
#include "app/AppGlobals.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "app/ModelSelectDlg.h"
#include "app/QuillPCApp.h"
#include "app/QuillPCDoc.h"
#include "dialogs/FunctionDlgs.h"
#include "dialogs/NamedFunctionDlgs.h"
#include "model/Blocks.h"
#include "platform/DialogRunner.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "sim/SimPanels.h"
#include "support/ViewClicks.h"
#include "view/QuillPCView.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class PanelFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hand-over file lives in a folder named after the program: a name of this process's
        // own keeps other test runs from sharing it.
        m_strApplicationName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(
            QStringLiteral("%1-panels-%2").arg(m_strApplicationName).arg(QCoreApplication::applicationPid()));
        m_settings = std::make_unique<platform::ScopedTestSettings>();
        m_script = std::make_unique<platform::ScopedDialogScript>();
        m_app = std::make_unique<CQuillPCApp>();
        ASSERT_TRUE(m_app->InitInstance({}, false));
        // The program's start: the main window shows, and the panels have a window to belong to.
        Frame().show();
    }
    void TearDown() override
    {
        m_app.reset();
        m_script.reset();
        m_settings.reset();
        QCoreApplication::setApplicationName(m_strApplicationName);
    }

    CMainFrame &Frame() { return *m_app->MainFrame(); }

    // A fresh script (the previous one ends).
    platform::ScopedDialogScript &Script()
    {
        m_script.reset();
        m_script = std::make_unique<platform::ScopedDialogScript>();
        return *m_script;
    }

    CQuillPCDoc *NewProject(int nPos)
    {
        Script().Then([nPos](QDialog &d) { static_cast<CModelSelectDlg &>(d).ModelCombo()->setCurrentIndex(nPos); })
            .Accept();
        m_app->OnFileNewModel();
        Script();
        const auto docs = g_pDocTemplate->GetDocuments();
        return docs.empty() ? nullptr : docs.back();
    }

    // A command chosen from its menu, which brings the commands' states up to date as it opens;
    // false when the entry is not there or is disabled.
    bool Choose(int nId)
    {
        platform::CCommandRegistry &commands = Frame().Commands();
        commands.UpdateAll();
        QAction &action = commands.Action(nId);
        if (!action.isVisible() || !action.isEnabled())
            return false;
        action.trigger();
        return true;
    }

    // A block placed with its tool at a page point; returns its name.
    static std::string Placed(CQuillPCView &view, int px, int py)
    {
        const int before = view.m_items.GetCount();
        ClickPage(view, px, py);
        return view.m_items.GetCount() > before ? view.m_items.GetAt(before)->m_strName : std::string();
    }

    static CPoint PinPoint(const CQuillPCView &view, const std::string &owner, const char *pin, int nDirection)
    {
        for (const CPinInfo &p : view.m_pins)
            if (p.m_strOwner == owner && p.m_strPin == pin && p.m_nDirection == nDirection)
                return {p.m_nX, p.m_nY};
        ADD_FAILURE() << "no pin " << pin << " of " << owner;
        return {};
    }

    // A wire drawn with the wire tool from a block's output to an input of another.
    void DrawWire(CQuillPCView &view, const std::string &from, const std::string &to, const char *toPin)
    {
        ASSERT_TRUE(Choose(ID_TOOL_WIRE));
        const CPoint a = PinPoint(view, from, "0", 1);
        const CPoint b = PinPoint(view, to, toPin, 0);
        ClickPage(view, a.x, a.y);
        ClickPage(view, b.x, b.y);
        ASSERT_TRUE(Choose(ID_TOOL_POINTER));
    }

    static void ClickBlock(CQuillPCView &view, const std::string &name)
    {
        const CItemBase *pItem = view.m_items.GetAt(view.m_items.FindByName(name));
        ASSERT_NE(pItem, nullptr) << name;
        ClickPage(view, pItem->m_nX + 30, pItem->m_nY + 30);
    }

    static void Type(QWidget *edit, const QString &text)
    {
        auto *line = qobject_cast<QLineEdit *>(edit);
        ASSERT_NE(line, nullptr);
        line->setText(text);
    }
    static QString TextOf(QWidget *edit)
    {
        auto *line = qobject_cast<QLineEdit *>(edit);
        return line ? line->text() : QString();
    }

    std::unique_ptr<platform::ScopedTestSettings> m_settings;
    std::unique_ptr<platform::ScopedDialogScript> m_script;
    std::unique_ptr<CQuillPCApp> m_app;
    QString m_strApplicationName;
};

TEST_F(PanelFrames, PanelsHideWhileAnotherProjectIsActive)
{
    CQuillPCDoc *first = NewProject(1);
    ASSERT_TRUE(first);
    CQuillPCView *view = first->GetFirstView();
    ASSERT_TRUE(view);
    first->GetFrame()->ActivateFrame();
    view->OnSimulation();
    ASSERT_TRUE(view->m_pIOSimDlg);
    EXPECT_TRUE(view->m_pIOSimDlg->isVisible());
    const bool bAnalog = view->m_pAnalogInputDlg != nullptr;

    CQuillPCDoc *second = NewProject(1);
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    second->GetFrame()->ActivateFrame();
    EXPECT_FALSE(view->m_pIOSimDlg->isVisible());
    EXPECT_EQ(view->m_bIOSimDlgHidden, 1);
    if (bAnalog) {
        EXPECT_FALSE(view->m_pAnalogInputDlg->isVisible());
    }

    first->GetFrame()->ActivateFrame();
    EXPECT_TRUE(view->m_pIOSimDlg->isVisible());
    if (bAnalog) {
        EXPECT_TRUE(view->m_pAnalogInputDlg->isVisible());
    }

    // Minimising the project window hides its panels too.
    first->GetFrame()->OnSysCommand(CChildFrame::SysCommand::Minimize);
    EXPECT_FALSE(view->m_pIOSimDlg->isVisible());
    first->GetFrame()->OnSysCommand(CChildFrame::SysCommand::Restore);
    EXPECT_TRUE(view->m_pIOSimDlg->isVisible());
    view->OnSimulation();
    EXPECT_FALSE(view->m_pIOSimDlg);
}

// Every floating panel of a project is a window the window system keeps in front of the main
// window (its transient parent), so a click on the diagram never sends one behind it, and the
// check mark of its menu entry tells the truth. Each opens where it covers none of the others.
TEST_F(PanelFrames, FloatingPanelsStayAboveTheMainWindowAndOpenClearOfEachOther)
{
    struct Case
    {
        const char *what;
        int nModel;     // position in the model list
        int nTool;      // the input whose click opens the value dialog
        int nPanel;     // the panel a user opens from the menu as well
    };
    const Case cases[] = {
        {"large unit with link blocks", 14, ID_TOOL_AINPUT, ID_TOGGLE_PANEL},
        {"unit with high-speed inputs", 0, ID_TOOL_HSINPUT, ID_HSINPUT_PANEL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CQuillPCDoc *doc = NewProject(c.nModel);
        ASSERT_TRUE(doc);
        CQuillPCView &view = *doc->GetFirstView();
        ASSERT_TRUE(Choose(c.nTool));
        const std::string input = Placed(view, 700, 450);
        ASSERT_FALSE(input.empty());

        ASSERT_TRUE(Choose(ID_SIMULATION));
        ASSERT_TRUE(Choose(c.nPanel));
        ClickBlock(view, input);
        ASSERT_TRUE(view.m_pValueDlg);
        std::vector<QWidget *> open;
        for (QWidget *panel : CChildFrame::Panels(&view))
            if (panel != nullptr && panel->isVisible())
                open.push_back(panel);
        ASSERT_EQ(open.size(), c.nModel == 0 ? 3u : 4u) << "I/O, value dialog, the chosen one (and analog inputs)";

        for (std::size_t i = 0; i < open.size(); ++i) {
            const QWidget &panel = *open[i];
            SCOPED_TRACE(panel.windowTitle().toStdString());
            ASSERT_NE(panel.windowHandle(), nullptr);
            EXPECT_EQ(panel.windowHandle()->transientParent(), Frame().windowHandle());
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(panel.frameGeometry().intersects(open[j]->frameGeometry()))
                    << "covers " << open[j]->windowTitle().toStdString();
        }

        // A click on the diagram leaves the panel chosen from the menu open and checked, so the
        // next choice of the entry closes a window the user sees.
        ClickPage(view, 100, 900);
        Frame().Commands().UpdateAll();
        EXPECT_TRUE(Frame().Commands().Action(c.nPanel).isChecked());
        ASSERT_TRUE(Choose(c.nPanel));
        EXPECT_FALSE(Frame().Commands().Action(c.nPanel).isChecked());
        ASSERT_TRUE(Choose(ID_SIMULATION));
    }
}

// On a model with high-speed inputs a counter offers the high-speed modes, so a high-speed input
// can be wired to the counter that counts it, and the front panel runs the diagram.
TEST_F(PanelFrames, HighSpeedInputFeedsItsCounterAndTheFrontPanelRunsTheDiagram)
{
    CQuillPCDoc *doc = NewProject(0);
    ASSERT_TRUE(doc);
    ASSERT_GT(doc->m_pModel->m_nFastInputs, 0);
    CQuillPCView &view = *doc->GetFirstView();
    ASSERT_TRUE(Choose(ID_TOOL_HSINPUT));
    const std::string high = Placed(view, 100, 100);
    ASSERT_TRUE(Choose(ID_TOOL_OUTPUT));
    const std::string output = Placed(view, 700, 100);

    QStringList offered;
    Script()
        .Then([&](QDialog &d) {
            QComboBox *modes = static_cast<CCounterDlg &>(d).m_cbMode;
            for (int i = 0; i < modes->count(); ++i)
                offered << modes->itemText(i);
            modes->setCurrentIndex(modes->findText("7"));
        })
        .Accept();
    ASSERT_TRUE(Choose(ID_TOOL_COUNTER));
    const std::string counter = Placed(view, 400, 100);
    Script();
    ASSERT_FALSE(counter.empty());
    EXPECT_EQ(offered, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    ASSERT_EQ(dynamic_cast<const CCounter &>(*view.m_items.GetAt(view.m_items.FindByName(counter))).m_nMode, 6);

    DrawWire(view, high, counter, "1");
    DrawWire(view, counter, output, "1");
    ASSERT_EQ(view.m_wires.GetCount(), 2) << "the high-speed input reaches its counter";

    QStringList said;
    Script().Then([&](QDialog &d) {
        if (auto *box = qobject_cast<CMessageBoxWindow *>(&d))
            said << box->Text();
        d.reject();
    });
    ASSERT_TRUE(Choose(ID_VIEW_PANEL));
    Script();
    EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
    EXPECT_TRUE(view.m_bPanelMode);
}

// The values a simulation gives the analog inputs are the run's: the blocks keep their own, which
// the project stores, and every window that shows a channel shows the same value.
TEST_F(PanelFrames, SimulatedAnalogValuesLeaveTheProjectAsItWas)
{
    CQuillPCDoc *doc = NewProject(1);
    ASSERT_TRUE(doc);
    CQuillPCView &view = *doc->GetFirstView();
    ASSERT_TRUE(Choose(ID_TOOL_AINPUT));
    const std::string name = Placed(view, 100, 100);
    ASSERT_EQ(name, "Ai01");
    ASSERT_TRUE(Choose(ID_TOOL_POINTER));
    Script().SetText(QString::number(IDC_AINPUT_VALUE), "2.50").Accept();
    DoubleClickPage(view, 130, 130);
    Script();
    auto &input = dynamic_cast<CAinput &>(*view.m_items.GetAt(view.m_items.FindByName(name)));
    ASSERT_FLOAT_EQ(input.m_fValue, 2.5f);
    doc->SetModifiedFlag(false);
    const QByteArray stored = doc->Serialize();

    ASSERT_TRUE(Choose(ID_SIMULATION));
    ASSERT_TRUE(view.m_pAnalogInputDlg);
    QWidget *channel = view.m_pAnalogInputDlg->Control(IDC_AIN_EDIT_1);
    EXPECT_EQ(TextOf(channel), "2.50") << "the run starts from the block's own value";

    // The value dialog of the block sets the channel, and the analog input panel shows it.
    ClickBlock(view, name);
    ASSERT_TRUE(view.m_pValueDlg);
    Type(view.m_pValueDlg->Control(IDC_VALUE_EDIT), "7.5");
    EXPECT_FLOAT_EQ(view.m_sim.m_fAnalogIn[0], 7.5f);
    EXPECT_EQ(TextOf(channel), "7.50");
    EXPECT_NE(input.Caption().find("7.50"), std::string::npos) << input.Caption();
    // And the other way round.
    Type(channel, "3.25");
    EXPECT_EQ(TextOf(view.m_pValueDlg->Control(IDC_VALUE_EDIT)), "3.25");
    EXPECT_NE(input.Caption().find("3.25"), std::string::npos) << input.Caption();

    ASSERT_TRUE(Choose(ID_SIMULATION));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->Serialize(), stored);
    EXPECT_NE(input.Caption().find("2.50"), std::string::npos) << "the block's own value again: " << input.Caption();

    ASSERT_TRUE(Choose(ID_SIMULATION));
    ASSERT_TRUE(view.m_pAnalogInputDlg);
    EXPECT_EQ(TextOf(view.m_pAnalogInputDlg->Control(IDC_AIN_EDIT_1)), "2.50") << "the next run starts there too";
    ASSERT_TRUE(Choose(ID_SIMULATION));
}

// The analog panel of Ai05 to Ai08 is in the menu only for a model that has those inputs; no
// shipped model has them, and none shows a menu entry that can never be chosen.
TEST_F(PanelFrames, AnalogPanelForInputsFiveToEightIsInTheMenuOnlyForAModelThatHasThem)
{
    platform::CCommandRegistry &commands = Frame().Commands();
    QAction &entry = commands.Action(ID_ANALOG_SIM_PANEL);
    for (const int nModel : {0, 1, 8, 14}) {
        SCOPED_TRACE(nModel);
        CQuillPCDoc *doc = NewProject(nModel);
        ASSERT_TRUE(doc);
        ASSERT_LE(doc->m_pModel->m_nAnalogInputs, 4);
        ASSERT_TRUE(Choose(ID_SIMULATION));
        EXPECT_FALSE(entry.isVisible());
        EXPECT_FALSE(doc->GetFirstView()->m_pAnalogSimDlg);
        ASSERT_TRUE(Choose(ID_SIMULATION));
        commands.UpdateAll();
        EXPECT_FALSE(entry.isVisible());
    }

    CQuillPCDoc *doc = g_pDocTemplate->GetDocuments().back();
    CQuillPCView &view = *doc->GetFirstView();
    doc->m_pModel->m_nAnalogInputs = 8;
    commands.UpdateAll();
    EXPECT_TRUE(entry.isVisible());
    EXPECT_FALSE(entry.isEnabled()) << "only while simulating";
    ASSERT_TRUE(Choose(ID_SIMULATION));
    ASSERT_TRUE(view.m_pAnalogSimDlg) << "it opens with the simulation";
    EXPECT_EQ(view.m_pAnalogSimDlg->windowHandle()->transientParent(), Frame().windowHandle());
    ASSERT_TRUE(Choose(ID_ANALOG_SIM_PANEL));
    EXPECT_FALSE(view.m_pAnalogSimDlg);
    ASSERT_TRUE(Choose(ID_ANALOG_SIM_PANEL));
    EXPECT_TRUE(view.m_pAnalogSimDlg);
    ASSERT_TRUE(Choose(ID_SIMULATION));
}

} // namespace
