// The running program's commands: every command of every language library's menus and tool bars
// reaches its handler through the main frame, shows the enabled and checked state its update rule
// gives in each mode a user meets, and, chosen where the user finds it, does what it is for. Also
// the frame-level texts and windows around them: the model dialog's picture, the save question on
// closing, and the status bar's file and page panes.
#include "AppFixture.h"
#include "comm/CommTestSupport.h"
#include "emulator/ControllerEmulator.h"
#include "support/EditProject.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "app/ModelCatalogue.h"
#include "app/ModelSelectDlg.h"
#include "app/QuillPCDoc.h"
#include "comm/DeviceDialogs.h"
#include "comm/SerialPort.h"
#include "dialogs/BlockListDlg.h"
#include "dialogs/CommentTableDlg.h"
#include "dialogs/NamedFunctionDlgs.h"
#include "dialogs/PageCountDlg.h"
#include "model/Blocks.h"
#include "model/ItemFactory.h"
#include "model/ItemType.h"
#include "panel/PanelLayout.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "sim/SimPanels.h"
#include "view/Clipboard.h"
#include "view/PrintJob.h"
#include "view/QuillPCView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolBar>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Walks the menu tree depth first and adds to the caller's set. A popup contributes only what lies
// below it, so an id of its own is not collected, and separators and entries with id 0 are left
// out.
void CollectMenuIds(const platform::CMenuItem &item, std::set<int> &ids)
{
    if (item.IsPopup()) {
        for (const platform::CMenuItem &child : item.children)
            CollectMenuIds(child, ids);
    } else if (!item.separator && item.id != 0) {
        // A command that stands in several menus or bars is counted once, because the set drops
        // the repeat.
        ids.insert(item.id);
    }
}

// Every command of the library's frame menus (with and without a project) and of its tool bars.
std::set<int> FrameCommandIds()
{
    std::set<int> ids;
    // The menus come from the library that is current at the time of the call, so the program must
    // have been started in the wanted language first.
    for (const int menuId : {IDR_MAINFRAME, IDR_PROJECTTYPE}) {
        const std::optional<platform::CMenu> menu = platform::CurrentLibrary().LoadMenu(menuId);
        // The check is not fatal, because an ASSERT cannot be used in a function that returns a
        // value. The `if` below then keeps a failed load from being dereferenced, and the
        // remaining menus are still collected.
        EXPECT_TRUE(menu) << menuId;
        if (menu)
            for (const platform::CMenuItem &item : menu->items)
                CollectMenuIds(item, ids);
    }
    // IDR_MAINFRAME names a menu above and a tool bar here. The two are loaded by different calls,
    // so the shared number does not clash.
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

// Fixture for tests that drive the whole program through its frame. Start the program before using
// Frame() or NewProject(), since both go through m_app.
class CommandRouting : public AppTest
{
protected:
    // A new project through the model dialog, choosing list position nPos.
    CQuillPCDoc *NewProject(int nPos)
    {
        // The script is laid out before the command runs, because the dialog is answered while
        // OnFileNewModel() is still executing: first the list position is set, then the dialog is
        // accepted.
        Script()
            .Then([nPos](QDialog &d) { static_cast<CModelSelectDlg &>(d).ModelCombo()->setCurrentIndex(nPos); })
            .Accept();
        // The count tells whether a project was really made. Without the comparison a failed
        // creation would hand back the last older project, or call back() on an empty list.
        const int before = g_pDocTemplate->GetCount();
        m_app->OnFileNewModel();
        // Begins a new, empty script, so that answers meant for the model dialog cannot reach a
        // dialog that a later step opens.
        Script();
        if (g_pDocTemplate->GetCount() == before)
            return nullptr;
        return g_pDocTemplate->GetDocuments().back();
    }
    CMainFrame &Frame() { return *m_app->MainFrame(); }
    // The program's start: the main window shows, so its project windows become active.
    bool StartShown()
    {
        // Frame() dereferences the main window, so a failed start has to return before it is
        // touched.
        if (!Start())
            return false;
        Frame().show();
        return true;
    }
};

// The window a floating panel belongs to (stays in front of); null for a window of its own.
const QWidget *OwnerWindow(const QWidget &panel)
{
    // Goes through the parent, because window() called on a dialog gives the dialog itself and
    // would say nothing about its owner.
    return panel.parentWidget() ? panel.parentWidget()->window() : nullptr;
}

} // namespace

// Starts the program once per language library and compares the ids read from that library's
// resources with the frame's command registry. A command present in only one translation is
// therefore covered too.
TEST_F(CommandRouting, EveryMenuAndToolBarCommandOfEveryLibraryHasItsHandler)
{
    for (const char *library : {"FBDsrc.dll", "FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll"}) {
        SCOPED_TRACE(library);
        // The running program is ended before the setting changes, since the language is taken up
        // at the start and the next StartShown() has to build a new frame from it.
        m_app.reset();
        platform::CSettings().SetLanguageName(library);
        ASSERT_TRUE(StartShown());
        // Confirms that the wanted library is the one in use. Otherwise the three rounds could all
        // examine the same menus and still pass.
        ASSERT_EQ(g_strLanguageDll, library);
        // With a project open, the commands of the project menu have their actions as well.
        // Without one, some of them may have none, as the mode test below allows.
        ASSERT_TRUE(NewProject(1));
        CMainFrame &frame = Frame();
        const std::set<int> ids = FrameCommandIds();
        // A lower bound on the collected ids. If the resources gave few or none, the loop below
        // would pass without having checked much.
        EXPECT_GT(ids.size(), 90u);
        for (const int id : ids) {
            EXPECT_TRUE(frame.Commands().HasAction(id)) << "no action for command " << id;
            EXPECT_TRUE(frame.Commands().HasHandler(id)) << "command " << id << " reaches no handler";
        }
        // Nor does any other action of the frame (recent files, shortcuts) stand without one.
        const std::vector<int> actions = frame.Commands().Ids();
        // Every collected id has just been required to have an action, so the registry must hold
        // at least as many. The loop after this covers those that come from no menu or bar.
        EXPECT_GE(actions.size(), ids.size());
        for (const int id : actions)
            EXPECT_TRUE(frame.Commands().HasHandler(id)) << "action " << id << " reaches no handler";
    }
    // The loop leaves the last library in the settings, so the language is put back to the one it
    // began with.
    platform::CSettings().SetLanguageName("FBDsrc.dll");
}

namespace {

// The values serve as indexes into kModeNames and into the strings of each CommandRule, so their
// order is part of the table's meaning. kModes is the number of modes and must stay last; a new
// mode needs one more character in every rule string.
enum Mode { kNoProject, kEditing, kSimulating, kPanelView, kConnected, kOnline, kModes };
constexpr const char *kModeNames[kModes] = {"no project", "editing", "simulating", "panel view", "connected", "online"};

// A command's state in each mode, one character per mode in the order above: '1' on, '0' off,
// '-' not asserted.
struct CommandRule
{
    // Example: ID_FILE_SAVE has "010110" for enabled, which reads off without a project, on while
    // editing, off while simulating, on in the panel view, on when connected and off when online.
    int nId;
    const char *enabled;
    // The marks of ID_VIEW_DIAGRAM, "011011", and of ID_VIEW_PANEL, "000100", are opposites in
    // each mode with a project: exactly one of the two views is marked.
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
    // Leaving online mode only while there is one to leave.
    {ID_ONLINE_LEAVE, "000001", "------"},
    {ID_PROGRAM_READ, "000010", "------"},
    {ID_PROGRAM_WRITE, "000010", "------"},
    {ID_PASSWORD, "000011", "------"},
    {ID_SET_CLOCK, "000011", "------"},
    {ID_DEVICE_SETUP, "010110", "------"},
    {ID_DEVICE_OPTION, "000010", "------"},
};

} // namespace

