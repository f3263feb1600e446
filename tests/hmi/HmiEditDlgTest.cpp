// The HMI screen editor and the LCD message editor as windows: their templates in each language
// library, the command, OK as one undo step into a project that stores it exactly, the close
// question, and Chinese text from an input method.
#include "hmi/HmiEditDlg.h"
#include "hmi/MessageEditDlg.h"

#include "support/EditProject.h"
#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/ProjectFile.h"
#include "model/Blocks.h"
#include "platform/CodePage.h"
#include "platform/DialogRunner.h"
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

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

#include <gtest/gtest.h>

namespace {

template <class T> platform::DialogStep On(std::function<void(T &)> step)
{
    return [step](QDialog &dialog) {
        auto *typed = qobject_cast<T *>(&dialog);
        ASSERT_NE(typed, nullptr) << dialog.metaObject()->className();
        step(*typed);
    };
}

class HmiEditDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project = MakeEditProject(MakeTestModel(8));
        project.doc->AttachView(project.view.get(), nullptr);
        AddTestBlock(*project.view, ITEM_HMI, "H01", 100, 100);
        AddTestBlock(*project.view, ITEM_TIMER, "B01", 200, 100, 1);
        project.doc->SetModifiedFlag(false);
    }

    void TearDown() override
    {
        platform::SetProjectCodePage(platform::CodePage::Windows1252);
        ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), "FBDsrc.dll"));
    }

    const CHMI &H01() const { return static_cast<const CHMI &>(*project.view->m_items[0]); }

    // A press on picker cell k of the character page.
    static QPoint CharCell(const hmi::CHMIEditModel &m, int k) { return m.CharCellRect(k).center(); }

    EditProject project;
};

} // namespace

TEST_F(HmiEditDlgTest, BuiltFromItsTemplateInEachLibrary)
{
    for (const char *library : {"FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll", "FBDsrc.dll"}) {
        ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), library));
        const auto texts = platform::CurrentLibrary().LoadDialog(IDD_HMI_EDIT);
        ASSERT_TRUE(texts) << library;
        CHMIEditDlg dlg;
        EXPECT_EQ(dlg.windowTitle(), texts->caption) << library;
        for (const int id : {IDC_HMIED_SCREEN_ON, IDC_HMIED_WHOLE_LINE, IDC_HMIED_TEXT_ROW}) {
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

TEST_F(HmiEditDlgTest, ATypedScreenIsOneUndoStepAndStoredExactly)
{
    CQuillPCView &view = *project.view;
    const int undoBefore = view.m_undoItems.m_nCurrent;
    const std::size_t snapshotsBefore = view.m_undoItems.m_snapshots.size();
    platform::ScopedDialogScript script;
    script.Then(On<CHMIEditDlg>([&](CHMIEditDlg &dlg) {
        hmi::CHMIEditModel &m = *dlg.Model();
        EXPECT_EQ(dlg.findChild<QListWidget *>(QString::number(IDC_HMIED_BLOCKS))->count(), 1);
        dlg.OnLButtonDown(CharCell(m, 'O' - 0x20));
        dlg.OnLButtonDown(CharCell(m, 'k' - 0x20));
        dlg.OnLButtonDown(m.ScreenCellRect(12).center());
        dlg.OnBlockListChanged(0);
        dlg.OnParamListClick(0); // the timer's setting as a whole line
        dlg.OnScreenOnCheck();
    }));
    script.Click("1");
    view.OnCommand(ID_HMI_EDITOR);
    EXPECT_EQ(script.Unfinished(), 0);

    EXPECT_EQ(H01().m_cellChar[0], 'O');
    EXPECT_EQ(H01().m_cellAttr[1], 'k' + 247);
    EXPECT_EQ(H01().m_cellChar[12], hmi::HMI_LINE_SETTING);
    EXPECT_EQ(H01().m_cellChar[13], 'T');
    EXPECT_EQ(H01().m_nSetting, 1);
    EXPECT_TRUE(project.doc->IsModified());
    EXPECT_EQ(view.m_undoItems.m_snapshots.size(), snapshotsBefore + 1);
    EXPECT_EQ(view.m_undoItems.m_nCurrent, undoBefore + 1);

    const QByteArray bytes = project.doc->Serialize();
    const auto loaded = projectfile::ReadProject(bytes, {*project.doc->m_pModel});
    ASSERT_TRUE(loaded.project) << projectfile::LoadErrorText(loaded).toStdString();
    const auto &stored = static_cast<const CHMI &>(*loaded.project->diagram.m_items[0]);
    EXPECT_EQ(stored.m_cellAttr, H01().m_cellAttr);
    EXPECT_EQ(stored.m_cellChar, H01().m_cellChar);
    EXPECT_EQ(stored.m_nSetting, 1);
    EXPECT_EQ(projectfile::WriteProject(loaded.project->header, loaded.project->diagram), bytes);

    // Opening the editor and pressing OK without a change adds no undo step.
    platform::ScopedDialogScript again;
    again.Click("1");
    view.OnCommand(ID_HMI_EDITOR);
    EXPECT_EQ(view.m_undoItems.m_snapshots.size(), snapshotsBefore + 1);
}

TEST_F(HmiEditDlgTest, OkShowsTheNewScreenOnTheLcdWhenAMessageIsShown)
{
    CFrontPanel &panel = project.view->m_panel;
    panel.m_nLcdScreen = 1;
    panel.m_nHmiCount = 1;
    panel.m_nHmiScreen = 1;
    platform::ScopedDialogScript script;
    script.Then(On<CHMIEditDlg>([&](CHMIEditDlg &dlg) { dlg.OnLButtonDown(CharCell(*dlg.Model(), 'Q' - 0x20)); }));
    script.Click("1");
    project.view->OnCommand(ID_HMI_EDITOR);
    EXPECT_EQ(panel.m_lcd[0], 'Q' + 247);
}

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
        script.Then(On<CHMIEditDlg>([&](CHMIEditDlg &dlg) {
            dlg.OnLButtonDown(CharCell(*dlg.Model(), 'Z' - 0x20));
            dlg.close();
            EXPECT_EQ(dlg.isVisible(), c.bStaysOpen) << c.answer;
            if (dlg.isVisible())
                dlg.reject();
        }));
        script.Then([&](QDialog &question) { asked << question.metaObject()->className(); }).Click(c.answer);
        project.view->OnCommand(ID_HMI_EDITOR);
        EXPECT_EQ(asked.size(), 1) << c.answer;
        EXPECT_EQ(H01().m_cellChar[0] == 'Z', c.bKept) << c.answer;
        auto &h = const_cast<CHMI &>(H01());
        h.m_cellChar[0] = ' ';
        h.m_cellAttr[0] = 279;
    }
}

