// The HMI screen editor and the LCD message editor as windows: their templates in each language
// library, the command, OK as one undo step into a project that stores it exactly, the close
// question, and Chinese text from an input method.
#include "hmi/HmiEditDlg.h"
#include "hmi/MessageEditDlg.h"
#include "hmi/GlyphFont.h"

#include "support/EditProject.h"
#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "app/ProjectFile.h"
#include "model/Blocks.h"
#include "platform/CodePage.h"
#include "platform/DialogRunner.h"
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Turns a step written for one dialog class into a script step that accepts any QDialog. If
// another dialog comes up, the ASSERT names its real class and returns from the lambda alone, so
// the step never gets a null pointer and the test itself runs on. The caller must spell out T,
// because a lambda does not deduce a std::function.
template <class T> platform::DialogStep On(std::function<void(T &)> step)
{
    return [step](QDialog &dialog) {
        auto *typed = qobject_cast<T *>(&dialog);
        ASSERT_NE(typed, nullptr) << dialog.metaObject()->className();
        step(*typed);
    };
}

// Gives each test its own project with two blocks: H01, the screen the editor opens, and timer
// B01, the one block the editor's list has to offer. The tests drive the view's command and then
// read the outcome from the view, not from the dialog, which is gone by then.
class HmiEditDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project = MakeEditProject(MakeTestModel(8));
        project.doc->AttachView(project.view.get(), nullptr);
        // H01 has to be the first block added, because H01() finds it by position as item 0.
        AddTestBlock(*project.view, ITEM_HMI, "H01", 100, 100);
        AddTestBlock(*project.view, ITEM_TIMER, "B01", 200, 100, 1);
        // Starts from an unmodified document, so that IsModified() in a test can only report what
        // the test did.
        project.doc->SetModifiedFlag(false);
    }

    void TearDown() override
    {
        // The code page and the current library belong to the process, not to the project, and
        // several tests change them. Both return to one fixed state here, so that no test depends
        // on which one ran before it.
        platform::SetProjectCodePage(platform::CodePage::Windows1252);
        ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), "FBDsrc.dll"));
    }

    // Looks the block up anew on each call, so a test can use it before and after a command
    // without holding a reference across it. The cast is unchecked and rests on the order of
    // SetUp.
    const CHMI &H01() const { return static_cast<const CHMI &>(*project.view->m_items[0]); }

    // A press on picker cell k of the character page.
    static QPoint CharCell(const hmi::CHMIEditModel &m, int k) { return m.CharCellRect(k).center(); }

    EditProject project;
};

} // namespace

// Compares the dialogs with the template read straight from the library, so the test holds no
// translated text of its own and follows a library whose wording changes.
TEST_F(HmiEditDlgTest, BuiltFromItsTemplateInEachLibrary)
{
    for (const char *library : {"FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll", "FBDsrc.dll"}) {
        ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), library));
        const auto texts = platform::CurrentLibrary().LoadDialog(IDD_HMI_EDIT);
        ASSERT_TRUE(texts) << library;
        // Made anew in each round, after the library is loaded, because the texts are checked
        // right after construction without showing the window.
        CHMIEditDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), texts->caption) << library;
        for (const int id : {IDC_HMIED_SCREEN_ON, IDC_HMIED_WHOLE_LINE, IDC_HMIED_TEXT_ROW}) {
            // A control's object name is its resource id in decimal. This is how findChild reaches
            // it here, and also why a script presses OK as "1".
            const auto *box = dlg.findChild<QCheckBox *>(QString::number(id));
            ASSERT_NE(box, nullptr) << library << " " << id;
            EXPECT_EQ(box->text(), texts->Control(id)) << library << " " << id;
        }
        for (const int id : {IDC_HMIED_BUTTON_1, IDC_HMIED_BUTTON_2, IDC_HMIED_BUTTON_3, IDC_HMIED_BUTTON_4, IDOK}) {
            const auto *button = dlg.findChild<QPushButton *>(QString::number(id));
            ASSERT_NE(button, nullptr) << library << " " << id;
            EXPECT_EQ(button->text(), texts->Control(id)) << library << " " << id;
        }
        const auto *radio = dlg.findChild<QRadioButton *>(QString::number(IDC_HMIED_RADIO_3));
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->text(), texts->Control(IDC_HMIED_RADIO_3));

        const auto lcdTexts = platform::CurrentLibrary().LoadDialog(IDD_LCD_TEXT);
        ASSERT_TRUE(lcdTexts) << library;
        CLcdTextDlg lcd;
        EXPECT_EQ(lcd.windowTitle(), lcdTexts->caption) << library;
        for (const int id : {IDC_LCD_CONVERT, IDC_LCD_CLEAR_SLOT, IDOK}) {
            const auto *button = lcd.findChild<QPushButton *>(QString::number(id));
            ASSERT_NE(button, nullptr) << library << " " << id;
            EXPECT_EQ(button->text(), lcdTexts->Control(id)) << library << " " << id;
        }
    }
}