// Leads one project through all modes in turn and compares the actions with kRules after each
// change. Each mode is left again before the next unrelated one begins, as a leftover flag would
// mix two columns of the table.
TEST_F(CommandRouting, EachModeShowsTheCommandsItsRulesAllow)
{
    ASSERT_TRUE(StartShown());
    CMainFrame &frame = Frame();
    platform::CCommandRegistry &commands = frame.Commands();
    CQuillPCView *view = nullptr;

    // Compares one column of kRules with the live actions. The checks inside are not fatal, so a
    // single run lists all commands that differ in the mode, with the mode's name in the trace.
    const auto check = [&](Mode mode) {
        SCOPED_TRACE(kModeNames[mode]);
        // An action keeps the state of its last update, so the update rules have to run before its
        // enabled and checked flags say anything about the present mode.
        commands.UpdateAll();
        for (const CommandRule &rule : kRules) {
            // A missing action is accepted only while no project is open, and only if the table
            // does not expect the command to be on there. Asking first also keeps Action() from
            // being called for an id it does not have.
            if (!commands.HasAction(rule.nId)) {
                // Not in the menus and bars of this mode at all.
                EXPECT_EQ(mode, kNoProject) << rule.nId;
                EXPECT_NE(rule.enabled[mode], '1') << rule.nId;
                continue;
            }
            const QAction &action = commands.Action(rule.nId);
            if (rule.enabled[mode] != '-') {
                EXPECT_EQ(action.isEnabled(), rule.enabled[mode] == '1') << "enabled, command " << rule.nId;
            }
            if (rule.checked[mode] != '-') {
                EXPECT_EQ(action.isChecked(), rule.checked[mode] == '1') << "checked, command " << rule.nId;
            }
        }
    };

    check(kNoProject);
    // Execute() reports false for a command that may not run in the present state, which is how
    // the tests tell a refused command from one that ran.
    EXPECT_FALSE(commands.Execute(ID_SIMULATION)) << "no project to simulate";

    CQuillPCDoc *doc = NewProject(1);
    ASSERT_TRUE(doc);
    view = doc->GetFirstView();
    // The frame passes diagram commands to the active view. If another view or none were active,
    // the flags read from `view` below would not show what the commands did.
    ASSERT_EQ(CQuillPCView::ActiveDiagramView(), view);
    check(kEditing);

    // ID_SIMULATION is a toggle: this call enters the simulation and the same call further down
    // leaves it.
    ASSERT_TRUE(commands.Execute(ID_SIMULATION));
    ASSERT_TRUE(view->m_bSimulate);
    check(kSimulating);
    // A simulation window closed by its own button comes back through its menu entry, and the
    // analog panel belongs to the main window as the I/O panel does.
    ASSERT_TRUE(view->m_pAnalogInputDlg && view->m_pIOSimDlg);
    EXPECT_EQ(OwnerWindow(*view->m_pAnalogInputDlg), &frame);
    EXPECT_EQ(OwnerWindow(*view->m_pIOSimDlg), &frame);
    // Both windows go through the same round: closed by the button, mark gone, brought back by the
    // menu action, mark set again.
    for (const int id : {ID_IO_PANEL, ID_ANALOG_PANEL}) {
        QDialog *panel = id == ID_IO_PANEL ? static_cast<QDialog *>(view->m_pIOSimDlg.get())
                                           : static_cast<QDialog *>(view->m_pAnalogInputDlg.get());
        // The dialogs' controls carry their control number as Qt object name, so the close button
        // is looked up by its number written as text.
        auto *close = panel->findChild<QPushButton *>(QStringLiteral("2"));
        ASSERT_NE(close, nullptr) << id;
        close->click();
        // Closing only hides the panel. The object must survive, because the same pointer is used
        // again after the menu action.
        EXPECT_FALSE(panel->isVisible()) << id;
        commands.UpdateAll();
        EXPECT_FALSE(commands.Action(id).isChecked()) << id;
        // Uses trigger() rather than Execute(), so the path from the user's click on the menu
        // entry is tested along with the handler.
        commands.Action(id).trigger();
        EXPECT_TRUE(panel->isVisible()) << id;
        // No UpdateAll() comes before this check: the mark has to be right as soon as the trigger
        // returns.
        EXPECT_TRUE(commands.Action(id).isChecked()) << id;
    }
    // Refused, because the model at list position 1 lacks these inputs. The pointer is checked as
    // well, to show that no window was created in spite of the refusal.
    EXPECT_FALSE(commands.Execute(ID_ANALOG_SIM_PANEL));
    EXPECT_FALSE(view->m_pAnalogSimDlg) << "the model has no Ai05 to Ai08";
    ASSERT_TRUE(commands.Execute(ID_SIMULATION));
    ASSERT_FALSE(view->m_bSimulate);

    ASSERT_TRUE(commands.Execute(ID_VIEW_PANEL));
    ASSERT_TRUE(view->m_bPanelMode);
    check(kPanelView);
    // The panel view is left by choosing the diagram, not by choosing the panel a second time.
    ASSERT_TRUE(commands.Execute(ID_VIEW_DIAGRAM));
    ASSERT_FALSE(view->m_bPanelMode);

    // The link's state as the connection leaves it (the device tests make it for real).
    view->m_bPortOpen = 1;
    check(kConnected);
    // Online is tested with the port flag still set, since being online presupposes the open
    // connection. That is why the connected column is checked first and only one more flag is
    // added here.
    view->m_bOnline = 1;
    check(kOnline);
    // Both flags are taken back before the test goes on, so that nothing later acts on a
    // connection that was never made.
    view->m_bOnline = 0;
    view->m_bPortOpen = 0;

    // The display option toggles its check mark through the frame.
    ASSERT_TRUE(commands.Execute(ID_VIEW_OPTION));
    // The option starts switched on, as the table's editing column shows with its '1', so a single
    // run of the command has to bring it to 0.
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
    // Leaves the simulation before the model is altered. The panel is opened on entering the
    // simulation, so the new input count takes effect at the next entry.
    ASSERT_TRUE(commands.Execute(ID_SIMULATION));

    // The model record of the open project is changed directly, raising its analog inputs to 8 so
    // that inputs five to eight exist.
    doc->m_pModel->m_nAnalogInputs = 8;
    ASSERT_TRUE(commands.Execute(ID_SIMULATION));
    ASSERT_TRUE(view->m_pAnalogSimDlg);
    EXPECT_EQ(OwnerWindow(*view->m_pAnalogSimDlg), &Frame());
    // The command toggles the window. It is already open here, so the first run removes it and
    // clears the pointer, and the second creates it anew.
    ASSERT_TRUE(commands.Execute(ID_ANALOG_SIM_PANEL));
    EXPECT_FALSE(view->m_pAnalogSimDlg);
    ASSERT_TRUE(commands.Execute(ID_ANALOG_SIM_PANEL));
    EXPECT_TRUE(view->m_pAnalogSimDlg);
    ASSERT_TRUE(commands.Execute(ID_SIMULATION));
}

// ---- the command table: every command run as a user runs it, with its effect --------------------

