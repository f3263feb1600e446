/*
 * Drives the application's projects from creation through saving, reopening and closing, and
 * checks the outcome in the open document list, the view's timers and the files on disk.
 * DocumentTest starts the application for each test; NewProject creates a project through the
 * model dialog, and DrawSomething fills it with known content. Answers to dialogs have to be
 * queued with Script(), and file names with ScopedFileDialogAnswers, before the call that opens
 * the dialog. The tests based directly on AppTest start and end the application themselves,
 * because startup is what they examine.
 */
#include "AppFixture.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/ModelSelectDlg.h"
#include "app/ProjectInfoFile.h"
#include "app/QuillPCDoc.h"
#include "app/SafeWrite.h"
#include "model/Blocks.h"
#include "model/ItemFactory.h"
#include "platform/InstallDir.h"
#include "res/resource.h"
#include "support/EditProject.h"
#include "view/QuillPCView.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden files are included so that a leftover with a dot name shows up as well. QDir sorts by
// name by default, which lets two listings be compared directly.
QStringList FolderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

class DocumentTest : public AppTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because Start() builds on it. A fatal assertion in SetUp
        // makes GoogleTest skip the test body, so no test runs without a started application.
        AppTest::SetUp();
        ASSERT_TRUE(Start());
    }

    // A new project through the model dialog, choosing list position nPos.
    CQuillPCDoc *NewProject(int nPos = 0)
    {
        // Queued before OnFileNewModel, which shows the dialog and returns only after it is
        // answered. The cast relies on the model dialog being the first one to appear.
        Script()
            .Then([nPos](QDialog &d) { static_cast<CModelSelectDlg &>(d).ModelCombo()->setCurrentIndex(nPos); })
            .Accept();
        m_app->OnFileNewModel();
        // The last document in the list is taken as the new one. Null comes back only when the
        // list is empty.
        const auto docs = g_pDocTemplate->GetDocuments();
        return docs.empty() ? nullptr : docs.back();
    }

    // A small diagram of the project's model: input I01 wired to output Q01, a timer.
    static void DrawSomething(CQuillPCDoc &doc)
    {
        // Everything is added straight to the view's collections, without the editor's commands,
        // so names, pin numbers and wire ends have to be kept consistent by hand.
        CQuillPCView &view = *doc.GetFirstView();
        auto input = NewBlockOfType(ITEM_INPUT);
        input->m_strName = "I01";
        input->m_nX = 100;
        input->m_nY = 100;
        view.m_items.Add(std::move(input));
        auto output = NewBlockOfType(ITEM_OUTPUT);
        output->m_strName = "Q01";
        output->m_nX = 400;
        output->m_nY = 100;
        view.m_items.Add(std::move(output));
        auto timer = NewBlockOfType(ITEM_TIMER);
        timer->m_strName = "B001";
        timer->m_strComment = "delay";
        // The reference form of dynamic_cast throws if the factory returned another type, so a
        // wrong block fails here at once. The fields must be set before the move below gives the
        // block away.
        dynamic_cast<CTimer &>(*timer).m_nNumber = 1;
        dynamic_cast<CTimer &>(*timer).m_fPreset1 = 2.5f;
        view.m_items.Add(std::move(timer));
        // The two pins and the wire describe one connection and must agree: pin 1 belongs to I01,
        // pin 2 belongs to Q01 and names I01 as its peer, and the wire runs from pin 1 to pin 2.
        CPinInfo out;
        out.m_nId = 1;
        out.m_nDirection = 1;
        out.m_strOwner = "I01";
        out.m_strPin = "0";
        out.m_nLinkCount = 1;
        view.m_pins.Add(out);
        CPinInfo in;
        in.m_nId = 2;
        in.m_strOwner = "Q01";
        in.m_strPin = "1";
        in.m_strPeer = "I01";
        in.m_nPeerIndex = 1;
        view.m_pins.Add(in);
        CWire wire;
        wire.m_strFrom = "I01";
        wire.m_nFromPin = 1;
        wire.m_strTo = "Q01";
        wire.m_nToPin = 2;
        wire.m_points = {CPoint{200, 130}, CPoint{200, 130}};
        view.m_wires.Add(wire);
        CTextBox box;
        box.m_strText = "note";
        view.m_texts.Add(box);
        // Page count, password and station number are read back by the round-trip test after
        // reopening, so a change here must be made there too.
        view.m_nPages = 2;
        view.m_nPassword = 4321;
        doc.m_nStationNo = 12;
        // Set by hand because the direct writes above are no editing commands. The close tests
        // rely on it: an unmodified project closes without a question.
        doc.SetModifiedFlag();
    }
};

} // namespace