// Follows one edit along its whole path: clicks in the dialog, OK, the block in the diagram, the
// undo list, the serialized bytes and the project read back from them. Both the number of
// snapshots and the current position must grow by exactly one, however many cells were changed.
TEST_F(HmiEditDlgTest, ATypedScreenIsOneUndoStepAndStoredExactly)
{
    CQuillPCView &view = *project.view;
    const int undoBefore = view.m_undoItems.m_nCurrent;
    const std::size_t snapshotsBefore = view.m_undoItems.m_snapshots.size();
    platform::ScopedDialogScript script;
    script.Then(On<CHMIEditDlg>([&](CHMIEditDlg &dlg) {
        hmi::CHMIEditModel &m = *dlg.Model();
        EXPECT_EQ(dlg.findChild<QListWidget *>(QString::number(IDC_HMIED_BLOCKS))->count(), 1);
        // The cursor starts in cell 0 and each pick moves it on, so 'O' lands in cell 0 and 'k' in
        // cell 1. The picker begins at the space character, so 'O' (0x4F) is its cell 0x2F.
        dlg.OnLButtonDown(CharCell(m, 'O' - 0x20));
        dlg.OnLButtonDown(CharCell(m, 'k' - 0x20));
        // Cell 12 is the first cell of the second line, as a line has 12 cells. Without this click
        // the whole line would replace the two characters just typed.
        dlg.OnLButtonDown(m.ScreenCellRect(12).center());
        dlg.OnBlockListChanged(0);
        dlg.OnParamListClick(0); // the timer's setting as a whole line
        // Toggles the check box once. The stored setting runs the other way round from the box: a
        // block with setting 1 opens with the box cleared, so this one toggle is what leaves
        // m_nSetting at 1 below.
        dlg.OnScreenOnCheck();
    }));
    script.Click("1");
    view.OnCommand(ID_HMI_EDITOR);
    // Proves that each scripted step met its dialog; otherwise the checks inside the step could be
    // skipped without a failure.
    EXPECT_EQ(script.Unfinished(), 0);

    EXPECT_EQ(H01().m_cellChar[0], 'O');
    // Attribute codes of plain characters are the ASCII value plus 247, so 'k' (107) is stored as
    // 354, while m_cellChar holds the character itself.
    EXPECT_EQ(H01().m_cellAttr[1], 'k' + 247);
    EXPECT_EQ(H01().m_cellChar[12], hmi::HMI_LINE_SETTING);
    EXPECT_EQ(H01().m_cellChar[13], 'T');
    EXPECT_EQ(H01().m_nSetting, 1);
    EXPECT_TRUE(project.doc->IsModified());
    EXPECT_EQ(view.m_undoItems.m_snapshots.size(), snapshotsBefore + 1);
    EXPECT_EQ(view.m_undoItems.m_nCurrent, undoBefore + 1);

    const QByteArray bytes = project.doc->Serialize();
    // Reading needs the model the project was made for, so the document's own model is passed as
    // the list to choose from.
    const auto loaded = projectfile::ReadProject(bytes, {*project.doc->m_pModel});
    ASSERT_TRUE(loaded.project) << projectfile::LoadErrorText(loaded).toStdString();
    const auto &stored = static_cast<const CHMI &>(*loaded.project->diagram.m_items[0]);
    EXPECT_EQ(stored.m_cellAttr, H01().m_cellAttr);
    EXPECT_EQ(stored.m_cellChar, H01().m_cellChar);
    EXPECT_EQ(stored.m_nSetting, 1);
    // Writing the loaded project again must give the same bytes, which also covers fields that are
    // not compared one by one above.
    EXPECT_EQ(projectfile::WriteProject(loaded.project->header, loaded.project->diagram), bytes);

    // Opening the editor and pressing OK without a change adds no undo step.
    platform::ScopedDialogScript again;
    // The editor opens on the state just stored, so its own copy and the diagram agree and OK has
    // nothing to write.
    again.Click("1");
    view.OnCommand(ID_HMI_EDITOR);
    EXPECT_EQ(view.m_undoItems.m_snapshots.size(), snapshotsBefore + 1);
}