namespace {

// Declared ahead because the two types need each other: the functions in CommandCase take a
// CommandTable, and CommandTable is a test parameterised by CommandCase.
class CommandTable;

// The mode the project is in when the user chooses the command.
enum class Start { NoProject, Editing, Simulating, PanelView, Connected, Online };

// Where the user chooses it: its action (menu entry, tool bar button, shortcut), or the diagram's
// context menu on an empty place of the page or on the selection.
enum class Via { Action, PageMenu, SelectionMenu };

// One row of the table. The test brings the project into `start`, calls `ready`, chooses `nId` by
// the way `via` gives, and then calls `effect`.
struct CommandCase
{
    // Also becomes the test's name in the test framework, so it must be unique and made of letters
    // and digits without spaces.
    const char *name;
    int nId;
    Start start;
    // Gives the command something to do; may be empty.
    std::function<void(CommandTable &)> ready;
    // What the command did.
    std::function<void(CommandTable &)> effect;
    // Model list position of the project.
    int nModel = 1;
    // The rows are filled in by position, so one that names a `via` must write out the model
    // position before it, even when that is the default 1.
    Via via = Via::Action;
};

// A failing case names itself.
void PrintTo(const CommandCase &c, std::ostream *os)
{
    *os << c.name;
}

// The cases' functions are plain lambdas outside the class, so whatever they use must be public
// here. The using declarations open up inherited members, such as Frame and NewProject, which are
// protected in CommandRouting.
class CommandTable : public CommandRouting, public ::testing::WithParamInterface<CommandCase>
{
public:
    using AppTest::Script;
    using AppTest::TempPath;
    using CommandRouting::Frame;
    using CommandRouting::NewProject;
    // Valid only after Enter() has made a project and while that project is open. Cases that start
    // without a project, or whose command closes it, must look at Projects() or the document
    // template instead.
    CQuillPCView &View() { return *m_view; }
    CQuillPCDoc &Doc() { return *m_view->GetDocument(); }
    int Projects() const { return g_pDocTemplate->GetCount(); }
    // The dialog script of the command: unanswered dialogs close as Cancel.
    platform::ScopedDialogScript &Answers() { return *m_script; }
    // Whether a modal dialog of that class ran.
    bool Ran(const QString &className) const
    {
        // A recorded dialog is its class name, optionally followed by a space and further text.
        // Asking for the space keeps a name from matching a longer one: "CFindDlg" matches
        // "CFindDlg" and "CFindDlg x", but not "CFindDlgEx".
        return std::any_of(m_script->Dialogs().begin(), m_script->Dialogs().end(), [&](const QString &seen) {
            return seen == className || seen.startsWith(className + QLatin1Char(' '));
        });
    }
    // Exists only after UseEmulator(), which Connect() and GoOnline() call. Other cases must not
    // ask for it.
    emu::CControllerEmulator &Emulator() { return *m_emu; }
    // Keeps the event loop running until the condition holds, because the link works while events
    // are processed and a plain check would come too early. The limit makes a condition that never
    // comes true end as false.
    bool Pump(const std::function<bool()> &pred) { return commtest::PumpUntil(pred, 20000); }
    // Waits for the view first and then for its controller, and is true only if both came to rest.
    // Call it before changing the diagram or ending a case, so that no exchange is still under
    // way.
    bool Idle() { return commtest::WaitViewIdle(View(), 20000) && Pump([this] { return !View().Controller().IsBusy(); }); }

    int Block(int nType, const std::string &name, int x, int y) { return AddTestBlock(View(), nType, name, x, y); }
    // An edit as the editor makes one: a block, then its undo step.
    void EditedBlock()
    {
        Block(ITEM_INPUT, "I01", 100, 100);
        // The undo step is recorded after the block is added, so one undo leads back to the empty
        // diagram, which the Undo and Redo cases rely on.
        View().PushUndoState();
    }
    void SelectedBlock()
    {
        // Block() returns the new item's index, and SelectItem() takes that index.
        View().SelectItem(Block(ITEM_INPUT, "I01", 100, 100));
    }
    // Two blocks, both selected, at different places.
    void TwoSelectedBlocks()
    {
        // The positions (100, 100) and (300, 260) differ in both directions, so each alignment has
        // its own result: top 100, bottom 260, left 100, right 300.
        View().SelectItem(Block(ITEM_INPUT, "I01", 100, 100));
        View().SelectItem(Block(ITEM_INPUT, "I02", 300, 260));
    }
    // Items are numbered in the order a case added them, so 0 is its first block.
    CItemBase &Item(int n) { return *View().m_items[n]; }
    void AddTextBox()
    {
        CTextBox box;
        box.m_strText = "note";
        box.m_nX = 600;
        box.m_nY = 400;
        box.m_rect = CRect{0, 0, 80, 20};
        box.m_fZoom = 1.0f;
        View().m_texts.Add(box);
    }
    // A project file on disk, the active project's path.
    QString SavedProject(const QString &name)
    {
        const QString path = TempPath(name);
        // The prepared answer lives only until this helper returns. A command that opens a file
        // dialog later needs its own answers in m_files.
        app::ScopedFileDialogAnswers files({path});
        EXPECT_TRUE(Doc().OnFileSaveAs());
        return path;
    }
    // A simulation window closed by its own close button, as the user closes it.
    static void CloseByItsButton(QDialog *panel)
    {
        // A fatal failure leaves only this helper, not the test. RunsWithItsEffect therefore asks
        // HasFatalFailure() after the preparation.
        ASSERT_NE(panel, nullptr);
        auto *close = panel->findChild<QPushButton *>(QStringLiteral("2"));
        ASSERT_NE(close, nullptr) << panel->metaObject()->className();
        close->click();
        ASSERT_FALSE(panel->isVisible());
    }
    // COM1 leads to the controller emulator, which plays the project's controller.
    void UseEmulator()
    {
        // Needs an open project, because the station number is read from its document.
        m_emu = std::make_unique<emu::CControllerEmulator>();
        ASSERT_TRUE(m_emu->IsValid());
        m_emu->SetModelCode(0); // the small unit with analog inputs, list position 1
        // The emulator takes the project's station number, so that program and controller agree on
        // whom the messages are addressed to.
        m_emu->SetStationId(Doc().m_nStationNo);
        // From here on port 1 leads to the emulator's end of the line, so the program's own serial
        // code runs without a real device.
        comm::SetPortDevice(1, QString::fromStdString(m_emu->SlavePath()));
    }
    void Connect()
    {
        UseEmulator();
        // Accepts the dialog that the connect command opens. The answer has to be in place before
        // Execute(), which runs into that dialog.
        Script().Accept();
        ASSERT_TRUE(Frame().Commands().Execute(ID_CONNECT));
        // The command may return before the port is open, so the flag is waited for. The wait for
        // rest after it lets the opening exchange finish before the case sends anything of its
        // own.
        ASSERT_TRUE(Pump([this] { return View().m_bPortOpen != 0; }));
        ASSERT_TRUE(Idle());
    }
    void GoOnline()
    {
        // Online is always reached through a connection, so the whole connecting sequence runs
        // first.
        Connect();
        // Cancel to "read the program first": online with the diagram as it is.
        Script();
        ASSERT_TRUE(Frame().Commands().Execute(ID_ONLINE));
        ASSERT_TRUE(Pump([this] { return View().m_bOnline != 0; }));
        ASSERT_TRUE(Idle());
    }

    // A member and not a local of `ready`, because the answers must still be there when the
    // command opens its file dialog, after `ready` has returned.
    std::optional<app::ScopedFileDialogAnswers> m_files;
    QString m_strPath;
    CPoint m_menuAt{600, 400};   // page point of a right click on an empty place
    std::vector<int> m_before;   // what a case noted before the command
    // Starts at -1, which no case expects, so a dialog that never opened cannot pass as mode 0.
    // ChangeModel stores the model dialog's filter flag here too.
    int m_nListMode = -1;        // the mode the block list ran in

protected:
    void SetUp() override
    {
        CommandRouting::SetUp();
        // The clipboard store is shared by the whole process, so it is emptied before each case
        // and again afterwards. Otherwise a block copied by one case could be pasted or reported
        // by another.
        ResetClipboardStore();
        ASSERT_TRUE(StartShown());
    }
    void TearDown() override
    {
        // Choose() can return early between setting this hook and clearing it. The lambda refers
        // to that function's local variables, so it must not stay installed.
        CQuillPCView::s_runContextMenu = nullptr;
        printing::SetDefaultPrinterOverride(std::nullopt);
        m_files.reset();
        // The template may already be gone, so it is tested before its documents are visited.
        if (g_pDocTemplate) {
            for (CQuillPCDoc *doc : g_pDocTemplate->GetDocuments()) {
                if (CQuillPCView *view = doc->GetFirstView()) {
                    // Links and timers are stopped while the program still stands, so that neither
                    // fires during the shutdown that follows.
                    view->Controller().Disconnect();
                    view->KillAllTimers();
                }
                // Marks the project as unchanged, so closing the program has no reason to ask
                // about saving it.
                doc->SetModifiedFlag(false);
            }
        }
        CommandRouting::TearDown();
        // The emulator goes after the program has been torn down, so the far end of the line stays
        // there for as long as anything may use the port.
        m_emu.reset();
        ResetClipboardStore();
        // A global that outlives the program object, so it is set back for the next case.
        g_nStationId = 0;
    }
    void Enter(const CommandCase &c);
    void Choose(const CommandCase &c);

