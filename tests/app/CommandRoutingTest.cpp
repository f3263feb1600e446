// The running program's commands: every command of every language library's menus and tool bars
// reaches its handler through the main frame, and shows the enabled and checked state its update
// rule gives in each mode a user meets. Also the frame-level texts and windows around them: the
// model dialog's picture, the save question on closing, and the status bar's file and page panes.
#include "AppFixture.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "app/ModelCatalogue.h"
#include "app/ModelSelectDlg.h"
#include "app/QuillPCDoc.h"
#include "model/Blocks.h"
#include "model/ItemFactory.h"
#include "model/ItemType.h"
#include "panel/PanelLayout.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "sim/SimPanels.h"
#include "view/QuillPCView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QPixmap>
#include <QPushButton>

#include <set>
#include <string>
#include <vector>

namespace {

void CollectMenuIds(const platform::CMenuItem &item, std::set<int> &ids)
{
    if (item.IsPopup()) {
        for (const platform::CMenuItem &child : item.children)
            CollectMenuIds(child, ids);
    } else if (!item.separator && item.id != 0) {
        ids.insert(item.id);
    }
}

// Every command of the library's frame menus (with and without a project) and of its tool bars.
std::set<int> FrameCommandIds()
{
    std::set<int> ids;
    for (const int menuId : {IDR_MAINFRAME, IDR_PROJECTTYPE}) {
        const std::optional<platform::CMenu> menu = platform::CurrentLibrary().LoadMenu(menuId);
        EXPECT_TRUE(menu) << menuId;
        if (menu)
            for (const platform::CMenuItem &item : menu->items)
                CollectMenuIds(item, ids);
    }
    for (const int barId : {IDR_MAINFRAME, IDR_TOOLBAR_MAIN, IDR_TOOLBAR_SECOND, IDR_TOOLBAR_DIAGRAM, IDR_PALETTE_IO,
                            IDR_PALETTE_LOGIC, IDR_PALETTE_FUNCTION}) {
        const std::optional<platform::CToolBar> bar = platform::CurrentLibrary().LoadToolBar(barId);
        EXPECT_TRUE(bar) << barId;
        if (bar)
            for (const platform::CToolBarButton &button : bar->buttons)
                if (!button.IsSeparator())
                    ids.insert(button.id);
    }
    return ids;
}

class CommandRouting : public AppTest
{
protected:
    // A new project through the model dialog, choosing list position nPos.
    CQuillPCDoc *NewProject(int nPos)
    {
        Script()
            .Then([nPos](QDialog &d) { static_cast<CModelSelectDlg &>(d).ModelCombo()->setCurrentIndex(nPos); })
            .Accept();
        const int before = g_pDocTemplate->GetCount();
        m_app->OnFileNewModel();
        Script();
        if (g_pDocTemplate->GetCount() == before)
            return nullptr;
        return g_pDocTemplate->GetDocuments().back();
    }
    CMainFrame &Frame() { return *m_app->MainFrame(); }
    // The program's start: the main window shows, so its project windows become active.
    bool StartShown()
    {
        if (!Start())
            return false;
        Frame().show();
        return true;
    }
};

// The window a floating panel belongs to (stays in front of); null for a window of its own.
const QWidget *OwnerWindow(const QWidget &panel)
{
    return panel.parentWidget() ? panel.parentWidget()->window() : nullptr;
}

} // namespace

TEST_F(CommandRouting, EveryMenuAndToolBarCommandOfEveryLibraryHasItsHandler)
{
    for (const char *library : {"FBDsrc.dll", "FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll"}) {
        SCOPED_TRACE(library);
        m_app.reset();
        platform::CSettings().SetLanguageName(library);
        ASSERT_TRUE(StartShown());
        ASSERT_EQ(g_strLanguageDll, library);
        ASSERT_TRUE(NewProject(1));
        CMainFrame &frame = Frame();
        const std::set<int> ids = FrameCommandIds();
        EXPECT_GT(ids.size(), 90u);
        for (const int id : ids) {
            EXPECT_TRUE(frame.Commands().HasAction(id)) << "no action for command " << id;
            EXPECT_TRUE(frame.Commands().HasHandler(id)) << "command " << id << " reaches no handler";
        }
        // Nor does any other action of the frame (recent files, shortcuts) stand without one.
        const std::vector<int> actions = frame.Commands().Ids();
        EXPECT_GE(actions.size(), ids.size());
        for (const int id : actions)
            EXPECT_TRUE(frame.Commands().HasHandler(id)) << "action " << id << " reaches no handler";
    }
    platform::CSettings().SetLanguageName("FBDsrc.dll");
}