// The test never refreshes the panel itself, so the new first cell can only reach m_lcd through
// the command that ran the editor.
TEST_F(HmiEditDlgTest, OkShowsTheNewScreenOnTheLcdWhenAMessageIsShown)
{
    CFrontPanel &panel = project.view->m_panel;
    // Puts the panel into the state of showing message 1 of 1 before the editor opens.
    panel.m_nLcdScreen = 1;
    panel.m_nHmiCount = 1;
    panel.m_nHmiScreen = 1;
    platform::ScopedDialogScript script;
    script.Then(On<CHMIEditDlg>([&](CHMIEditDlg &dlg) { dlg.OnLButtonDown(CharCell(*dlg.Model(), 'Q' - 0x20)); }));
    script.Click("1");
    project.view->OnCommand(ID_HMI_EDITOR);
    EXPECT_EQ(panel.m_lcd[0], 'Q' + 247);
}

// Runs the three answers to the close question: "1" writes the edit and closes, "1323" drops it
// and closes, "2" returns to the open editor with nothing written.
TEST_F(HmiEditDlgTest, CloseBoxAsksAfterAnEditAndKeepsOrDiscards)
{
    struct Case
    {
        const char *answer; // button of the question
        bool bKept;         // the screen reaches the block
        bool bStaysOpen;
    };
    for (const Case &c : {Case{"1", true, false}, Case{"1323", false, false}, Case{"2", false, true}}) {
        QStringList asked;
        platform::ScopedDialogScript script;
        // The question opens inside close(), and the next script step answers it before close()
        // returns. That is why visibility can be checked on the very next line.
        script.Then(On<CHMIEditDlg>([&](CHMIEditDlg &dlg) {
            dlg.OnLButtonDown(CharCell(*dlg.Model(), 'Z' - 0x20));
            dlg.close();
            EXPECT_EQ(dlg.isVisible(), c.bStaysOpen) << c.answer;
            // After "2" the editor is still open and its modal loop still runs, so it must be
            // ended by hand or OnCommand would not return.
            if (dlg.isVisible())
                dlg.reject();
        }));
        // The class name is recorded only to count the dialogs: exactly one question may appear
        // for each close.
        script.Then([&](QDialog &question) { asked << question.metaObject()->className(); }).Click(c.answer);
        project.view->OnCommand(ID_HMI_EDITOR);
        EXPECT_EQ(asked.size(), 1) << c.answer;
        EXPECT_EQ(H01().m_cellChar[0] == 'Z', c.bKept) << c.answer;
        // The project is shared by all three cases, so cell 0 is blanked again; the 'Z' kept in
        // the first case would otherwise look like a kept edit in the next ones. The blank's code
        // 279 is the space, 32, plus 247.
        auto &h = const_cast<CHMI &>(H01());
        h.m_cellChar[0] = ' ';
        h.m_cellAttr[0] = 279;
    }
}