    CQuillPCView *m_view = nullptr;
    std::unique_ptr<emu::CControllerEmulator> m_emu;
};

// Brings the project into the case's mode using the program's own commands. A failed step returns
// from here only, so the caller has to check for a fatal failure before going on.
void CommandTable::Enter(const CommandCase &c)
{
    // Leaves m_view null, so such a case must not call View() or Doc().
    if (c.start == Start::NoProject)
        return;
    CQuillPCDoc *doc = NewProject(c.nModel);
    ASSERT_TRUE(doc);
    m_view = doc->GetFirstView();
    ASSERT_EQ(CQuillPCView::ActiveDiagramView(), m_view);
    switch (c.start) {
    case Start::Simulating:
        ASSERT_TRUE(Frame().Commands().Execute(ID_SIMULATION));
        ASSERT_TRUE(m_view->m_bSimulate);
        break;
    case Start::PanelView:
        ASSERT_TRUE(Frame().Commands().Execute(ID_VIEW_PANEL));
        ASSERT_TRUE(m_view->m_bPanelMode);
        break;
    // The emulator always reports the model of list position 1. Cases that start connected or
    // online therefore have to keep the default nModel.
    case Start::Connected: Connect(); break;
    case Start::Online: GoOnline(); break;
    // Editing needs no further step: it is the state a new project opens in.
    default: break;
    }
}

// Chooses the command where the case says, enabled as the user finds it.
void CommandTable::Choose(const CommandCase &c)
{
    platform::CCommandRegistry &commands = Frame().Commands();
    if (c.via == Via::Action) {
        // The preparation may have changed what is allowed, for instance by selecting a block, so
        // the enabled state is refreshed before it is read.
        commands.UpdateAll();
        ASSERT_TRUE(commands.HasAction(c.nId));
        QAction &action = commands.Action(c.nId);
        // Qt ignores trigger() on a disabled action. Checking first gives the real reason instead
        // of a missing run further down.
        ASSERT_TRUE(action.isEnabled()) << "greyed where the case chooses it";
        const int runs = commands.RunCount(c.nId);
        action.trigger();
        // The count must grow by exactly one, which catches an action wired to nothing as well as
        // one wired twice.
        EXPECT_EQ(commands.RunCount(c.nId), runs + 1) << "nothing ran the command";
        return;
    }
    // The context menu, opened by the right button where the user clicks and read as it shows.
    std::optional<bool> entry;
    // Stands in for the popup: it receives the finished menu and returns the id of the chosen
    // entry, or 0 for none. `entry` stays empty if the command is not in the menu, and otherwise
    // tells whether it was enabled, so the two failures can be reported apart.
    CQuillPCView::s_runContextMenu = [&](QMenu &menu, const QPoint &) {
        // Held in a std::function so that the lambda can call itself for submenus. A plain `auto`
        // lambda could not refer to its own name.
        std::function<void(const QMenu &)> find = [&](const QMenu &m) {
            for (QAction *action : m.actions()) {
                if (action->menu())
                    find(*action->menu());
                else if (!action->isSeparator() && action->data().toInt() == c.nId)
                    entry = action->isEnabled();
            }
        };
        find(menu);
        // A greyed or absent command is answered with 0, since a user could not choose it either.
        return entry.value_or(false) ? c.nId : 0;
    };
    CPoint at = m_menuAt;
    if (c.via == Via::SelectionMenu) {
        ASSERT_FALSE(View().m_selItems.empty()) << "the case selects what the menu acts on";
        const CItemBase &item = Item(View().m_selItems.front());
        // A point 20 units inside the first selected block, seen from its top left corner. A block
        // at (100, 100) is clicked at (120, 120), so the click lands on the selection and not on
        // the empty page.
        at = CPoint{item.m_nX + 20, item.m_nY + 20};
    }
    // The cases think in page coordinates, while the mouse handler takes window coordinates, so
    // the view's own mapping converts the point with its present zoom and scroll position.
    const view::Pt client = View().Mapping().PageToClient(at.x, at.y);
    // The menu is opened, read and answered within this call, so the hook can be removed directly
    // afterwards and `entry` is final.
    View().OnRButtonDown(CQuillPCView::MK_RBUTTON, CPoint{client.x, client.y});
    CQuillPCView::s_runContextMenu = nullptr;
    ASSERT_TRUE(entry.has_value()) << "not in the context menu";
    ASSERT_TRUE(*entry) << "greyed in the context menu";
}

using T = CommandTable;

// A block tool of the palettes: the block type its next click places.
CommandCase BlockTool(const char *name, int nId, int nType, int nModel = 1)
{
    // Makes a case without preparation. A tool that the default model does not offer needs another
    // nModel, because Choose() fails on a greyed action; the high-speed input uses position 0, the
    // PWM and link tools position 15.
    return {name, nId, Start::Editing, {},
            [nType](T &t) {
                EXPECT_EQ(t.View().m_nTool, nType);
                EXPECT_TRUE(t.View().m_bToolArmed);
            },
            nModel};
}

CommandCase Language(const char *name, int nId, const char *library, const char *from)
{
    // The setting is first given a different language, so that the expected value can only come
    // from the command. For "English" it goes from FBDsrc_Simplified.dll to FBDsrc.dll.
    return {name, nId, Start::NoProject,
            [from](T &t) {
                ASSERT_TRUE(platform::CSettings().SetLanguageName(from));
                t.Answers().Accept(); // "takes effect at the next start"
            },
            [library](T &) { EXPECT_EQ(platform::CSettings().LanguageName().value_or(QString()), library); }};
}

CommandCase Align(const char *name, int nId, bool bVertical, int nTarget)
{
    // Both blocks must end on the same coordinate: y when bVertical is set, x otherwise.
    // AlignBottom starts with y at 100 and 260 and expects 260 for both.
    return {name, nId, Start::Editing, [](T &t) { t.TwoSelectedBlocks(); },
            [bVertical, nTarget](T &t) {
                for (int n : {0, 1})
                    EXPECT_EQ(bVertical ? t.Item(n).m_nY : t.Item(n).m_nX, nTarget) << n;
            }};
}

// The same command chosen from a context menu instead of its action.
CommandCase FromMenu(CommandCase c, const char *name, Via via)
{
    // The case arrives by value, so renaming it leaves the table's original row as it was.
    c.name = name;
    c.via = via;
    return c;
}

// The list is built while the tests are being registered and once more by the coverage test. It
// must not touch the program here; whatever needs it belongs inside the lambdas, which run later.
std::vector<CommandCase> CommandCases()
{
    std::vector<CommandCase> cases = {
        // ---- File
        {"NewProject", ID_FILE_NEW_MODEL, Start::NoProject,
         [](T &t) {
             t.Answers()
                 .Then([](QDialog &d) { static_cast<CModelSelectDlg &>(d).ModelCombo()->setCurrentIndex(1); })
                 .Accept();
         },
         [](T &t) { EXPECT_EQ(t.Projects(), 1); }},
        {"Open", ID_FILE_OPEN, Start::Editing,
         [](T &t) {
             t.m_strPath = t.SavedProject("opened.kfb");
             // Closes the project just saved, so the one open afterwards must come from the file.
             // m_view no longer points to a live view from here on, which is why the effect goes
             // through the document template.
             g_pDocTemplate->CloseAllDocuments();
             ASSERT_EQ(t.Projects(), 0);
             t.m_files.emplace(std::deque<std::optional<QString>>{t.m_strPath});
         },
         [](T &t) {
             ASSERT_EQ(t.Projects(), 1);
             EXPECT_EQ(g_pDocTemplate->GetDocuments().front()->GetPathName(), t.m_strPath);
         }},
        {"Close", ID_FILE_CLOSE, Start::Editing, {}, [](T &t) { EXPECT_EQ(t.Projects(), 0); }},
        {"CloseAll", ID_FILE_CLOSE_ALL, Start::Editing, [](T &t) { ASSERT_TRUE(t.NewProject(1)); },
         [](T &t) { EXPECT_EQ(t.Projects(), 0); }},
        {"Save", ID_FILE_SAVE, Start::Editing,
         [](T &t) {
             // Saving once gives the project a path, so the Save command has no name to ask for.
             // The flag is then set by hand, so that its clearing shows the command at work.
             t.m_strPath = t.SavedProject("saved.kfb");
             t.EditedBlock();
             t.Doc().SetModifiedFlag(true);
         },
         [](T &t) { EXPECT_FALSE(t.Doc().IsModified()); }},
        {"SaveAs", ID_FILE_SAVE_AS, Start::Editing,
         [](T &t) {
             t.m_strPath = t.TempPath("saved as.kfb");
             t.m_files.emplace(std::deque<std::optional<QString>>{t.m_strPath});
         },
         [](T &t) {
             EXPECT_TRUE(QFileInfo::exists(t.m_strPath));
             EXPECT_EQ(t.Doc().GetPathName(), t.m_strPath);
         }},
        {"ProjectInformation", ID_PROJECT_INFO, Start::Editing, {},
         [](T &t) { EXPECT_TRUE(t.Ran("CProjectInfoDlg")); }},
        // Without a printer the job is a PDF file, named after the project beside it.
        {"Print", ID_FILE_PRINT, Start::Editing,
         [](T &t) {
             // The project must have a path first, since the PDF takes its folder and name from
             // it: printed.kfb gives printed.pdf.
             t.SavedProject("printed.kfb");
             t.EditedBlock();
             // States that there is no default printer, whatever the machine running the test has
             // installed. TearDown() removes the override.
             printing::SetDefaultPrinterOverride(false);
             t.Answers().Accept();
         },
         [](T &t) {
             QFile pdf(t.TempPath("printed.pdf"));
             ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << t.Answers().Dialogs().join("; ").toStdString();
             // PDF files begin with the characters %PDF, so this tells a real document from an
             // empty or foreign file.
             EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
         }},
        {"PrintPreview", ID_FILE_PRINT_PREVIEW, Start::Editing, [](T &t) { t.EditedBlock(); },
         [](T &t) { EXPECT_TRUE(t.Ran("QPrintPreviewDialog")) << t.Answers().Dialogs().join("; ").toStdString(); }},
        {"PrintSetup", ID_FILE_PRINT_SETUP, Start::NoProject, {},
         [](T &t) { EXPECT_TRUE(t.Ran("QPrintDialog")) << t.Answers().Dialogs().join("; ").toStdString(); }},
        {"Exit", ID_APP_EXIT, Start::Editing, {},
         [](T &t) {
             // No answer is prepared. A save question would be cancelled by the empty script and
             // the project would stay open, so this also shows that an unchanged project is closed
             // without asking.
             EXPECT_FALSE(t.Frame().isVisible());
             EXPECT_EQ(t.Projects(), 0);
         }},

        // ---- Edit
        {"Undo", ID_EDIT_UNDO, Start::Editing, [](T &t) { t.EditedBlock(); },
         [](T &t) { EXPECT_TRUE(t.View().m_items.IsEmpty()); }},
        {"Redo", ID_EDIT_REDO, Start::Editing,
         [](T &t) {
             t.EditedBlock();
             // The undo is called directly on the view, so that only the redo goes through the
             // command under test.
             t.View().OnEditUndo();
             ASSERT_TRUE(t.View().m_items.IsEmpty());
         },
         [](T &t) { EXPECT_EQ(t.View().m_items.GetCount(), 1); }},
        {"Cut", ID_EDIT_CUT, Start::Editing, [](T &t) { t.SelectedBlock(); },
         [](T &t) {
             EXPECT_TRUE(t.View().m_items.IsEmpty());
             EXPECT_TRUE(g_bClipboardFull);
         }},
        {"Copy", ID_EDIT_COPY, Start::Editing, [](T &t) { t.SelectedBlock(); },
         [](T &t) {
             EXPECT_EQ(t.View().m_items.GetCount(), 1);
             EXPECT_TRUE(g_bClipboardFull);
         }},
        {"Paste", ID_EDIT_PASTE, Start::Editing,
         [](T &t) {
             t.SelectedBlock();
             // Copying leaves the original in place, so one pasted block makes two items.
             t.View().OnEditCopy();
         },
         [](T &t) { EXPECT_EQ(t.View().m_items.GetCount(), 2); }},
        {"Delete", ID_EDIT_DELETE, Start::Editing, [](T &t) { t.SelectedBlock(); },
         [](T &t) { EXPECT_TRUE(t.View().m_items.IsEmpty()); }},
        {"SelectAll", ID_EDIT_SELECT_ALL, Start::Editing,
         [](T &t) {
             t.Block(ITEM_INPUT, "I01", 100, 100);
             t.Block(ITEM_OUTPUT, "Q01", 300, 100);
         },
         [](T &t) { EXPECT_EQ(t.View().m_nSelItems, 2); }},
        {"Find", ID_EDIT_FIND, Start::Editing, {}, [](T &t) { EXPECT_TRUE(t.Ran("CFindDlg")); }},
        {"EraseTexts", ID_EDIT_ERASE_TEXTS, Start::Editing, [](T &t) { t.AddTextBox(); },
         [](T &t) { EXPECT_TRUE(t.View().m_texts.IsEmpty()); }},

        // ---- View
        {"Diagram", ID_VIEW_DIAGRAM, Start::PanelView, {}, [](T &t) { EXPECT_FALSE(t.View().m_bPanelMode); }},
        {"FrontPanel", ID_VIEW_PANEL, Start::Editing, {}, [](T &t) { EXPECT_TRUE(t.View().m_bPanelMode); }},
        {"ZoomIn", ID_ZOOM_IN, Start::Editing, {}, [](T &t) { EXPECT_FLOAT_EQ(t.View().m_fZoom, 1.0f); }},
        {"ZoomOut", ID_ZOOM_OUT, Start::Editing, {}, [](T &t) { EXPECT_FLOAT_EQ(t.View().m_fZoom, 0.64f); }},
        {"ZoomReset", ID_ZOOM_RESET, Start::Editing,
         [](T &t) {
             // Two steps in, so that 0.8 afterwards is the command's doing. The rows above expect
             // 1.0 after one step in and 0.64 after one step out, which is 0.8 times 1.25 and 0.8
             // times 0.8.
             t.View().OnZoomIn();
             t.View().OnZoomIn();
         },
         [](T &t) { EXPECT_EQ(t.View().m_fZoom, 0.8f); }},
        {"IoPalette", ID_PALETTE_IO, Start::Editing, {},
         [](T &t) {
             // Opening a palette also picks up a tool, so both the window and the tool are
             // checked; here it is the input block, in the next two cases the AND block and the
             // timer.
             EXPECT_TRUE(t.Frame().m_wndIoPalette->isVisible());
             EXPECT_EQ(t.View().m_nTool, ITEM_INPUT);
         }},
        {"LogicPalette", ID_PALETTE_LOGIC, Start::Editing, {},
         [](T &t) {
             EXPECT_TRUE(t.Frame().m_wndLogicPalette->isVisible());
             EXPECT_EQ(t.View().m_nTool, ITEM_AND);
         }},
        {"FunctionPalette", ID_PALETTE_FUNCTION, Start::Editing, {},
         [](T &t) {
             EXPECT_TRUE(t.Frame().m_wndFunctionPalette->isVisible());
             EXPECT_EQ(t.View().m_nTool, ITEM_TIMER);
         }},
        {"DisplayOption", ID_VIEW_OPTION, Start::Editing, {}, [](T &t) { EXPECT_EQ(t.View().m_bViewOption, 0); }},
        Language("English", ID_LANGUAGE_ENGLISH, "FBDsrc.dll", "FBDsrc_Simplified.dll"),
        Language("SimplifiedChinese", ID_LANGUAGE_SIMPLIFIED, "FBDsrc_Simplified.dll", "FBDsrc.dll"),
        Language("TraditionalChinese", ID_LANGUAGE_TRADITIONAL, "FBDsrc_Traditional.dll", "FBDsrc.dll"),

        // ---- Controller: simulation and its windows
        {"Simulation", ID_SIMULATION, Start::Editing, {}, [](T &t) { EXPECT_TRUE(t.View().m_bSimulate); }},
        {"Run", ID_RUN, Start::Editing, {}, [](T &t) { EXPECT_TRUE(t.View().m_bSimulate); }},
        {"Stop", ID_STOP, Start::Simulating, {}, [](T &t) { EXPECT_FALSE(t.View().m_bSimulate); }},
        {"DigitalIoPanel", ID_IO_PANEL, Start::Simulating, [](T &t) { T::CloseByItsButton(t.View().m_pIOSimDlg.get()); },
         [](T &t) { EXPECT_TRUE(t.View().m_pIOSimDlg && t.View().m_pIOSimDlg->isVisible()); }},
        {"LinkPanel", ID_TOGGLE_PANEL, Start::Simulating, [](T &t) { ASSERT_FALSE(t.View().m_pTogglePanelDlg); },
         [](T &t) { EXPECT_TRUE(t.View().m_pTogglePanelDlg && t.View().m_pTogglePanelDlg->isVisible()); },
         15},
        {"AnalogInputs1To4", ID_ANALOG_PANEL, Start::Simulating,
         [](T &t) { T::CloseByItsButton(t.View().m_pAnalogInputDlg.get()); },
         [](T &t) { EXPECT_TRUE(t.View().m_pAnalogInputDlg && t.View().m_pAnalogInputDlg->isVisible()); }},
        // No model of the family has more than four analog inputs: the project's model is given
        // eight, and the simulation opens the panel, which the command closes.
        {"AnalogInputs5To8", ID_ANALOG_SIM_PANEL, Start::Editing,
         [](T &t) {
             // The input count has to change before the simulation begins. For that reason the
             // case starts in editing mode and enters the simulation itself.
             t.Doc().m_pModel->m_nAnalogInputs = 8;
             ASSERT_TRUE(t.Frame().Commands().Execute(ID_SIMULATION));
             ASSERT_TRUE(t.View().m_pAnalogSimDlg);
         },
         [](T &t) { EXPECT_FALSE(t.View().m_pAnalogSimDlg); }},
        {"HighSpeedInputs", ID_HSINPUT_PANEL, Start::Simulating,
         [](T &t) { ASSERT_FALSE(t.View().m_pHSInputSetDlg); },
         [](T &t) { EXPECT_TRUE(t.View().m_pHSInputSetDlg && t.View().m_pHSInputSetDlg->isVisible()); }, 0},

        // ---- Controller: the connection
        {"Connect", ID_CONNECT, Start::Editing,
         [](T &t) {
             // Only the far end and the dialog's answer are prepared. The Connect() helper would
             // already run the command that this case is about.
             t.UseEmulator();
             t.Answers().Accept();
         },
         [](T &t) {
             EXPECT_TRUE(t.Pump([&t] { return t.View().m_bPortOpen != 0; }));
             EXPECT_TRUE(t.Idle());
         }},
        {"Online", ID_ONLINE, Start::Connected, {},
         [](T &t) {
             // Waits for both sides: the view's flag and the emulator running. The question about
             // reading the program first gets no prepared answer and so counts as cancelled.
             EXPECT_TRUE(t.Pump([&t] { return t.View().m_bOnline && t.Emulator().Running(); }));
             EXPECT_TRUE(t.Idle());
         }},
        {"LeaveOnlineKeepRunning", ID_ONLINE_LEAVE, Start::Online, {},
         [](T &t) {
             EXPECT_TRUE(t.Pump([&t] { return !t.View().m_bOnline; }));
             EXPECT_TRUE(t.Idle());
             // Leaving online mode ends the monitoring only, and the controller must still be
             // running afterwards.
             EXPECT_TRUE(t.Emulator().Running());
         }},
        {"ReadProgram", ID_PROGRAM_READ, Start::Connected,
         [](T &t) {
             // The controller holds the program this project wrote; the diagram is emptied.
             commtest::BuildTimerProgram(t.View());
             t.Answers().Accept();
             t.View().OnWriteProgram();
             // The write has to be finished before the diagram is emptied, or the program on its
             // way to the controller could change with it.
             ASSERT_TRUE(t.Idle());
             ASSERT_FALSE(t.Emulator().Operands().empty());
             t.View().OnEditSelectAll();
             t.View().OnEditDelete();
             t.Doc().SetModifiedFlag(false);
             ASSERT_TRUE(t.View().m_items.IsEmpty());
             // A fresh script, so that an answer left over from the write cannot reach a dialog of
             // the read.
             t.Script();
         },
         [](T &t) {
             EXPECT_TRUE(t.Idle());
             // The diagram was empty before the command, so all six items must have come back from
             // the controller.
             EXPECT_EQ(t.View().m_items.GetCount(), 6);
         }},
        {"WriteProgram", ID_PROGRAM_WRITE, Start::Connected,
         [](T &t) {
             commtest::BuildTimerProgram(t.View());
             t.Answers().Accept(); // "write the program?"
         },
         [](T &t) {
             EXPECT_TRUE(t.Idle());
             EXPECT_EQ(t.Emulator().Operands().count("Q02"), 1u);
         }},
        {"Password", ID_PASSWORD, Start::Connected, {},
         [](T &t) {
             // The window may appear only after an exchange with the controller, so it is waited
             // for. The clock case after this one expects its window at once.
             EXPECT_TRUE(t.Pump([&t] { return t.View().m_dlgSetPassword && t.View().m_dlgSetPassword->isVisible(); }));
         }},
        {"Clock", ID_SET_CLOCK, Start::Connected, {},
         [](T &t) { EXPECT_TRUE(t.View().m_dlgSetClock && t.View().m_dlgSetClock->isVisible()); }},
        {"ClockWhileSimulating", ID_SET_CLOCK, Start::Connected,
         [](T &t) {
             // The simulation is started on top of the connection, since the clock command is
             // available only with a link.
             ASSERT_TRUE(t.Frame().Commands().Execute(ID_SIMULATION));
             ASSERT_TRUE(t.View().m_bSimulate);
         },
         [](T &t) {
             EXPECT_FALSE(t.View().m_bSimulate) << "the simulation is left first";
             EXPECT_TRUE(t.View().m_dlgSetClock && t.View().m_dlgSetClock->isVisible());
         }},
        {"ControllerSetup", ID_DEVICE_SETUP, Start::Editing, {},
         [](T &t) { EXPECT_TRUE(t.Ran("CDeviceSetupDlg")); }},
        {"ControllerLanguage", ID_DEVICE_OPTION, Start::Connected, {},
         [](T &t) { EXPECT_TRUE(t.Ran("CDeviceOptionDlg")); }},

        // ---- Diagram: tools
        {"Pointer", ID_TOOL_POINTER, Start::Editing, [](T &t) { t.View().OnToolWire(); },
         [](T &t) {
             // The wire tool was taken up beforehand, so the value 0 and the disarmed state are a
             // real change.
             EXPECT_EQ(t.View().m_nTool, 0);
             EXPECT_FALSE(t.View().m_bToolArmed);
         }},
        {"Wire", ID_TOOL_WIRE, Start::Editing, {}, [](T &t) { EXPECT_EQ(t.View().m_nTool, 35); }},
        {"Text", ID_TOOL_TEXT, Start::Editing, {},
         [](T &t) {
             EXPECT_EQ(t.View().m_nTool, 1);
             EXPECT_TRUE(t.View().m_bToolArmed);
         }},
        {"Junction", ID_TOOL_SPLIT, Start::Editing,
         [](T &t) {
             t.Block(ITEM_INPUT, "I01", 100, 100);
             t.Block(ITEM_OUTPUT, "Q01", 300, 100);
             // A junction sits on a wire, so one has to exist. AddTestWire() gives a negative
             // number when it could not connect the two pins.
             ASSERT_GE(AddTestWire(t.View(), "I01", "0", "Q01", "1"), 0);
         },
         [](T &t) { EXPECT_EQ(t.View().m_nTool, 36); }},
        BlockTool("InputTool", ID_TOOL_INPUT, ITEM_INPUT),
        BlockTool("AnalogInputTool", ID_TOOL_AINPUT, ITEM_AINPUT),
        BlockTool("HighSpeedInputTool", ID_TOOL_HSINPUT, ITEM_HSINPUT, 0),
        BlockTool("OutputTool", ID_TOOL_OUTPUT, ITEM_OUTPUT),
        BlockTool("XInputTool", ID_TOOL_X, ITEM_X),
        BlockTool("YOutputTool", ID_TOOL_Y, ITEM_Y),
        BlockTool("MarkerTool", ID_TOOL_MARKER, ITEM_MARKER),
        BlockTool("NMarkerTool", ID_TOOL_NMARKER, ITEM_NMARKER),
        BlockTool("HmiTool", ID_TOOL_HMI, ITEM_HMI),
        BlockTool("PwmTool", ID_TOOL_PWM, ITEM_PWM, 15),
        BlockTool("ShiftTool", ID_TOOL_SHIFT, ITEM_SHIFT),
        BlockTool("LinkTool", ID_TOOL_LINK, ITEM_LINK, 15),
        BlockTool("HighTool", ID_TOOL_HIGH, ITEM_HIGH),
        BlockTool("LowTool", ID_TOOL_LOW, ITEM_LOW),
        BlockTool("AndTool", ID_TOOL_AND, ITEM_AND),
        BlockTool("AndEdgeTool", ID_TOOL_AND_EDGE, ITEM_AND_EDGE),
        BlockTool("NandTool", ID_TOOL_NAND, ITEM_NAND),
        BlockTool("NandEdgeTool", ID_TOOL_NAND_EDGE, ITEM_NAND_EDGE),
        BlockTool("OrTool", ID_TOOL_OR, ITEM_OR),
        BlockTool("NorTool", ID_TOOL_NOR, ITEM_NOR),
        BlockTool("XorTool", ID_TOOL_XOR, ITEM_XOR),
        BlockTool("NotTool", ID_TOOL_NOT, ITEM_NOT),
        BlockTool("TimerTool", ID_TOOL_TIMER, ITEM_TIMER),
        BlockTool("CounterTool", ID_TOOL_COUNTER, ITEM_COUNTER),
        BlockTool("RtcTool", ID_TOOL_RTC, ITEM_RTC),
        BlockTool("AnalogComparatorTool", ID_TOOL_COMPARE, ITEM_ANALOG_COMPARE),
        BlockTool("PulseTool", ID_TOOL_PULSE, ITEM_PULSE),
        BlockTool("RsTriggerTool", ID_TOOL_RS, ITEM_RS),
        BlockTool("RisingEdgeTool", ID_TOOL_D, ITEM_DIF),
        BlockTool("FallingEdgeTool", ID_TOOL_DL, ITEM_DDIF),

        // ---- Diagram: layout and the diagram-wide dialogs
        {"AutoLayout", ID_LAYOUT_AUTO, Start::Editing,
         [](T &t) {
             // The input starts at x 900 and the output at 100, the wrong way round, so the check
             // below can pass only if the layout moved them.
             t.Block(ITEM_INPUT, "I01", 900, 700);
             t.Block(ITEM_OUTPUT, "Q01", 100, 100);
             ASSERT_GE(AddTestWire(t.View(), "I01", "0", "Q01", "1"), 0);
         },
         [](T &t) {
             EXPECT_LT(t.Item(0).m_nX, t.Item(1).m_nX) << "the input laid out left of the output it drives";
         }},
        Align("AlignTop", ID_ALIGN_TOP, true, 100),
        Align("AlignBottom", ID_ALIGN_BOTTOM, true, 260),
        Align("AlignLeft", ID_ALIGN_LEFT, false, 100),
        Align("AlignRight", ID_ALIGN_RIGHT, false, 300),
        {"BlockList", ID_BLOCK_LIST_ALL, Start::Editing,
         [](T &t) {
             t.Block(ITEM_INPUT, "I01", 100, 100);
             // The mode is read while the dialog is open, because the object need not exist any
             // more when the effect is checked. Here 0 stands for all blocks; the context menu
             // case expects 1, for the selected ones.
             t.Answers().Then([&t](QDialog &d) {
                 t.m_nListMode = static_cast<CItemListDlg &>(d).m_nMode;
                 d.reject();
             });
         },
         [](T &t) { EXPECT_EQ(t.m_nListMode, 0); }},
        {"HmiEditor", ID_HMI_EDITOR, Start::Editing, {}, [](T &t) { EXPECT_TRUE(t.Ran("CHMIEditDlg")); }},
        {"CommentTable", ID_COMMENT_TABLE, Start::Editing, {},
         [](T &t) { EXPECT_TRUE(t.View().CommentTableDialog() && t.View().CommentTableDialog()->isVisible()); }},
        {"Pages", ID_PAGE_COUNT, Start::Editing, {},
         [](T &t) { EXPECT_TRUE(t.View().PageCountDialog() && t.View().PageCountDialog()->isVisible()); }},
        {"ChangeModel", ID_SELECT_MODEL, Start::Editing,
         [](T &t) {
             t.Answers().Then([&t](QDialog &d) {
                 // The flag is stored as a number: 1 if the list is filtered, 0 if not, and still
                 // -1 if the dialog never ran.
                 t.m_nListMode = static_cast<CModelSelectDlg &>(d).m_bFiltered;
                 d.reject();
             });
         },
         [](T &t) { EXPECT_EQ(t.m_nListMode, 1) << "the models that can hold the diagram"; }},

        // ---- Help
        {"UserGuide", ID_HELP_FILE, Start::NoProject, {},
         [](T &t) { EXPECT_TRUE(t.Frame().HelpWindow() && t.Frame().HelpWindow()->isVisible()); }},
        {"About", ID_APP_ABOUT, Start::NoProject, {},
         [](T &t) {
             const auto *about = t.Frame().findChild<QDialog *>(QStringLiteral("CAboutDlg"));
             ASSERT_TRUE(about && about->isVisible());
             // It names the version the build gave the program.
             const auto *version = about->findChild<QLabel *>(QString::number(IDC_ABOUT_VERSION));
             ASSERT_NE(version, nullptr);
             // The version macro is joined to the text by the compiler, so it must be defined as a
             // string literal.
             EXPECT_EQ(version->text(), QStringLiteral("Version " QUILL_PROJECT_VERSION));
             EXPECT_TRUE(version->isVisible());
         }},

        // ---- The context menus' own commands
        {"PasteHere", ID_EDIT_PASTE_HERE, Start::Editing,
         [](T &t) {
             t.SelectedBlock();
             t.View().OnEditCopy();
             // Far from the copied block at (100, 100), so a paste at the original place or with a
             // small offset would be noticed. The pasted block is appended and is therefore item
             // 1.
             t.m_menuAt = CPoint{600, 400};
         },
         [](T &t) {
             ASSERT_EQ(t.View().m_items.GetCount(), 2);
             EXPECT_EQ(t.Item(1).m_nX, 600);
             EXPECT_EQ(t.Item(1).m_nY, 400);
         },
         1, Via::PageMenu},
        {"ListSelectedBlocks", ID_BLOCK_LIST_SELECTED, Start::Editing,
         [](T &t) {
             t.SelectedBlock();
             t.Answers().Then([&t](QDialog &d) {
                 t.m_nListMode = static_cast<CItemListDlg &>(d).m_nMode;
                 d.reject();
             });
         },
         [](T &t) { EXPECT_EQ(t.m_nListMode, 1); }, 1, Via::SelectionMenu},
    };
    // Commands of the context menus that the menus and bars also carry, chosen there too.
    const auto caseOf = [&cases](int nId) {
        // Returns a copy of the first row with that id, so the push_back calls below may move the
        // vector's storage freely. The id must have a row, because the result of the search is
        // dereferenced unchecked.
        return *std::find_if(cases.begin(), cases.end(), [nId](const CommandCase &c) { return c.nId == nId; });
    };
    // The page menu opens at the default m_menuAt, (600, 400), away from the block that the
    // preparation places at (100, 100).
    cases.push_back(FromMenu(caseOf(ID_EDIT_UNDO), "UndoFromThePageMenu", Via::PageMenu));
    cases.push_back(FromMenu(caseOf(ID_EDIT_REDO), "RedoFromThePageMenu", Via::PageMenu));
    // Suitable for the selection menu only because the row's own preparation selects a block,
    // which Choose() insists on.
    cases.push_back(FromMenu(caseOf(ID_EDIT_CUT), "CutFromTheSelectionMenu", Via::SelectionMenu));
    cases.push_back(FromMenu(caseOf(ID_EDIT_COPY), "CopyFromTheSelectionMenu", Via::SelectionMenu));
    cases.push_back(FromMenu(caseOf(ID_EDIT_DELETE), "DeleteFromTheSelectionMenu", Via::SelectionMenu));
    cases.push_back(FromMenu(caseOf(ID_ALIGN_TOP), "AlignTopFromTheSelectionMenu", Via::SelectionMenu));
    cases.push_back(FromMenu(caseOf(ID_ALIGN_BOTTOM), "AlignBottomFromTheSelectionMenu", Via::SelectionMenu));
    cases.push_back(FromMenu(caseOf(ID_ALIGN_LEFT), "AlignLeftFromTheSelectionMenu", Via::SelectionMenu));
    cases.push_back(FromMenu(caseOf(ID_ALIGN_RIGHT), "AlignRightFromTheSelectionMenu", Via::SelectionMenu));
    return cases;
}

std::set<int> ContextMenuIds()
{
    std::set<int> ids;
    // The menu for an empty place and the one for a selection are taken together. The coverage
    // test asks only whether a case chooses the command from a context menu, not from which of the
    // two.
    for (const int menuId : {IDR_CONTEXT_EMPTY, IDR_CONTEXT_SELECTION}) {
        const std::optional<platform::CMenu> menu = platform::CurrentLibrary().LoadMenu(menuId);
        EXPECT_TRUE(menu) << menuId;
        if (menu)
            for (const platform::CMenuItem &item : menu->items)
                CollectMenuIds(item, ids);
    }
    return ids;
}

} // namespace