TEST_F(DocumentTest, NewProjectTakesTheChosenModel)
{
    CQuillPCDoc *doc = NewProject(3);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->m_nModel, 3);
    EXPECT_EQ(doc->m_nModelFlags, 4);
    ASSERT_TRUE(doc->m_pModel);
    // Compared with entry 3 of the document's own model list instead of a fixed name, so the check
    // still holds if the list's texts change.
    EXPECT_EQ(doc->m_pModel->m_strName, doc->m_pModels[3].m_strName);
    EXPECT_EQ(doc->m_pModel->m_nIndex, 3);
    // The operand table has to be sized by the chosen model: one operand in the input group for
    // each input the model has.
    EXPECT_EQ(doc->m_pOperandTable->Group(KIND_I).GetCount(), doc->m_pModels[3].m_nInputs);
    EXPECT_EQ(doc->m_bUntitled, 1);
    EXPECT_EQ(doc->GetTitle(), "Project1");
    EXPECT_EQ(g_pDocTemplate->ActiveView(), doc->GetFirstView());
    EXPECT_EQ(doc->GetFirstView()->GetDocument(), doc);
    // The model pane names the model.
    EXPECT_TRUE(m_app->MainFrame()->PaneText(4).endsWith(QString::fromStdString(doc->m_pModel->m_strName)));
}

TEST_F(DocumentTest, CancelledModelDialogCreatesNoProject)
{
    Script().Reject();
    m_app->OnFileNewModel();
    EXPECT_EQ(g_pDocTemplate->GetCount(), 0);
}

TEST_F(DocumentTest, NewProjectWhileAnotherIsOnlineRestartsAllItsTimers)
{
    CQuillPCDoc *first = NewProject();
    ASSERT_TRUE(first);
    CQuillPCView *view = first->GetFirstView();
    view->m_bOnline = 1;
    // Accepting and cancelling the dialog must both bring the timers back, so the same checks run
    // once for each.
    for (bool bAccept : {true, false}) {
        // The accepted pass leaves a second project open, so the online one is activated again
        // before the next pass.
        first->GetFrame()->ActivateFrame();
        view->SetTimer(6, 400);
        view->SetTimer(100, 800);
        view->SetTimer(101, 4000);
        bool bStoppedDuringDialog = false;
        auto &script = Script().Then([&](QDialog &) {
            // The stopped state can only be seen from inside the dialog, since the timers are
            // expected to run again by the time OnFileNewModel returns.
            bStoppedDuringDialog = !view->IsTimerSet(6) && !view->IsTimerSet(100) && !view->IsTimerSet(101);
        });
        if (bAccept)
            script.Accept();
        else
            script.Reject();
        m_app->OnFileNewModel();
        EXPECT_TRUE(bStoppedDuringDialog);
        EXPECT_EQ(view->TimerPeriod(6), 400) << bAccept;
        EXPECT_EQ(view->TimerPeriod(100), 800) << bAccept;
        // Timer 101 was set to 4000 but comes back at 2000: the restart uses its own fixed period
        // and does not restore the earlier one. Timers 6 and 100 cannot show this, as their
        // periods are the same before and after.
        EXPECT_EQ(view->TimerPeriod(101), 2000) << bAccept;
    }
    // Closing an online project asks a question, so the flag is cleared before the fixture tears
    // the application down.
    view->m_bOnline = 0;
}