// Sends the two events an input method produces, composition and commit, and follows the committed
// characters through Convert into the glyph slots.
TEST_F(HmiEditDlgTest, GlyphsFromAnInputMethodReachTheUserGlyphs)
{
    QFile font(QDir(platform::DefaultInstallDir()).filePath("CHS16.FON"));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    QFile *const previous = g_pFontFile;
    // The global now points to a local file object, so it is put back at the end, before that
    // object goes out of scope.
    g_pFontFile = &font;
    platform::SetProjectCodePage(platform::CodePage::Big5);
    const QString installDir = g_strInstallDir;
    // Text in a Big5 project goes through a conversion table that is looked up in this directory,
    // so it has to be the real installation.
    g_strInstallDir = platform::DefaultInstallDir();

    CLcdTextDlg lcd;
    lcd.show();
    auto *edit = lcd.findChild<QLineEdit *>(QString::number(IDC_LCD_EDIT));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Composition text is shown in the edit but is not part of text(). The check after the commit
    // therefore expects the two characters alone, without "zhong".
    QInputMethodEvent preedit(QStringLiteral("zhong"), {});
    QApplication::sendEvent(edit, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(edit, &commit);
    EXPECT_EQ(edit->text(), QStringLiteral("中文"));
    lcd.findChild<QPushButton *>(QString::number(IDC_LCD_CONVERT))->click();
    // Each character fills one slot, so the next free slot is 2 after two characters.
    EXPECT_EQ(lcd.Model().m_nSlot, 2);
    EXPECT_NE(lcd.Model().m_glyphs[0], Glyph16{});
    // Two different characters must give two different bitmaps; a lookup that returned one fixed
    // glyph would pass the check above but not this one.
    EXPECT_NE(lcd.Model().m_glyphs[0], lcd.Model().m_glyphs[1]);
    EXPECT_TRUE(edit->text().isEmpty());
    lcd.close();
    g_pFontFile = previous;
    g_strInstallDir = installDir;
}

// Opens the message editor from within the screen editor and leaves it unchanged. The screen
// editor already has an unsaved character, and that must still raise the close question
// afterwards.
TEST_F(HmiEditDlgTest, TheMessageEditorAddsToTheScreensChangeFlag)
{
    QFile font(QDir(platform::DefaultInstallDir()).filePath("CHS16.FON"));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    QFile *const previous = g_pFontFile;
    g_pFontFile = &font;
    platform::SetProjectCodePage(platform::CodePage::Gbk);
    bool asked = false;
    platform::ScopedDialogScript script;
    script.Then(On<CHMIEditDlg>([&](CHMIEditDlg &dlg) {
        dlg.OnLButtonDown(CharCell(*dlg.Model(), 'Q' - 0x20));
        // Page 2 of the picker shows the user glyphs, and the button that leads to the message
        // editor has to be visible there.
        dlg.OnPickerPage(2);
        EXPECT_TRUE(dlg.findChild<QPushButton *>(QString::number(IDC_HMIED_BUTTON_3))->isVisibleTo(&dlg));
        // Runs the message editor modally, so the second script step has already closed it when
        // this call returns.
        dlg.OnEditUserGlyphs();
        dlg.close();
        if (dlg.isVisible())
            dlg.reject();
    }));
    // Steps are used in the order in which the dialogs open: the screen editor, the message editor
    // inside it, then the close question.
    script.Click("1"); // the message editor: OK without a change
    script.Then([&](QDialog &) { asked = true; }).Click("1323");
    project.view->OnCommand(ID_HMI_EDITOR);
    EXPECT_TRUE(asked) << "the screen's edit must still be offered for keeping";
    g_pFontFile = previous;
}

// Paints the canvas into an image and reads single pixels back. It covers a correct glyph pair and
// cells that hold no usable glyph, which must neither read outside their tables nor draw anything.
TEST_F(HmiEditDlgTest, PaintsGlyphPairsAndDrawsDamagedCellsBlank)
{
    QFile *const previous = g_pFontFile;
    QFile font(QDir(platform::DefaultInstallDir()).filePath("CHS16.FON"));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    g_pFontFile = &font;
    const Glyph16 saved = g_hzGlyphs[7];
    // Sets all dots of vocabulary glyph 7, so that its outer corners are black and mark the exact
    // area it covers. The table is global, hence the copy that is put back at the end.
    g_hzGlyphs[7].fill(0xFF);

    CHMIEditDlg dlg;
    // The dialog is never run, so the view is set and OnInitDialog is called by hand. The view
    // comes first, because the initialisation binds the editor to it.
    dlg.m_pView = project.view.get();
    dlg.OnInitDialog();
    hmi::CHMIEditModel &m = *dlg.Model();
    hmi::CHMIScreenRec &rec = m.Screen();
    // A glyph takes two cells: the first holds the lead code and the kind of glyph, the second the
    // index, here 7.
    rec.Put(10, 1216, hmi::HMI_FIXED_GLYPH);
    rec.Put(11, 7, 7);
    // Damaged cells: a lead in the last cell, and a user glyph index far outside its table.
    rec.Put(47, 1216, hmi::HMI_FIXED_GLYPH);
    rec.Put(24, 1210, hmi::HMI_USER_GLYPH);
    rec.Put(25, 100000, 0x30);
    QImage image(600, 500, QImage::Format_RGB32);
    // Grey is neither the screen's background nor the dot colour, so a spot that was not painted
    // cannot pass as white or black.
    image.fill(Qt::gray);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        dlg.PaintCanvas(painter);
    }
    // The vocabulary glyph covers columns 10 and 11 of line 0 from x0 = 2.
    const QRect cell10 = m.ScreenCellRect(10);
    // The glyph is 16 by 16 dots and starts 2 pixels into the cell. Its first dot is at +2 in row
    // 0 and its last at 2 + 15 = +17 in row 15, while +1 is still background.
    EXPECT_EQ(image.pixel(cell10.left() + 2, cell10.top()), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(cell10.left() + 17, cell10.top() + 15), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(cell10.left() + 1, cell10.top()), qRgb(255, 255, 255));
    const QRect cell24 = m.ScreenCellRect(24);
    EXPECT_EQ(image.pixel(cell24.left() + 5, cell24.top() + 5), qRgb(255, 255, 255));

    g_hzGlyphs[7] = saved;
    g_pFontFile = previous;
}