// The table reaches every command of the frame's menus and bars through its action, and every
// command of the context menus through the context menu.
TEST_F(CommandRouting, TheCommandTableChoosesEveryCommandWhereTheUserFindsIt)
{
    // The resources are read from the library of the started program, so it must run even though
    // no command is executed here.
    ASSERT_TRUE(StartShown());
    std::set<int> byAction;
    std::set<int> byMenu;
    std::set<std::string> names;
    for (const CommandCase &c : CommandCases()) {
        (c.via == Via::Action ? byAction : byMenu).insert(c.nId);
        // insert() reports false for a name already present, so the failing name is given in the
        // message.
        EXPECT_TRUE(names.insert(c.name).second) << "two cases named " << c.name;
    }
    // Only one direction is checked: a menu command without a case fails, while a case for a
    // command in no menu is allowed.
    for (const int id : FrameCommandIds())
        EXPECT_TRUE(byAction.count(id)) << "no case chooses command " << id << " from its menu entry or button";
    for (const int id : ContextMenuIds())
        EXPECT_TRUE(byMenu.count(id)) << "no case chooses command " << id << " from the context menu";
}

TEST_P(CommandTable, RunsWithItsEffect)
{
    const CommandCase &c = GetParam();
    Enter(c);
    // An ASSERT in a helper ends that helper and not the test. Without these checks the case would
    // go on with a missing view or a mode it never reached.
    if (HasFatalFailure())
        return;
    // Drops the answers used on the way into the mode. The preparation then adds its own, and a
    // dialog it did not foresee closes as Cancel.
    Script();
    if (c.ready)
        c.ready(*this);
    if (HasFatalFailure())
        return;
    Choose(c);
    if (HasFatalFailure())
        return;
    c.effect(*this);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTable, ::testing::ValuesIn(CommandCases()),
                         [](const ::testing::TestParamInfo<CommandCase> &info) { return std::string(info.param.name); });