TEST_F(DocumentTest, SaveAsksForANameOnceThenSavesInPlace)
{
    CQuillPCDoc *doc = NewProject();
    ASSERT_TRUE(doc);
    DrawSomething(*doc);
    const QString path = TempPath("first project.kfb");
    {
        app::ScopedFileDialogAnswers answers({path});
        EXPECT_TRUE(doc->OnFileSave());
        EXPECT_EQ(answers.Asked(), 1);
        ASSERT_EQ(answers.Requests().size(), 1u);
        EXPECT_EQ(answers.Requests()[0].initialName, "Project1");
    }
    EXPECT_EQ(doc->m_bUntitled, 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(m_app->MainFrame()->PaneText(0), "first project.kfb");
    EXPECT_EQ(ReadAll(path), doc->Serialize());
    EXPECT_EQ(platform::CSettings().RecentFiles().value(0), path);

    // Changes the content, so the comparison below would fail if the second save wrote nothing and
    // left the first save's bytes in place.
    doc->GetFirstView()->m_nPassword = 1;
    doc->SetModifiedFlag();
    // An empty answer list, with Asked() still 0 afterwards, shows that a named project is saved
    // to its known path without a file dialog.
    app::ScopedFileDialogAnswers none({});
    EXPECT_TRUE(doc->OnFileSave());
    EXPECT_EQ(none.Asked(), 0);
    EXPECT_EQ(ReadAll(path), doc->Serialize());
}

TEST_F(DocumentTest, ProjectSurvivesSaveCloseAndOpen)
{
    CQuillPCDoc *doc = NewProject(2);
    ASSERT_TRUE(doc);
    DrawSomething(*doc);
    const QString path = TempPath("round trip.kfb");
    app::ScopedFileDialogAnswers answers({path});
    ASSERT_TRUE(doc->OnFileSaveAs());
    // Read before closing, because the document must not be used after OnFileClose.
    const QByteArray saved = ReadAll(path);
    doc->OnFileClose();
    EXPECT_EQ(g_pDocTemplate->GetCount(), 0);

    CQuillPCDoc *opened = m_app->OpenProject(path);
    ASSERT_TRUE(opened);
    // Comparing the whole serialized form also covers fields that have no check of their own
    // below.
    EXPECT_EQ(opened->Serialize(), saved);
    EXPECT_EQ(opened->m_nModel, 2);
    EXPECT_EQ(opened->m_nStationNo, 12);
    EXPECT_EQ(opened->m_bUntitled, 0);
    EXPECT_FALSE(opened->IsModified());
    EXPECT_EQ(opened->GetTitle(), "round trip.kfb");
    const CQuillPCView &view = *opened->GetFirstView();
    EXPECT_EQ(view.m_nPages, 2);
    EXPECT_EQ(view.m_nPassword, 4321);
    // Fatal on a mismatch, because the next line reads index 2. That is the timer, added third in
    // DrawSomething, so the order of the blocks has to survive as well.
    ASSERT_EQ(view.m_items.GetCount(), 3);
    EXPECT_EQ(view.m_items.GetAt(2)->m_strComment, "delay");
    // DrawSomething only gives the timer block number 1; the reopened project's operand table must
    // show that number as used.
    EXPECT_TRUE(opened->m_pOperandTable->m_timers.IsUsed(1));
    EXPECT_EQ(m_app->MainFrame()->PaneText(0), "round trip.kfb");
}

// The title block texts and print options outlive the session beside the project, while the
// project file keeps exactly the bytes it has without them.
TEST_F(DocumentTest, ProjectInformationIsKeptBesideTheProjectFile)
{
    CQuillPCDoc *doc = NewProject(2);
    ASSERT_TRUE(doc);
    DrawSomething(*doc);
    const QString path = TempPath("with info.kfb");
    const QString infoPath = app::ProjectInfoPath(path);
    {
        app::ScopedFileDialogAnswers answers({path});
        ASSERT_TRUE(doc->OnFileSaveAs());
    }
    // The reference for the later comparison: the project file as written while the information is
    // still at its defaults.
    const QByteArray plain = ReadAll(path);
    EXPECT_FALSE(QFileInfo::exists(infoPath)) << "no file for information left at its defaults";

    CQuillPCView &view = *doc->GetFirstView();
    // The bytes D6 D0 are not valid UTF-8, so any conversion on the way to disk and back would
    // alter them. The empty texts between filled ones show that each text keeps its position.
    const std::array<std::string, 6> texts = {"Pump station", "\xD6\xD0 GBK bytes kept as stored", "", "", "", "Rev 3"};
    view.m_strProjectInfo = texts;
    view.m_bPrintHmi = 0;
    // No modified flag is set after the direct changes above, so OnFileSave must write the
    // information even for a project that does not count as modified.
    ASSERT_TRUE(doc->OnFileSave());
    EXPECT_EQ(ReadAll(path), plain);
    EXPECT_TRUE(QFileInfo::exists(infoPath));
    doc->OnFileClose();

    CQuillPCDoc *opened = m_app->OpenProject(path);
    ASSERT_TRUE(opened);
    const CQuillPCView &reopened = *opened->GetFirstView();
    EXPECT_EQ(reopened.m_strProjectInfo, texts);
    EXPECT_EQ(reopened.m_bPrintDiagram, 1);
    EXPECT_EQ(reopened.m_bPrintHmi, 0);
    EXPECT_FALSE(opened->IsModified());

    // Back to the defaults: the side file goes.
    opened->GetFirstView()->m_strProjectInfo = {};
    // With empty texts and this flag back at 1, nothing differs from the defaults any more, which
    // is the condition for having no side file.
    opened->GetFirstView()->m_bPrintHmi = 1;
    ASSERT_TRUE(opened->OnFileSave());
    EXPECT_FALSE(QFileInfo::exists(infoPath));
}

TEST_F(DocumentTest, InformationNotStoredBesideASavedProjectIsNotLostOnClose)
{
    CQuillPCDoc *doc = NewProject();
    ASSERT_TRUE(doc);
    DrawSomething(*doc);
    doc->GetFirstView()->m_strProjectInfo[0] = "Pump station";
    const QString path = TempPath("info blocked.kfb");
    const QString infoPath = app::ProjectInfoPath(path);
    // A folder where the information file goes: the project saves, its information cannot.
    ASSERT_TRUE(QDir().mkpath(infoPath));
    {
        app::ScopedFileDialogAnswers answers({path});
        QString shown;
        Script().Then([&](QDialog &d) { shown = static_cast<CMessageBoxWindow &>(d).Text(); }).Click("2");
        // The result is true because the project file itself was written. The modified flag
        // checked below stays set, and that is what makes closing ask again.
        EXPECT_TRUE(doc->OnFileSaveAs());
        EXPECT_TRUE(shown.contains(QFileInfo(infoPath).fileName())) << shown.toStdString();
    }
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_TRUE(doc->IsModified());

    // Close: the question comes, and its save meets the same refusal: the project stays open.
    Script().Click("1").Click("2");
    // Preset to false so that the check below proves the call set it. The two queued clicks choose
    // to save and then dismiss the message about the failed side file.
    bool bCancelled = false;
    EXPECT_FALSE(doc->CloseForCloseAll(bCancelled));
    EXPECT_TRUE(bCancelled);
    ASSERT_EQ(g_pDocTemplate->GetCount(), 1);
    EXPECT_EQ(doc->GetFirstView()->m_strProjectInfo[0], "Pump station");

    // Once the information can be stored, the close question's save lets the project close.
    ASSERT_TRUE(QDir(infoPath).removeRecursively());
    Script().Click("1");
    bCancelled = false;
    EXPECT_TRUE(doc->CloseForCloseAll(bCancelled));
    EXPECT_EQ(g_pDocTemplate->GetCount(), 0);
    // Takes the project's path, not that of the side file, and reads the information without
    // opening the project.
    EXPECT_EQ(app::LoadProjectInfo(path).texts[0], "Pump station");
}

TEST(ProjectInfoFile, RoundTripsAndRefusesWhatNoWriterProduced)
{
    app::CProjectInfo info;
    // The text of 300 characters is longer than a one-byte length could express (255), and A4 A4
    // is not valid UTF-8, so both long and raw texts are covered.
    info.texts = {"a", "", std::string(300, 'x'), "\xA4\xA4", "", "z"};
    info.bPrintParamList = 0;
    const QByteArray data = app::WriteProjectInfo(info);
    EXPECT_EQ(app::ReadProjectInfo(data), info);

    EXPECT_FALSE(app::ReadProjectInfo(QByteArray()));
    // Swaps the first eight bytes for another eight-character tag and keeps the rest, so the
    // length stays the same and only the header can cause the refusal.
    EXPECT_FALSE(app::ReadProjectInfo(QByteArray("QPCINFO2") + data.mid(8)));
    // One byte too many is refused too: the reader must end exactly where the data ends.
    EXPECT_FALSE(app::ReadProjectInfo(data + '\0'));
    QByteArray badFlag = data;
    // The last byte holds a flag, and 2 is neither 0 nor 1. The reader has to reject it instead of
    // taking any nonzero value as true.
    badFlag[badFlag.size() - 1] = 2;
    EXPECT_FALSE(app::ReadProjectInfo(badFlag));
    // Tries each shorter length from 0 to size - 1, so a file cut at any point yields nothing
    // rather than partly filled information.
    for (qsizetype cut = 0; cut < data.size(); ++cut)
        EXPECT_FALSE(app::ReadProjectInfo(data.left(cut))) << cut;

    // The extension is replaced whatever its letter case, and added when there is none, so the
    // three names lead to the same side file.
    EXPECT_EQ(app::ProjectInfoPath("/p/Pump.kfb"), "/p/Pump.kfi");
    EXPECT_EQ(app::ProjectInfoPath("/p/Pump.KFB"), "/p/Pump.kfi");
    EXPECT_EQ(app::ProjectInfoPath("/p/Pump"), "/p/Pump.kfi");
}

TEST_F(DocumentTest, OpeningTheSameFileAgainBringsTheProjectToTheTop)
{
    CQuillPCDoc *doc = NewProject();
    DrawSomething(*doc);
    const QString path = TempPath("same.kfb");
    app::ScopedFileDialogAnswers answers({path});
    ASSERT_TRUE(doc->OnFileSaveAs());
    // The second project becomes the active one, so the check on the active view shows that
    // reopening really switches back.
    NewProject();
    ASSERT_EQ(g_pDocTemplate->GetCount(), 2);
    EXPECT_EQ(m_app->OpenProject(path), doc);
    EXPECT_EQ(g_pDocTemplate->ActiveView(), doc->GetFirstView());
    // Another spelling of the same file, and a link to it.
    EXPECT_EQ(m_app->OpenProject(TempPath("../with spaces/same.kfb")), doc);
    // The link has a different name as well as a different path, so the match must be made on the
    // file itself and not on the text of its path.
    ASSERT_TRUE(QFile::link(path, TempPath("link.kfb")));
    EXPECT_EQ(m_app->OpenProject(TempPath("link.kfb")), doc);
    EXPECT_EQ(g_pDocTemplate->GetCount(), 2);
}

TEST_F(DocumentTest, OnlyKfbFilesAreOpenedInAnyLetterCase)
{
    CQuillPCDoc *doc = NewProject();
    DrawSomething(*doc);
    const QString lower = TempPath("lower.kfb");
    app::ScopedFileDialogAnswers answers({lower});
    ASSERT_TRUE(doc->OnFileSaveAs());
    doc->OnFileClose();
    const QString upper = TempPath("UPPER.KFB");
    ASSERT_TRUE(QFile::copy(lower, upper));
    const QString other = TempPath("project.txt");
    // The copy holds the same valid bytes as the project, so only its name can be the reason it is
    // refused.
    ASSERT_TRUE(QFile::copy(lower, other));

    Script().Click("2");
    EXPECT_FALSE(m_app->OpenProject(other));
    // Script() begins a new record, so the model dialog answered in NewProject is not counted and
    // the refusal's message is the only entry.
    EXPECT_EQ(m_script->Dialogs().size(), 1);
    EXPECT_EQ(g_pDocTemplate->GetCount(), 0);
    EXPECT_TRUE(m_app->OpenProject(lower));
    EXPECT_TRUE(m_app->OpenProject(upper));
    EXPECT_EQ(g_pDocTemplate->GetCount(), 2);
}

TEST_F(DocumentTest, OpeningADiagramWithAFeedbackLoopNamesABlockOnIt)
{
    CQuillPCDoc *doc = NewProject();
    ASSERT_TRUE(doc);
    CQuillPCView &view = *doc->GetFirstView();
    // A single block whose output 0 feeds its own input 2 is the shortest possible loop, which
    // leaves only one name the message can give.
    AddTestBlock(view, ITEM_OR, "B001", 300, 200);
    // Forced past the editor's loop check, as another program might have written it.
    ASSERT_GE(AddTestWire(view, "B001", "0", "B001", "2"), 0);
    const QString path = TempPath("loop.kfb");
    app::ScopedFileDialogAnswers answers({path});
    ASSERT_TRUE(doc->OnFileSaveAs());
    doc->OnFileClose();

    QString shown;
    Script().Then([&](QDialog &d) { shown = static_cast<CMessageBoxWindow &>(d).Text(); }).Click("2");
    CQuillPCDoc *opened = m_app->OpenProject(path);
    ASSERT_TRUE(opened) << "the project opens; the loop is only reported";
    EXPECT_EQ(shown, app::LoadString(IDS_LOAD_FEEDBACK_LOOP).arg("B001"));
    EXPECT_FALSE(opened->IsModified());
}

TEST_F(DocumentTest, DamagedFileOpensNothingAndSaysWhy)
{
    CQuillPCDoc *doc = NewProject();
    DrawSomething(*doc);
    const QByteArray good = doc->Serialize();
    // Clears the flag set by DrawSomething, so the close below asks no question and needs no
    // queued answer.
    doc->SetModifiedFlag(false);
    doc->OnFileClose();
    // The cuts range from an empty file to one that lacks only its last byte, so the reader must
    // notice a missing end as well as a missing start.
    for (int cut : {0, 10, 1395, static_cast<int>(good.size()) - 1}) {
        const QString path = WriteProject(QStringLiteral("cut %1.kfb").arg(cut), good.left(cut));
        QString shown;
        Script().Then([&](QDialog &d) { shown = static_cast<CMessageBoxWindow &>(d).Text(); }).Click("2");
        EXPECT_FALSE(m_app->OpenProject(path)) << cut;
        // Each file is named after its cut, as in "cut 10.kfb", so finding "cut" shows that the
        // message names the file.
        EXPECT_TRUE(shown.contains("cut")) << shown.toStdString();
        EXPECT_EQ(g_pDocTemplate->GetCount(), 0);
    }
    Script().Click("2");
    EXPECT_FALSE(m_app->OpenProject(TempPath("missing.kfb")));
    EXPECT_EQ(g_pDocTemplate->GetCount(), 0);
}

TEST_F(DocumentTest, CloseQuestionPaths)
{
    struct Case
    {
        const char *what;
        std::function<void(platform::ScopedDialogScript &)> answer;
        // Answers for the file dialog in order; nullopt stands for a cancelled dialog. Names are
        // relative here and are turned into temporary paths in the loop.
        std::deque<std::optional<QString>> fileAnswers;
        bool bClosed;
        bool bFileWritten;
    };
    // Button 1 saves, 1323 discards and 2 cancels. Escape has to act like cancel, so their
    // expected results are the same.
    const std::vector<Case> cases{
        {"save, then a name", [](auto &s) { s.Click("1"); }, {QString("closed.kfb")}, true, true},
        {"save, then the file dialog cancelled", [](auto &s) { s.Click("1"); }, {std::nullopt}, false, false},
        {"discard", [](auto &s) { s.Click("1323"); }, {}, true, false},
        {"cancel", [](auto &s) { s.Click("2"); }, {}, false, false},
        {"escape", [](auto &s) { s.Reject(); }, {}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CQuillPCDoc *doc = NewProject();
        ASSERT_TRUE(doc);
        DrawSomething(*doc);
        // Copied because the cases are const and the names still have to be replaced by full
        // paths.
        auto answers = c.fileAnswers;
        for (auto &a : answers)
            if (a)
                a = TempPath(*a);
        // The first case writes this file. Left in place, it would make the later cases, which
        // expect no file, fail.
        QFile::remove(TempPath("closed.kfb"));
        app::ScopedFileDialogAnswers files(answers);
        // Queued only now because NewProject above uses a script of its own for the model dialog.
        c.answer(Script());
        bool bCancelled = false;
        const bool bClosed = doc->CloseForCloseAll(bCancelled);
        EXPECT_EQ(bClosed, c.bClosed);
        EXPECT_EQ(bCancelled, !c.bClosed);
        EXPECT_EQ(g_pDocTemplate->GetCount(), c.bClosed ? 0 : 1);
        EXPECT_EQ(QFileInfo::exists(TempPath("closed.kfb")), c.bFileWritten);
        // The document is touched again only when the close was refused. Closing what remains lets
        // the next case start with no projects, as the count of 0 or 1 above requires.
        if (!bClosed) {
            EXPECT_TRUE(doc->IsModified());
            g_pDocTemplate->CloseAllDocuments();
        }
    }
}

TEST_F(DocumentTest, UnmodifiedProjectClosesWithoutAQuestion)
{
    CQuillPCDoc *doc = NewProject();
    ASSERT_TRUE(doc);
    // Begins an empty record with no answers, so the model dialog from NewProject is not among the
    // dialogs checked below.
    Script();
    doc->OnFileClose();
    EXPECT_EQ(g_pDocTemplate->GetCount(), 0);
    EXPECT_TRUE(m_script->Dialogs().isEmpty());
}

TEST_F(DocumentTest, ClosingASimulatingProjectAsksFirst)
{
    CQuillPCDoc *doc = NewProject();
    CQuillPCView *view = doc->GetFirstView();
    view->OnSimulation();
    ASSERT_TRUE(view->m_bSimulate);
    EXPECT_FALSE(doc->OnUpdateFileSave()) << "no saving while simulating";

    bool bTimersStopped = false;
    // The lambda runs while the question is on screen, the only moment at which both simulation
    // timers are expected to be stopped.
    Script().Then([&](QDialog &) { bTimersStopped = !view->IsTimerSet(1) && !view->IsTimerSet(2); }).Click("2");
    EXPECT_FALSE(doc->GetFrame()->OnClose());
    EXPECT_TRUE(bTimersStopped);
    EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
    EXPECT_TRUE(view->m_bSimulate);
    EXPECT_EQ(view->TimerPeriod(1), 400);
    EXPECT_EQ(view->TimerPeriod(2), 400);

    // One answer is enough: the project is unmodified, so no save question follows the one about
    // the simulation.
    Script().Click("1");
    EXPECT_TRUE(doc->GetFrame()->OnClose());
    EXPECT_EQ(g_pDocTemplate->GetCount(), 0);
}

TEST_F(DocumentTest, ClosingAnOnlineProjectRefusedKeepsItPolling)
{
    CQuillPCDoc *doc = NewProject();
    CQuillPCView *view = doc->GetFirstView();
    // Setting the flag is enough for the close to ask, so the test needs no connection to a
    // device.
    view->m_bOnline = 1;
    view->SetTimer(6, 400);
    EXPECT_FALSE(doc->OnUpdateFileSave());
    Script().Click("2");
    EXPECT_FALSE(doc->OnCloseDocument());
    EXPECT_EQ(view->TimerPeriod(6), 400);
    EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
    Script().Click("1");
    EXPECT_TRUE(doc->OnCloseDocument());
    EXPECT_EQ(g_pDocTemplate->GetCount(), 0);
}

TEST_F(DocumentTest, MainFrameCloseAsksEveryProjectAndStopsAtACancel)
{
    CQuillPCDoc *simulating = NewProject();
    simulating->GetFirstView()->OnSimulation();
    CQuillPCDoc *modified = NewProject();
    DrawSomething(*modified);
    // Stop the simulation, then cancel the save question of the second project.
    Script().Click("1").Click("2");
    // The questions come in the order the projects were created. The first click ends the
    // simulation and the second cancels the save question, so neither project is closed.
    EXPECT_FALSE(m_app->MainFrame()->OnClose());
    EXPECT_EQ(g_pDocTemplate->GetCount(), 2);
    EXPECT_FALSE(simulating->GetFirstView()->m_bSimulate) << "what was done before the cancel stays done";
    // Discard the changes: everything closes.
    Script().Click("1323");
    // A single answer suffices this time, because the simulation is already stopped and only the
    // second project is modified.
    EXPECT_TRUE(m_app->MainFrame()->OnClose());
    EXPECT_EQ(g_pDocTemplate->GetCount(), 0);
}

TEST_F(DocumentTest, CloseAllKeepsTheProjectWhoseQuestionWasCancelled)
{
    CQuillPCDoc *a = NewProject();
    DrawSomething(*a);
    NewProject();
    CQuillPCDoc *c = NewProject();
    DrawSomething(*c);
    // Two answers serve three projects, since the unmodified middle one asks nothing. The cancel
    // keeps only the first project, while the others still close, unlike a cancel when the main
    // window closes.
    Script().Click("2").Click("1323");
    m_app->OnFileCloseAll();
    ASSERT_EQ(g_pDocTemplate->GetCount(), 1);
    EXPECT_EQ(g_pDocTemplate->GetDocuments().front(), a);
}

TEST_F(DocumentTest, FailedSaveKeepsTheOriginalAndTheModifiedFlag)
{
    CQuillPCDoc *doc = NewProject();
    DrawSomething(*doc);
    const QString path = TempPath("keep.kfb");
    {
        app::ScopedFileDialogAnswers answers({path});
        ASSERT_TRUE(doc->OnFileSaveAs());
    }
    const QByteArray original = ReadAll(path);
    // Listed after the good save, so that a temporary file left by a failing one would show up as
    // a difference.
    const QStringList entries = FolderEntries(TempPath(""));

    doc->GetFirstView()->m_nPassword = 999;
    doc->SetModifiedFlag();
    // Writing fails before the first byte, after 100 bytes and one byte before the original's
    // length, so both early and late failures must leave the old file whole.
    for (qint64 after : {qint64(0), qint64(100), qint64(original.size() - 1)}) {
        app::ScopedWriteFault fault(after);
        QString shown;
        Script().Then([&](QDialog &d) { shown = static_cast<CMessageBoxWindow &>(d).Text(); }).Click("2");
        EXPECT_FALSE(doc->OnFileSave());
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(ReadAll(path), original) << after;
        EXPECT_EQ(FolderEntries(TempPath("")), entries) << "no temporary file left behind";
        EXPECT_TRUE(doc->IsModified());
    }
    // A failed Save As keeps the document's own name.
    {
        app::ScopedWriteFault fault(10);
        app::ScopedFileDialogAnswers answers({TempPath("other.kfb")});
        Script().Click("2");
        EXPECT_FALSE(doc->OnFileSaveAs());
        EXPECT_EQ(doc->GetPathName(), path);
        EXPECT_FALSE(QFileInfo::exists(TempPath("other.kfb")));
    }
    // A folder cannot be written over.
    {
        ASSERT_TRUE(QDir().mkpath(TempPath("folder.kfb")));
        app::ScopedFileDialogAnswers answers({TempPath("folder.kfb")});
        Script().Click("2");
        EXPECT_FALSE(doc->OnFileSaveAs());
        EXPECT_TRUE(doc->IsModified());
    }
    // The close question's save fails: the project stays open.
    {
        app::ScopedWriteFault fault(10);
        // The first click chooses to save, and the second dismisses the message about the failed
        // write.
        Script().Click("1").Click("2");
        bool bCancelled = false;
        EXPECT_FALSE(doc->CloseForCloseAll(bCancelled));
        EXPECT_TRUE(bCancelled);
        EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
    }
    // The faults ended with their blocks, so the same save now succeeds and the file finally holds
    // the changed password.
    EXPECT_TRUE(doc->OnFileSave());
    EXPECT_NE(ReadAll(path), original);
}

TEST_F(DocumentTest, ChangeOfModelKeepsTheUsageOfOperandsByName)
{
    CQuillPCDoc *doc = NewProject(0);
    ASSERT_TRUE(doc);
    COperandGroup &inputs = doc->m_pOperandTable->Group(KIND_I);
    for (int k = 0; k < inputs.GetCount(); ++k)
        inputs.SetUsed(k, true);
    // Number 16 lies outside the four timers of the smaller model, so this mark has nowhere to go
    // after the change.
    doc->m_pOperandTable->m_timers.SetUsed(16, true);
    CModelInfo smaller = doc->m_pModels[0];
    smaller.m_nInputs = 6;
    smaller.m_nTimers = 4;
    // The old record is handed back to the caller and must stay alive until ChangeModelKeepUsage
    // below has read it.
    std::unique_ptr<CModelInfo> previous = doc->ReplaceModelRecord(std::make_unique<CModelInfo>(smaller));
    EXPECT_EQ(previous->m_strName, doc->m_pModels[0].m_strName);
    doc->ChangeModelKeepUsage(*previous);
    // Fetched again after the change instead of reusing the earlier reference, which may belong to
    // the old table.
    const COperandGroup &after = doc->m_pOperandTable->Group(KIND_I);
    ASSERT_EQ(after.GetCount(), 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(after.IsUsed(k));
    EXPECT_EQ(after.m_nFree, 0);
    // All four timers are free: the mark on timer 16 was dropped and not moved to another number.
    EXPECT_EQ(doc->m_pOperandTable->m_timers.m_nFree, 4);
}

TEST_F(AppTest, CommandLineProjectOpensAndADamagedOneLeavesTheProgramRunning)
{
    ASSERT_TRUE(Start());
    CQuillPCDoc *doc = nullptr;
    {
        platform::ScopedDialogScript &s = Script();
        s.Accept();
        m_app->OnFileNewModel();
        doc = g_pDocTemplate->GetDocuments().back();
    }
    // Serialized while the application is still running, since the document must not be used after
    // the reset below.
    const QString path = WriteProject("from command line.kfb", doc->Serialize());
    const QString damaged = WriteProject("damaged.kfb", doc->Serialize().left(100));
    m_app.reset();

    ASSERT_TRUE(Start({path}));
    EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
    m_app.reset();

    // A name relative to the folder the program was started in, which is not the install folder
    // the program works in.
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(path).absolutePath()));
    // The result is kept in a variable so that the working folder is restored before a failed
    // assertion can leave the test.
    const bool relativeStarted = Start({QFileInfo(path).fileName()});
    QDir::setCurrent(started);
    ASSERT_TRUE(relativeStarted);
    ASSERT_EQ(g_pDocTemplate->GetCount(), 1);
    // Compares canonical paths, because the program may spell the path differently or reach it
    // through a link.
    EXPECT_EQ(QFileInfo(g_pDocTemplate->GetDocuments().front()->GetPathName()).canonicalFilePath(),
              QFileInfo(path).canonicalFilePath());
    m_app.reset();

    // Queued before Start, because the message about the damaged file appears during startup.
    Script().Click("2");
    ASSERT_TRUE(Start({damaged}));
    EXPECT_EQ(g_pDocTemplate->GetCount(), 0);
    EXPECT_EQ(m_script->Dialogs().size(), 1);
}

TEST_F(AppTest, HandOverFileOpensItsProjectAndIsDeleted)
{
    // An install folder of our own, so the hand-over file is this test's alone.
    const QString install = TempPath("install");
    ASSERT_TRUE(QDir().mkpath(install));
    // Links each file of the real install folder into the new one, so the application still finds
    // the files it needs there.
    for (const QString &name : QDir(platform::DefaultInstallDir()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::link(platform::DefaultInstallDir() + "/" + name, install + "/" + name));
    platform::CSettings().SetInstallPath(install);

    ASSERT_TRUE(Start());
    Script().Accept();
    m_app->OnFileNewModel();
    const QString project = WriteProject("handed over.kfb", g_pDocTemplate->GetDocuments().back()->Serialize());
    m_app.reset();

    struct Case
    {
        QByteArray content;
        int nOpened;
    };
    // Only a first line of 1 followed by a path opens a project, with either line ending and with
    // or without a final one. A leading 0, a missing path and an empty file open nothing.
    for (const Case &c : {Case{"1\n" + project.toUtf8() + "\n", 1}, Case{"1\r\n" + project.toUtf8(), 1},
                          Case{"0\n" + project.toUtf8() + "\n", 0}, Case{"1\n", 0}, Case{"", 0}}) {
        const QString ini = install + "/curfile.ini";
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closed before Start so that the content is on disk and the application can read and
        // delete the file.
        file.close();
        ASSERT_TRUE(Start());
        EXPECT_EQ(g_pDocTemplate->GetCount(), c.nOpened) << c.content.toStdString();
        // Checked in each case: the file must be gone even when it opened nothing, or the next
        // start would find it again.
        EXPECT_FALSE(QFileInfo::exists(ini));
        m_app.reset();
    }
    EXPECT_EQ(CQuillPCApp::HandOverFilePaths().value(0), g_strInstallDir + "/curfile.ini");
}