namespace {

// The LCD message editor over the installed font, in a project of the given code page.
class LcdTextDlgTest : public HmiEditDlgTest
{
protected:
    void SetUp() override
    {
        // The base goes first, as it builds the project. The font is a member and not a local, so
        // the global pointer stays valid for as long as a test and its dialogs run.
        HmiEditDlgTest::SetUp();
        font.setFileName(QDir(platform::DefaultInstallDir()).filePath("CHS16.FON"));
        ASSERT_TRUE(font.open(QIODevice::ReadOnly));
        previousFont = g_pFontFile;
        g_pFontFile = &font;
        installDir = g_strInstallDir;
        g_strInstallDir = platform::DefaultInstallDir();
    }
    void TearDown() override
    {
        // The globals are put back before the fixture and its font object are destroyed.
        g_pFontFile = previousFont;
        g_strInstallDir = installDir;
        HmiEditDlgTest::TearDown();
    }

    // Commits text into the edit as an input method does, then presses Convert; the message
    // boxes shown meanwhile are answered and their string ids and texts collected.
    void Convert(CLcdTextDlg &lcd, const QString &text)
    {
        auto *edit = lcd.findChild<QLineEdit *>(QString::number(IDC_LCD_EDIT));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QInputMethodEvent preedit(QStringLiteral("zhong"), {});
        QApplication::sendEvent(edit, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
        // Checks that the edit took the whole text, composition excluded, before Convert empties
        // it.
        ASSERT_EQ(edit->text(), text);
        Press(lcd);
    }

    // Presses Convert, answering and recording the message boxes it shows.
    void Press(CLcdTextDlg &lcd)
    {
        // The script lives only for this one press, so unused steps cannot answer a dialog of a
        // later one.
        platform::ScopedDialogScript script;
        // Three steps are queued although the tests expect one box at most. A surplus box is thus
        // closed and recorded, and shows up as a wrong count rather than as a window waiting for
        // an answer.
        for (int i = 0; i < 3; ++i)
            script.Then([this](QDialog &box) {
                auto *window = qobject_cast<CMessageBoxWindow *>(&box);
                ASSERT_NE(window, nullptr);
                shown.push_back(window->StringId());
                texts.push_back(window->Text());
                box.reject();
            });
        // click() returns only after the boxes have been closed, so shown and texts are complete
        // when Press returns.
        lcd.findChild<QPushButton *>(QString::number(IDC_LCD_CONVERT))->click();
    }

    QString EditText(CLcdTextDlg &lcd) { return lcd.findChild<QLineEdit *>(QString::number(IDC_LCD_EDIT))->text(); }

    QFile font;
    QFile *previousFont = nullptr;
    QString installDir;
    // Both lists grow with each press; a test that converts more than once clears them in between.
    std::vector<int> shown;
    QStringList texts;
};

} // namespace

// What an input method gives in either library: Simplified and Traditional characters mixed, a
// character GB2312 lacks, one the table can only give as a white square and one beyond the
// first plane. Each takes its slot; each without a glyph gets the crossed box and one message
// names them all.
TEST_F(LcdTextDlgTest, AnyTypedCharacterTakesItsSlotOrIsNamed)
{
    struct Case
    {
        platform::CodePage codePage;
        const char *library;
        QString missing;
    };
    // The same text is typed in both rounds. In the Gbk project the two Traditional characters 國
    // and 為 have no glyph, while in the Big5 project they are converted and only the last two
    // remain missing.
    for (const Case &c : {Case{platform::CodePage::Gbk, "FBDsrc_Simplified.dll", QStringLiteral("國為朮𠀀")},
                          Case{platform::CodePage::Big5, "FBDsrc_Traditional.dll", QStringLiteral("朮𠀀")}}) {
        ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), c.library));
        platform::SetProjectCodePage(c.codePage);
        shown.clear();
        texts.clear();
        CLcdTextDlg lcd;
        lcd.show();
        // Six characters but seven UTF-16 units, because 𠀀 is a surrogate pair. It must still take
        // one slot, hence the count of 6 below.
        Convert(lcd, QStringLiteral("国國為中朮𠀀"));
        const auto &glyphs = lcd.Model().m_glyphs;
        EXPECT_EQ(lcd.Model().m_nSlot, 6) << c.library;
        EXPECT_NE(glyphs[0], hmi::MissingGlyph()) << c.library;
        EXPECT_NE(glyphs[3], hmi::MissingGlyph()) << c.library << ": 中 follows whatever came before";
        EXPECT_NE(glyphs[3], Glyph16{}) << c.library;
        EXPECT_EQ(glyphs[4], hmi::MissingGlyph()) << c.library;
        EXPECT_EQ(glyphs[5], hmi::MissingGlyph()) << c.library;
        if (c.codePage == platform::CodePage::Big5) {
            EXPECT_EQ(glyphs[1], glyphs[0]) << "國 shows as 国";
            EXPECT_NE(glyphs[2], hmi::MissingGlyph()) << "為 shows as 为";
        } else {
            EXPECT_EQ(glyphs[1], hmi::MissingGlyph());
            EXPECT_EQ(glyphs[2], hmi::MissingGlyph());
        }
        // Exactly one box, even though up to four characters are missing; its text ends with all
        // of them in the order typed.
        EXPECT_EQ(shown, std::vector<int>{IDS_LCD_GLYPHS_MISSING}) << c.library;
        ASSERT_EQ(texts.size(), 1) << c.library;
        EXPECT_TRUE(texts[0].endsWith(c.missing)) << texts[0].toStdString();
        EXPECT_TRUE(EditText(lcd).isEmpty());
        lcd.close();
    }
}