// ---- the model dialog's picture --------------------------------------------------------------

TEST_F(CommandRouting, ModelDialogShowsTheChosenModelsController)
{
    ASSERT_TRUE(StartShown());
    CModelSelectDlg dlg;
    std::vector<int> shown;
    std::vector<QImage> pictures;
    Script().Then([&](QDialog &d) {
        auto &model = static_cast<CModelSelectDlg &>(d);
        // Position 1 comes twice, with another model between, so the last picture shows whether
        // going back restores the first one.
        for (const int pos : {0, 1, 8, 1}) {
            model.ModelCombo()->setCurrentIndex(pos);
            shown.push_back(model.ModelPictureId());
            // Copied as an image at once, since the label's pixmap is replaced at the next
            // selection.
            pictures.push_back(model.Picture()->pixmap().toImage());
        }
        d.reject();
    });
    dlg.DoModal();
    // Fails here if the dialog never ran the script. The loop would otherwise have nothing to
    // check, and the comparisons below would read past the end.
    ASSERT_EQ(shown.size(), 4u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Must list the same positions in the same order as the script above.
        const int pos = std::vector<int>{0, 1, 8, 1}[i];
        EXPECT_EQ(shown[i], panel::ControllerPictureId(ModelFlagsOf(pos), false)) << pos;
    }
    // A high-speed, a small and a large unit look different; the same model looks the same.
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_EQ(pictures[1], pictures[3]);
    // The picture keeps the frame the screen's resolution gives it.
    const QSize frame = app::LoadBitmap(dlg.PictureId()).size();
    // Checked on the third picture, list position 8, which is the large unit.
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
    // The block goes straight into the item list and not through the editor, so the modified flag
    // is set by hand on the next line.
    changed->GetFirstView()->m_items.Add(std::move(input));
    changed->SetModifiedFlag(true);
    CQuillPCDoc *saved = NewProject(1);
    ASSERT_TRUE(saved);
    saved->SetModifiedFlag(false);
    ASSERT_NE(changed, saved);
    // The unchanged project is the one in front when the user quits.
    saved->GetFrame()->ActivateFrame();
    // Makes sure that the unchanged project really is in front. Otherwise the changed one coming
    // forward would prove nothing.
    ASSERT_EQ(g_pDocTemplate->ActiveFrame(), saved->GetFrame());

    QString asked;
    QWidget *front = nullptr;
    Script().Then([&](QDialog &box) {
        // If a different kind of dialog appears, `asked` stays empty and both text checks below
        // fail.
        if (const auto *window = qobject_cast<CMessageBoxWindow *>(&box))
            asked = window->Text();
        // Taken while the question is on screen, because that is the moment when the user must see
        // which project is meant.
        front = Frame().MdiArea()->activeSubWindow();
        box.reject();
    });
    // Cancelling the question must cancel the whole exit: OnClose() reports false and, as checked
    // below, both projects are still open.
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
    // The question shows the path with the separators of the platform, while Qt keeps it with
    // forward slashes, so it is converted before comparing.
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
        // The braces end the prepared answer right after the save, so it cannot serve any later
        // file dialog.
        app::ScopedFileDialogAnswers answers({path});
        ASSERT_TRUE(first->OnFileSaveAs());
    }
    // The pane shows the name without its folder, although the project was saved under a full
    // path.
    EXPECT_EQ(Frame().PaneText(0), "pump.kfb");
    CQuillPCDoc *second = NewProject(1);
    ASSERT_TRUE(second);
    // Activation writes the pane again: the same form as after saving.
    first->GetFrame()->ActivateFrame();
    EXPECT_EQ(Frame().PaneText(0), "pump.kfb");
    second->GetFrame()->ActivateFrame();
    EXPECT_EQ(Frame().PaneText(0), "") << "a project never saved has no file name";
    first->GetFrame()->ActivateFrame();
    // Going back from the unnamed project must fill the pane again, not leave it empty.
    EXPECT_EQ(Frame().PaneText(0), "pump.kfb");

    // The page pane: the first text and the one a click on page 2 writes have the same form.
    EXPECT_EQ(Frame().PaneText(5).trimmed(), "Page: 1");
    // The caller passes only the number and the pane adds its own "Page: " in front, so "2" is
    // shown as "Page: 2".
    Frame().SetStatusText(5, "2");
    EXPECT_EQ(Frame().PaneText(5), "Page: 2");
}