TEST_F(HmiEditDlgTest, GlyphsFromAnInputMethodReachTheUserGlyphs)
{
    QFile font(QDir(platform::DefaultInstallDir()).filePath("CHS16.FON"));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    QFile *const previous = g_pFontFile;
    g_pFontFile = &font;
    platform::SetProjectCodePage(platform::CodePage::Big5);
    const QString installDir = g_strInstallDir;
    g_strInstallDir = platform::DefaultInstallDir();

    CLcdTextDlg lcd;
    lcd.show();
    auto *edit = lcd.findChild<QLineEdit *>(QString::number(IDC_LCD_EDIT));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QInputMethodEvent preedit(QStringLiteral("zhong"), {});
    QApplication::sendEvent(edit, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(edit, &commit);
    EXPECT_EQ(edit->text(), QStringLiteral("中文"));
    lcd.findChild<QPushButton *>(QString::number(IDC_LCD_CONVERT))->click();
    EXPECT_EQ(lcd.Model().m_nSlot, 2);
    EXPECT_NE(lcd.Model().m_glyphs[0], Glyph16{});
    EXPECT_NE(lcd.Model().m_glyphs[0], lcd.Model().m_glyphs[1]);
    EXPECT_TRUE(edit->text().isEmpty());
    lcd.close();
    g_pFontFile = previous;
    g_strInstallDir = installDir;
}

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
        dlg.OnPickerPage(2);
        EXPECT_TRUE(dlg.findChild<QPushButton *>(QString::number(IDC_HMIED_BUTTON_3))->isVisibleTo(&dlg));
        dlg.OnEditUserGlyphs();
        dlg.close();
        if (dlg.isVisible())
            dlg.reject();
    }));
    script.Click("1"); // the message editor: OK without a change
    script.Then([&](QDialog &) { asked = true; }).Click("1323");
    project.view->OnCommand(ID_HMI_EDITOR);
    EXPECT_TRUE(asked) << "the screen's edit must still be offered for keeping";
    g_pFontFile = previous;
}

TEST_F(HmiEditDlgTest, PaintsGlyphPairsAndDrawsDamagedCellsBlank)
{
    QFile *const previous = g_pFontFile;
    QFile font(QDir(platform::DefaultInstallDir()).filePath("CHS16.FON"));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    g_pFontFile = &font;
    const Glyph16 saved = g_hzGlyphs[7];
    g_hzGlyphs[7].fill(0xFF);

    CHMIEditDlg dlg;
    dlg.m_pView = project.view.get();
    dlg.OnInitDialog();
    hmi::CHMIEditModel &m = *dlg.Model();
    hmi::CHMIScreenRec &rec = m.Screen();
    rec.Put(10, 1216, hmi::HMI_FIXED_GLYPH);
    rec.Put(11, 7, 7);
    // Damaged cells: a lead in the last cell, and a user glyph index far outside its table.
    rec.Put(47, 1216, hmi::HMI_FIXED_GLYPH);
    rec.Put(24, 1210, hmi::HMI_USER_GLYPH);
    rec.Put(25, 100000, 0x30);
    QImage image(600, 500, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        QPainter painter(&image);
        dlg.PaintCanvas(painter);
    }
    // The vocabulary glyph covers columns 10 and 11 of line 0 from x0 = 2.
    const QRect cell10 = m.ScreenCellRect(10);
    EXPECT_EQ(image.pixel(cell10.left() + 2, cell10.top()), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(cell10.left() + 17, cell10.top() + 15), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(cell10.left() + 1, cell10.top()), qRgb(255, 255, 255));
    const QRect cell24 = m.ScreenCellRect(24);
    EXPECT_EQ(image.pixel(cell24.left() + 5, cell24.top() + 5), qRgb(255, 255, 255));

    g_hzGlyphs[7] = saved;
    g_pFontFile = previous;
}