namespace {

enum Mode { kNoProject, kEditing, kSimulating, kPanelView, kConnected, kOnline, kModes };
constexpr const char *kModeNames[kModes] = {"no project", "editing", "simulating", "panel view", "connected", "online"};

// A command's state in each mode, one character per mode in the order above: '1' on, '0' off,
// '-' not asserted.
struct CommandRule
{
    int nId;
    const char *enabled;
    const char *checked;
};

// The small unit with analog inputs (model list position 1): no high-speed inputs, no link
// panel, no inputs Ai05 to Ai08.
const CommandRule kRules[] = {
    // File: new and open are off while online; save, print and close-all follow the modes.
    {ID_FILE_NEW_MODEL, "111110", "------"},
    {ID_FILE_OPEN, "111110", "------"},
    {ID_FILE_SAVE, "010110", "------"},
    {ID_FILE_CLOSE_ALL, "-10110", "------"},
    {ID_FILE_PRINT, "010010", "------"},
    {ID_FILE_PRINT_PREVIEW, "010010", "------"},
    {ID_APP_EXIT, "111111", "------"},
    {ID_HELP_FILE, "111111", "------"},
    // Editing and the diagram's dialogs.
    {ID_EDIT_SELECT_ALL, "010010", "------"},
    {ID_EDIT_FIND, "011011", "------"},
    {ID_PAGE_COUNT, "011011", "------"},
    {ID_COMMENT_TABLE, "011111", "------"},
    {ID_PROJECT_INFO, "010110", "------"},
    {ID_ZOOM_RESET, "011011", "------"},
    {ID_PALETTE_IO, "011110", "0-----"},
    {ID_HMI_EDITOR, "011110", "------"},
    {ID_VIEW_OPTION, "011111", "011111"},
    // Simulation and the views.
    {ID_SIMULATION, "011110", "001000"},
    {ID_RUN, "011110", "------"},
    {ID_STOP, "011111", "------"},
    {ID_VIEW_PANEL, "011111", "000100"},
    {ID_VIEW_DIAGRAM, "011111", "011011"},
    // The simulation windows: the commands that bring them back are on while simulating.
    {ID_IO_PANEL, "001001", "001000"},
    {ID_ANALOG_PANEL, "001000", "001000"},
    {ID_ANALOG_SIM_PANEL, "000000", "000000"},
    {ID_TOGGLE_PANEL, "000000", "000000"},
    {ID_HSINPUT_PANEL, "000000", "000000"},
    // The controller.
    {ID_CONNECT, "011110", "------"},
    {ID_ONLINE, "000011", "000001"},
    {ID_ONLINE_LEAVE, "011111", "------"},
    {ID_PROGRAM_READ, "000010", "------"},
    {ID_PROGRAM_WRITE, "000010", "------"},
    {ID_PASSWORD, "000011", "------"},
    {ID_SET_CLOCK, "000011", "------"},
    {ID_DEVICE_SETUP, "010110", "------"},
    {ID_DEVICE_OPTION, "000010", "------"},
};

} // namespace