// Without "b2g.dat" a Traditional project's text is not converted: the message names the file and
// the text stays in the edit; with the table back, the same text converts.
TEST_F(LcdTextDlgTest, AMissingTableIsNamedAndTheTextKept)
{
    // The table is needed only for Traditional text, so the missing file shows only with this code
    // page.
    platform::SetProjectCodePage(platform::CodePage::Big5);
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    g_strInstallDir = empty.path();
    CLcdTextDlg lcd;
    lcd.show();
    Convert(lcd, QStringLiteral("中文"));
    EXPECT_EQ(shown, std::vector<int>{IDS_LCD_TABLE_MISSING});
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("b2g.dat"))) << texts[0].toStdString();
    EXPECT_EQ(EditText(lcd), QStringLiteral("中文"));
    // A failed conversion must leave the model as it was: no slot used and no change flag, so
    // closing has nothing to ask about.
    EXPECT_EQ(lcd.Model().m_nSlot, 0);
    EXPECT_EQ(lcd.Model().m_bModified, 0);

    g_strInstallDir = platform::DefaultInstallDir();
    shown.clear();
    // Presses without typing again, since the text is still in the edit from the failed attempt.
    Press(lcd);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(lcd.Model().m_nSlot, 2);
    EXPECT_TRUE(EditText(lcd).isEmpty());
    lcd.close();
}

// The text row's edit refuses a character the row cannot show, names it, and keeps the text it
// had; "{|}~" are taken.
TEST_F(HmiEditDlgTest, TheTextRowRefusesWhatItCannotShow)
{
    // The code page could represent 温度, so the refusal comes from what the row can show and not
    // from the encoding.
    platform::SetProjectCodePage(platform::CodePage::Gbk);
    std::vector<int> shown;
    QStringList texts;
    platform::ScopedDialogScript script;
    script.Then(On<CHMIEditDlg>([&](CHMIEditDlg &dlg) {
        auto *row = dlg.findChild<QCheckBox *>(QString::number(IDC_HMIED_TEXT_ROW));
        ASSERT_NE(row, nullptr);
        row->click();
        auto *edit = dlg.findChild<QLineEdit *>(QString::number(IDC_HMIED_ROW_EDIT));
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isEnabled());
        edit->setFocus();
        // The characters arrive as single key presses, so each one passes the edit's check on its
        // own.
        for (const QChar ch : QStringLiteral("T{|}~")) {
            QKeyEvent press(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
        EXPECT_EQ(edit->text(), QStringLiteral("T{|}~"));
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("温度"));
        // The message box opens inside this call and the next script step closes it, so the edit
        // already has its old text back on the next line.
        QApplication::sendEvent(edit, &commit);
        EXPECT_EQ(edit->text(), QStringLiteral("T{|}~"));
        // Button 1 copies the edit's text into the cells of the row.
        dlg.findChild<QPushButton *>(QString::number(IDC_HMIED_BUTTON_1))->click();
    }));
    script.Then([&](QDialog &box) {
        auto *window = qobject_cast<CMessageBoxWindow *>(&box);
        ASSERT_NE(window, nullptr);
        shown.push_back(window->StringId());
        texts.push_back(window->Text());
        box.reject();
    });
    script.Click("1");
    project.view->OnCommand(ID_HMI_EDITOR);
    EXPECT_EQ(shown, std::vector<int>{IDS_HMI_ROW_TEXT_REFUSED});
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("温度"))) << texts[0].toStdString();
    EXPECT_EQ(H01().m_cellChar[0], hmi::HMI_STATUS_SCREEN);
    // Cell 0 holds the row's marker, so the text starts in cell 1. Five characters fill cells 1 to
    // 5, and cell 6 is the blank after them.
    EXPECT_EQ(std::string(H01().m_cellChar.begin() + 1, H01().m_cellChar.begin() + 7), "T{|}~ ");
    EXPECT_EQ(H01().m_cellAttr[2], '{' + 247);
}

// User glyphs are stored in the project: an OK that changed only them is one undo step, and undo
// and redo bring the glyphs back and forth. An OK that changed nothing stored pushes none.
TEST_F(HmiEditDlgTest, AUserGlyphEditIsAnUndoStepThatRestoresThem)
{
    CQuillPCView &view = *project.view;
    const auto before = view.m_userGlyphs;
    const std::size_t stepsBefore = view.m_undoItems.m_snapshots.size();
    {
        // The block ends this script before the next one starts. An OK without a change must not
        // push a step, which the count after it confirms.
        platform::ScopedDialogScript script;
        script.Click("1");
        view.OnCommand(ID_HMI_EDITOR);
    }
    EXPECT_EQ(view.m_undoItems.m_snapshots.size(), stepsBefore) << "nothing stored changed";

    platform::ScopedDialogScript script;
    script.Then(On<CHMIEditDlg>([&](CHMIEditDlg &dlg) {
        // Changes a copy of the glyphs and hands it over with change flag 1, as a message editor
        // that was closed with a change would, without opening that window.
        auto glyphs = dlg.Model()->m_userGlyphs;
        glyphs[4].fill(0x3C);
        dlg.Model()->TakeUserGlyphs(glyphs, 1);
    }));
    script.Click("1");
    view.OnCommand(ID_HMI_EDITOR);
    EXPECT_EQ(view.m_undoItems.m_snapshots.size(), stepsBefore + 1);
    const auto after = view.m_userGlyphs;
    // Without a real difference the undo checks below would hold even if undo did nothing.
    ASSERT_NE(after, before);

    ASSERT_TRUE(view.OnUpdateEditUndo());
    view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(view.m_userGlyphs, before);
    view.OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(view.m_userGlyphs, after);
}