TEST_F(CommandRouting, EachModeShowsTheCommandsItsRulesAllow)
{
    ASSERT_TRUE(StartShown());
    CMainFrame &frame = Frame();
    platform::CCommandRegistry &commands = frame.Commands();
    CQuillPCView *view = nullptr;

    const auto check = [&](Mode mode) {
        SCOPED_TRACE(kModeNames[mode]);
        commands.UpdateAll();
        for (const CommandRule &rule : kRules) {
            if (!commands.HasAction(rule.nId)) {
                // Not in the menus and bars of this mode at all.
                EXPECT_EQ(mode, kNoProject) << rule.nId;
                EXPECT_NE(rule.enabled[mode], '1') << rule.nId;
                continue;
            }
            const QAction &action = commands.Action(rule.nId);
            if (rule.enabled[mode] != '-')
                EXPECT_EQ(action.isEnabled(), rule.enabled[mode] == '1') << "enabled, command " << rule.nId;
            if (rule.checked[mode] != '-')
                EXPECT_EQ(action.isChecked(), rule.checked[mode] == '1') << "checked, command " << rule.nId;
        }
    };

    check(kNoProject);
    EXPECT_FALSE(commands.Execute(ID_SIMULATION)) << "no project to simulate";

    CQuillPCDoc *doc = NewProject(1);
    ASSERT_TRUE(doc);
    view = doc->GetFirstView();
    ASSERT_EQ(CQuillPCView::ActiveDiagramView(), view);
    check(kEditing);

    ASSERT_TRUE(commands.Execute(ID_SIMULATION));
    ASSERT_TRUE(view->m_bSimulate);
    check(kSimulating);
    // A simulation window closed by its own button comes back through its menu entry, and the
    // analog panel belongs to the main window as the I/O panel does.
    ASSERT_TRUE(view->m_pAnalogInputDlg && view->m_pIOSimDlg);
    EXPECT_EQ(OwnerWindow(*view->m_pAnalogInputDlg), &frame);
    EXPECT_EQ(OwnerWindow(*view->m_pIOSimDlg), &frame);
    for (const int id : {ID_IO_PANEL, ID_ANALOG_PANEL}) {
        QDialog *panel = id == ID_IO_PANEL ? static_cast<QDialog *>(view->m_pIOSimDlg.get())
                                           : static_cast<QDialog *>(view->m_pAnalogInputDlg.get());
        auto *close = panel->findChild<QPushButton *>(QStringLiteral("2"));
        ASSERT_NE(close, nullptr) << id;
        close->click();
        EXPECT_FALSE(panel->isVisible()) << id;
        commands.UpdateAll();
        EXPECT_FALSE(commands.Action(id).isChecked()) << id;
        commands.Action(id).trigger();
        EXPECT_TRUE(panel->isVisible()) << id;
        EXPECT_TRUE(commands.Action(id).isChecked()) << id;
    }
    EXPECT_FALSE(commands.Execute(ID_ANALOG_SIM_PANEL));
    EXPECT_FALSE(view->m_pAnalogSimDlg) << "the model has no Ai05 to Ai08";
    ASSERT_TRUE(commands.Execute(ID_SIMULATION));
    ASSERT_FALSE(view->m_bSimulate);

    ASSERT_TRUE(commands.Execute(ID_VIEW_PANEL));
    ASSERT_TRUE(view->m_bPanelMode);
    check(kPanelView);
    ASSERT_TRUE(commands.Execute(ID_VIEW_DIAGRAM));
    ASSERT_FALSE(view->m_bPanelMode);

    // The link's state as the connection leaves it (the device tests make it for real).
    view->m_bPortOpen = 1;
    check(kConnected);
    view->m_bOnline = 1;
    check(kOnline);
    view->m_bOnline = 0;
    view->m_bPortOpen = 0;

    // The display option toggles its check mark through the frame.
    ASSERT_TRUE(commands.Execute(ID_VIEW_OPTION));
    EXPECT_EQ(view->m_bViewOption, 0);
    commands.UpdateAll();
    EXPECT_FALSE(commands.Action(ID_VIEW_OPTION).isChecked());
}

TEST_F(CommandRouting, AnalogPanelForInputsFiveToEightOpensOnlyOnAModelThatHasThem)
{
    ASSERT_TRUE(StartShown());
    CQuillPCDoc *doc = NewProject(1);
    ASSERT_TRUE(doc);
    CQuillPCView *view = doc->GetFirstView();
    platform::CCommandRegistry &commands = Frame().Commands();
    ASSERT_TRUE(commands.Execute(ID_SIMULATION));
    EXPECT_FALSE(view->m_pAnalogSimDlg) << "not opened with the simulation";
    EXPECT_FALSE(commands.Execute(ID_ANALOG_SIM_PANEL));
    ASSERT_TRUE(commands.Execute(ID_SIMULATION));

    doc->m_pModel->m_nAnalogInputs = 8;
    ASSERT_TRUE(commands.Execute(ID_SIMULATION));
    ASSERT_TRUE(view->m_pAnalogSimDlg);
    EXPECT_EQ(OwnerWindow(*view->m_pAnalogSimDlg), &Frame());
    ASSERT_TRUE(commands.Execute(ID_ANALOG_SIM_PANEL));
    EXPECT_FALSE(view->m_pAnalogSimDlg);
    ASSERT_TRUE(commands.Execute(ID_ANALOG_SIM_PANEL));
    EXPECT_TRUE(view->m_pAnalogSimDlg);
    ASSERT_TRUE(commands.Execute(ID_SIMULATION));
}

// ---- the model dialog's picture --------------------------------------------------------------

TEST_F(CommandRouting, ModelDialogShowsTheChosenModelsController)
{
    ASSERT_TRUE(StartShown());
    CModelSelectDlg dlg;
    std::vector<int> shown;
    std::vector<QImage> pictures;
    Script().Then([&](QDialog &d) {
        auto &model = static_cast<CModelSelectDlg &>(d);
        for (const int pos : {0, 1, 8, 1}) {
            model.ModelCombo()->setCurrentIndex(pos);
            shown.push_back(model.ModelPictureId());
            pictures.push_back(model.Picture()->pixmap().toImage());
        }
        d.reject();
    });
    dlg.DoModal();
    ASSERT_EQ(shown.size(), 4u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int pos = std::vector<int>{0, 1, 8, 1}[i];
        EXPECT_EQ(shown[i], panel::ControllerPictureId(ModelFlagsOf(pos), false)) << pos;
    }
    // A high-speed, a small and a large unit look different; the same model looks the same.
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_EQ(pictures[1], pictures[3]);
    // The picture keeps the frame the screen's resolution gives it.
    const QSize frame = app::LoadBitmap(dlg.PictureId()).size();
    EXPECT_LE(pictures[2].width(), frame.width());
    EXPECT_LE(pictures[2].height(), frame.height());
}

// ---- the save question on closing -------------------------------------------------------------

TEST_F(CommandRouting, ExitAsksAboutTheChangedProjectByNameWithItsWindowInFront)
{
    ASSERT_TRUE(StartShown());
    CQuillPCDoc *changed = NewProject(1);
    ASSERT_TRUE(changed);
    auto input = NewBlockOfType(ITEM_INPUT);
    input->m_strName = "I01";
    changed->GetFirstView()->m_items.Add(std::move(input));
    changed->SetModifiedFlag(true);
    CQuillPCDoc *saved = NewProject(1);
    ASSERT_TRUE(saved);
    saved->SetModifiedFlag(false);
    ASSERT_NE(changed, saved);
    // The unchanged project is the one in front when the user quits.
    saved->GetFrame()->ActivateFrame();
    ASSERT_EQ(g_pDocTemplate->ActiveFrame(), saved->GetFrame());

    QString asked;
    QWidget *front = nullptr;
    Script().Then([&](QDialog &box) {
        if (const auto *window = qobject_cast<CMessageBoxWindow *>(&box))
            asked = window->Text();
        front = Frame().MdiArea()->activeSubWindow();
        box.reject();
    });
    EXPECT_FALSE(Frame().OnClose()) << "cancelled";
    EXPECT_EQ(front, changed->GetFrame()) << "the changed project's window comes forward";
    EXPECT_TRUE(asked.startsWith(changed->GetTitle() + "\n")) << asked.toStdString();
    EXPECT_TRUE(asked.endsWith(app::LoadString(IDS_SAVE_CHANGES))) << asked.toStdString();
    EXPECT_EQ(g_pDocTemplate->GetCount(), 2);

    // A project with a file is named by its path.
    const QString path = TempPath("named.kfb");
    app::ScopedFileDialogAnswers answers({path});
    ASSERT_TRUE(changed->OnFileSaveAs());
    changed->SetModifiedFlag(true);
    EXPECT_TRUE(changed->SaveChangesQuestion().startsWith(QDir::toNativeSeparators(path) + "\n"));
}

// ---- the status bar ----------------------------------------------------------------------------

TEST_F(CommandRouting, StatusBarShowsTheFileNameAndThePageInOneFormEach)
{
    ASSERT_TRUE(StartShown());
    CQuillPCDoc *first = NewProject(1);
    ASSERT_TRUE(first);
    const QString path = TempPath("pump.kfb");
    {
        app::ScopedFileDialogAnswers answers({path});
        ASSERT_TRUE(first->OnFileSaveAs());
    }
    EXPECT_EQ(Frame().PaneText(0), "pump.kfb");
    CQuillPCDoc *second = NewProject(1);
    ASSERT_TRUE(second);
    // Activation writes the pane again: the same form as after saving.
    first->GetFrame()->ActivateFrame();
    EXPECT_EQ(Frame().PaneText(0), "pump.kfb");
    second->GetFrame()->ActivateFrame();
    EXPECT_EQ(Frame().PaneText(0), "") << "a project never saved has no file name";
    first->GetFrame()->ActivateFrame();
    EXPECT_EQ(Frame().PaneText(0), "pump.kfb");

    // The page pane: the first text and the one a click on page 2 writes have the same form.
    EXPECT_EQ(Frame().PaneText(5).trimmed(), "Page: 1");
    Frame().SetStatusText(5, "2");
    EXPECT_EQ(Frame().PaneText(5), "Page: 2");
}