namespace {

// The editor as a user opens it: from the main frame's command, over the active project.
class HmiEditFrameTest : public HmiEditDlgTest
{
protected:
    void SetUp() override
    {
        // The frame is loaded and made the main window before the view is activated, so that the
        // menu command finds both in place.
        HmiEditDlgTest::SetUp();
        m_frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(m_frame->LoadFrame(IDR_PROJECTTYPE));
        SetMainWnd(m_frame.get());
        project.view->OnActivateView(true, project.view.get(), nullptr);
    }
    void TearDown() override
    {
        // The view goes first, while its frame still exists. The main window pointer is cleared
        // before the frame is destroyed, so it never points to a dead window.
        project.view.reset();
        SetMainWnd(nullptr);
        m_frame.reset();
        HmiEditDlgTest::TearDown();
    }
    void Trigger(int id)
    {
        // An action's enabled state is only as fresh as the last update. Triggering a disabled
        // QAction does nothing, so the assertion keeps a test from passing over a command that
        // never ran.
        m_frame->Commands().UpdateAll();
        QAction &action = m_frame->Commands().Action(id);
        ASSERT_TRUE(action.isEnabled()) << id;
        action.trigger();
    }
    // A value wire as the editor leaves it: the source block's output pin into the block's input.
    void ValueWire(const std::string &from, const std::string &fromPin, const std::string &to, const std::string &toPin)
    {
        CQuillPCView &view = *project.view;
        CPinInfo out;
        // Takes the next free id for the output. The input gets the one after it and refers back
        // to the output by that id and by the owner's name.
        out.m_nId = view.m_pins.GetMaxId() + 1;
        out.m_strOwner = from;
        out.m_strPin = fromPin;
        out.m_nDirection = 1;
        view.m_pins.Add(out);
        CPinInfo in;
        in.m_nId = out.m_nId + 1;
        in.m_strOwner = to;
        in.m_strPin = toPin;
        in.m_strPeer = from;
        in.m_nPeerIndex = out.m_nId;
        in.m_nPeerPin = 1;
        view.m_pins.Add(in);
    }

    std::unique_ptr<CMainFrame> m_frame;
};

} // namespace

// Timer 1's preset read from counter 12: the editor stores the reference as the LCD shows it
// ("CC"), and opening the editor again and pressing OK changes no byte and adds no undo step.
TEST_F(HmiEditFrameTest, AReferenceToCounterTwelveIsStoredAsTheLcdShowsItAndAnUntouchedOkIsNoStep)
{
    CQuillPCView &view = *project.view;
    AddTestBlock(view, ITEM_COUNTER, "B02", 300, 100, 12);
    ValueWire("B02", "1", "B01", "2");
    // Confirms that the view resolves the wire to counter 12; with a wire that leads nowhere the
    // editor would show the timer's own preset instead.
    ASSERT_EQ(view.GetPinSourceName(view.m_items.GetAt(view.m_items.FindByName("B01")), 2), "C12");
    // The wire was put straight into the pin list, so the state is pushed by hand to give the
    // editor's step a predecessor that contains it.
    view.PushUndoState();
    {
        platform::ScopedDialogScript script;
        script.Then(On<CHMIEditDlg>([&](CHMIEditDlg &dlg) {
            dlg.OnLButtonDown(dlg.Model()->ScreenCellRect(12).center());
            dlg.OnBlockListChanged(0); // B01
            dlg.OnParamListClick(0);   // its setting as a whole line
        }));
        script.Click("1");
        Trigger(ID_HMI_EDITOR);
        EXPECT_EQ(script.Unfinished(), 0);
    }
    EXPECT_EQ(H01().m_cellAttr[16], 'C' + 247);
    EXPECT_EQ(H01().m_cellAttr[17], 'C' + 247) << "counter 12 as one hexadecimal digit";
    CFrontPanel &panel = view.m_panel;
    // Lets the panel render the stored screen itself, so that editor and LCD are compared over all
    // 12 cells of the line.
    panel.ShowHMIScreen(1);
    EXPECT_TRUE(std::equal(H01().m_cellAttr.begin() + 12, H01().m_cellAttr.begin() + 24, panel.m_lcd.begin() + 12))
        << "the LCD shows the line the editor stored";

    // The baseline is taken after the first edit, so the second OK is measured against what the
    // editor itself stored.
    const QByteArray bytes = project.doc->Serialize();
    const std::size_t steps = view.m_undoItems.m_snapshots.size();
    {
        platform::ScopedDialogScript script;
        script.Click("1");
        Trigger(ID_HMI_EDITOR);
    }
    EXPECT_EQ(view.m_undoItems.m_snapshots.size(), steps);
    // Compared as a bool, so a failure prints this sentence and not two complete projects.
    EXPECT_TRUE(project.doc->Serialize() == bytes) << "no byte of the project changed";
}
