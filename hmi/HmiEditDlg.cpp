/*
 * Runs the HMI screen editor window on top of a CHMIEditModel, which holds the edited screens, the
 * user glyphs and the selection. A user action goes to a handler, the handler passes it to the
 * model, and then SyncControls copies the model's state back into the widgets or Repaint redraws
 * the canvas from it. The model is created on first showing, because the caller must set m_pView
 * and m_pModel before that, so the editing handlers return early while it is null. m_bSyncing is
 * raised while code, not the user, changes the widgets. OnOK writes the edits to the diagram;
 * leaving by Cancel drops them.
 */
#include "hmi/HmiEditDlg.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "app/QuillPCDoc.h"
#include "comm/DeviceDialogs.h"
#include "dialogs/PropertyDlg.h"
#include "hmi/MessageEditDlg.h"
#include "platform/CodePage.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using hmi::CHMIEditModel;
using Rec = hmi::CHMIScreenRec;

namespace {

// The screen grid and the picker, drawn at the model's client positions.
class CScreenCanvas : public QWidget
{
public:
    explicit CScreenCanvas(CHMIEditDlg &dlg) : QWidget(&dlg), m_dlg(dlg)
    {
        setObjectName(QStringLiteral("screen"));
        // Without tracking, Qt sends move events only while a button is held, and the cursor shape
        // would not follow a plain hover.
        setMouseTracking(true);
        // Room for the larger of the two layouts.
        setFixedSize(600, 500);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        m_dlg.PaintCanvas(painter);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The position is passed on unscaled: the canvas draws at the model's own coordinates, so
        // the model can hit-test the same point.
        if (event->button() == Qt::LeftButton)
            m_dlg.OnLButtonDown(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Model() is null until the dialog has been initialised, and a move then just restores the
        // normal cursor.
        const CHMIEditModel *model = m_dlg.Model();
        const QPoint point = event->position().toPoint();
        if (model && (model->ScreenCellAt(point) >= 0 || model->PickerCellAt(point) >= 0))
            setCursor(platform::CurrentLibrary().LoadCursor(IDCUR_CELL));
        else
            unsetCursor();
    }

private:
    CHMIEditDlg &m_dlg;
};

// A row with a string id takes its text from the resources; id 0 means the row carries its own
// Latin-1 literal.
QString ParamText(const hmi::CHMIParamRow &row)
{
    return row.nStringId ? platform::LoadResString(row.nStringId) : QString::fromLatin1(row.literal);
}

} // namespace

// Builds and connects the widgets only. Whatever needs the view or the model waits for
// OnInitDialog, since m_pView and m_pModel are still null here.
CHMIEditDlg::CHMIEditDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CHMIEditDlg"));
    setWindowTitle(app::DialogCaption(IDD_HMI_EDIT));
    const auto text = [](int id) { return app::DialogControlText(IDD_HMI_EDIT, id); };
    // The object name is the control's resource id in decimal, so a widget can be found by the
    // same number the template uses.
    const auto named = [](QWidget *w, int id) {
        w->setObjectName(QString::number(id));
        return w;
    };

    auto *top = new QHBoxLayout(this);
    m_pCanvas = new CScreenCanvas(*this);
    top->addWidget(m_pCanvas);
    auto *side = new QVBoxLayout;
    top->addLayout(side);

    auto *screenRow = new QHBoxLayout;
    m_pScreenCombo = new QComboBox(this);
    named(m_pScreenCombo, IDC_HMIED_SCREEN);
    auto *screenLabel = new QLabel(text(IDC_HMIED_SCREEN), this);
    screenLabel->setBuddy(m_pScreenCombo);
    screenRow->addWidget(screenLabel);
    screenRow->addWidget(m_pScreenCombo, 1);
    side->addLayout(screenRow);

    m_pScreenOn = new QCheckBox(text(IDC_HMIED_SCREEN_ON), this);
    m_pWholeLine = new QCheckBox(text(IDC_HMIED_WHOLE_LINE), this);
    m_pDigitRow = new QCheckBox(text(IDC_HMIED_TEXT_ROW), this);
    for (auto [box, id] : {std::pair{m_pScreenOn, IDC_HMIED_SCREEN_ON}, std::pair{m_pWholeLine, IDC_HMIED_WHOLE_LINE},
                           std::pair{m_pDigitRow, IDC_HMIED_TEXT_ROW}}) {
        named(box, id);
        side->addWidget(box);
    }
    auto *rowText = new QHBoxLayout;
    m_pRowEdit = new QLineEdit(this);
    named(m_pRowEdit, IDC_HMIED_ROW_EDIT);
    m_pWriteRow = new QPushButton(text(IDC_HMIED_BUTTON_1), this);
    named(m_pWriteRow, IDC_HMIED_BUTTON_1);
    rowText->addWidget(m_pRowEdit, 1);
    rowText->addWidget(m_pWriteRow);
    side->addLayout(rowText);

    auto *pickers = new QHBoxLayout;
    // The group ids 0, 1 and 2 are the picker page numbers themselves: idClicked hands them to
    // OnPickerPage, and OnInitDialog looks the buttons up by them.
    m_pPickerGroup = new QButtonGroup(this);
    const std::array<int, 3> radios{IDC_HMIED_RADIO_1, IDC_HMIED_RADIO_2, IDC_HMIED_RADIO_3};
    for (int page = 0; page < 3; ++page) {
        auto *radio = new QRadioButton(text(radios[static_cast<std::size_t>(page)]), this);
        named(radio, radios[static_cast<std::size_t>(page)]);
        m_pPickerGroup->addButton(radio, page);
        pickers->addWidget(radio);
    }
    side->addLayout(pickers);

    auto *blocksLabel = new QLabel(text(IDC_HMIED_BLOCKS), this);
    m_pBlockList = new QListWidget(this);
    named(m_pBlockList, IDC_HMIED_BLOCKS);
    m_pBlockList->setIconSize(QSize(24, 24));
    blocksLabel->setBuddy(m_pBlockList);
    auto *paramsLabel = new QLabel(text(IDC_HMIED_PARAMS), this);
    m_pParamList = new QListWidget(this);
    named(m_pParamList, IDC_HMIED_PARAMS);
    paramsLabel->setBuddy(m_pParamList);
    side->addWidget(blocksLabel);
    side->addWidget(m_pBlockList, 1);
    side->addWidget(paramsLabel);
    side->addWidget(m_pParamList, 1);

    auto *commands = new QGridLayout;
    const auto button = [&](int id, int row, int col) {
        auto *b = new QPushButton(text(id), this);
        named(b, id);
        // Push buttons in a QDialog are auto-default, so Enter could press one of these commands,
        // such as clearing the screen. Switching that off prevents it.
        b->setAutoDefault(false);
        commands->addWidget(b, row, col);
        return b;
    };
    QPushButton *clear = button(IDC_HMIED_BUTTON_2, 0, 0);
    m_pUserGlyphs = button(IDC_HMIED_BUTTON_3, 0, 1);
    QPushButton *channels = button(IDC_HMIED_BUTTON_4, 1, 0);
    QPushButton *close = button(IDC_HMIED_BUTTON_5, 1, 1);
    m_pHidden = button(IDC_HMIED_HIDDEN, 2, 0);
    side->addLayout(commands);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ApplyTemplateButtons(*buttons, IDD_HMI_EDIT);
    side->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CHMIEditDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &CHMIEditDlg::reject);
    // This button and Cancel reject at once. The question about unsaved changes belongs to the
    // window's close box, which arrives through closeEvent.
    connect(close, &QPushButton::clicked, this, &CHMIEditDlg::reject);
    connect(clear, &QPushButton::clicked, this, &CHMIEditDlg::OnClearScreen);
    connect(m_pUserGlyphs, &QPushButton::clicked, this, &CHMIEditDlg::OnEditUserGlyphs);
    connect(channels, &QPushButton::clicked, this, &CHMIEditDlg::OnChannelSettings);
    connect(m_pWriteRow, &QPushButton::clicked, this, &CHMIEditDlg::OnWriteRowText);
    // clicked, textEdited, idClicked and activated fire for user actions only, so SyncControls can
    // set these widgets without calling back into the model. The block list's currentRowChanged
    // also fires for changes made by code, which is why its handler has to test m_bSyncing.
    connect(m_pScreenOn, &QCheckBox::clicked, this, &CHMIEditDlg::OnScreenOnCheck);
    connect(m_pWholeLine, &QCheckBox::clicked, this, &CHMIEditDlg::OnWholeLineCheck);
    connect(m_pDigitRow, &QCheckBox::clicked, this, &CHMIEditDlg::OnDigitRowCheck);
    connect(m_pRowEdit, &QLineEdit::textEdited, this, &CHMIEditDlg::OnRowTextChange);
    connect(m_pPickerGroup, &QButtonGroup::idClicked, this, &CHMIEditDlg::OnPickerPage);
    connect(m_pScreenCombo, &QComboBox::activated, this, &CHMIEditDlg::OnSelChangeScreen);
    connect(m_pBlockList, &QListWidget::currentRowChanged, this, &CHMIEditDlg::OnBlockListChanged);
    // itemClicked rather than a current-row signal: clicking the row that is already current must
    // count again, so the same parameter can be used several times in a row.
    connect(m_pParamList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { OnParamListClick(m_pParamList->row(item)); });

    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &CHMIEditDlg::OnTimer);
}

CHMIEditDlg::~CHMIEditDlg() = default;

void CHMIEditDlg::showEvent(QShowEvent *event)
{
    // A later showing finds m_model set and keeps the edits instead of starting over.
    if (!m_model)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CHMIEditDlg::OnInitDialog()
{
    // With no view, m_model stays null and the editing handlers do nothing.
    if (!m_pView)
        return;
    // The user glyph page is offered only where Chinese text can be typed.
    const int language = hmi::SystemLanguageId();
    m_pPickerGroup->button(2)->setVisible(language == LANG_ID_TRADITIONAL || language == LANG_ID_SIMPLIFIED);
    // The dialog opens on picker page 0, and setChecked below does not emit idClicked, so the
    // buttons OnPickerPage would hide are hidden here by hand.
    m_pHidden->hide();
    m_pUserGlyphs->hide();
    // Both glyph pages depend on the font file. The same fact goes into m_bFontOpen below, which
    // makes PaintCanvas draw blanks in place of glyph pairs.
    const bool font = g_pFontFile != nullptr;
    m_pPickerGroup->button(1)->setEnabled(font);
    m_pPickerGroup->button(2)->setEnabled(font);
    // The timer flips the cursor bar every 400 ms, so a full blink takes 800 ms.
    m_pTimer->start(400);

    const CQuillPCDoc *doc = m_pView->GetDocument();
    m_model = std::make_unique<CHMIEditModel>(*m_pView, m_pModel, doc ? doc->m_pOperandTable.get() : nullptr);
    m_model->m_bHighDpi = m_pView->m_bLargeFonts;
    m_model->m_bFontOpen = font ? 1 : 0;
    m_model->Init();

    const QImage strip = app::LoadBitmap(IDB_TYPE_STRIP);
    // Clearing and refilling the block list can move its current row. The flag keeps
    // OnBlockListChanged from passing such moves to the model as selections.
    m_bSyncing = true;
    m_pBlockList->clear();
    for (const hmi::CHMIBlockRow &row : m_model->m_blockRows) {
        QString label = app::ToDisplayText(row.name);
        if (row.nLabelId)
            label += QLatin1Char(' ') + platform::LoadResString(row.nLabelId);
        auto *item = new QListWidgetItem(label, m_pBlockList);
        if (!strip.isNull()) {
            // The strip is a row of 48 x 48 tiles: nImage 2 starts at x = 96. The copy is
            // converted to ARGB32 because writing pixel value 0 gives a transparent dot only in a
            // format with an alpha channel.
            QImage icon = strip.copy(row.nImage * 48, 0, 48, 48).convertToFormat(QImage::Format_ARGB32);
            // White is the icons' transparent colour.
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x)
                    if ((icon.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                        icon.setPixel(x, y, 0);
            item->setIcon(QIcon(QPixmap::fromImage(icon)));
        }
    }
    m_pScreenCombo->clear();
    for (const std::string &name : m_model->m_screenNames)
        m_pScreenCombo->addItem(app::ToDisplayText(name));
    m_pScreenCombo->setCurrentIndex(0);
    m_pPickerGroup->button(0)->setChecked(true);
    m_bSyncing = false;
    SyncControls();
}

// Makes the widgets show the model's state, never the other way round. setCurrentRow emits
// currentRowChanged, so without m_bSyncing the refresh would run OnBlockListChanged and feed the
// selection back into the model. The flag is simply cleared at the end, not restored, so a caller
// that needs it afterwards must raise it again.
void CHMIEditDlg::SyncControls()
{
    if (!m_model)
        return;
    m_bSyncing = true;
    m_pScreenOn->setChecked(m_model->m_bScreenOn != 0);
    m_pWholeLine->setChecked(m_model->m_bWholeLine != 0);
    m_pDigitRow->setChecked(m_model->m_bDigitRow != 0);
    m_pRowEdit->setEnabled(m_model->m_bDigitRow != 0);
    m_pWriteRow->setEnabled(m_model->m_bDigitRow != 0);
    m_pRowEdit->setText(app::ToDisplayText(m_model->m_strRowText));
    m_pBlockList->setCurrentRow(m_model->m_nSelBlock);
    FillParamList();
    m_bSyncing = false;
}

// Rebuilds the list from the model's rows for the selected block. A selection of -1, or one past
// the end of the new rows, is not applied. Needs a model; both callers have checked for one.
void CHMIEditDlg::FillParamList()
{
    m_pParamList->clear();
    for (const hmi::CHMIParamRow &row : m_model->ParamRows())
        m_pParamList->addItem(ParamText(row));
    if (m_model->m_nSelParam >= 0 && m_model->m_nSelParam < m_pParamList->count())
        m_pParamList->setCurrentRow(m_model->m_nSelParam);
}

void CHMIEditDlg::Repaint()
{
    m_pCanvas->update();
}

void CHMIEditDlg::OnTimer()
{
    m_bBlinkOn = m_bBlinkOn ? 0 : 1;
    Repaint();
}

// Renders a 16 x 16 one-bit glyph in black on white, with its top left dot at origin. Each row is
// two bytes, the highest bit leftmost: dot x = 10, y = 3 is in byte 3 * 2 + 10 / 8 = 7 under mask
// 0x80 >> 2 = 0x20. An unknown lead or an index outside its table gives a plain white image.
QImage CHMIEditDlg::CellGlyphImage(LcdCode lead, int index, QSize size, QPoint origin) const
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const Glyph16 *glyph = nullptr;
    if (lead == CHMIEditModel::kHzLead && index >= 0 && index < static_cast<int>(g_hzGlyphs.size()))
        glyph = &g_hzGlyphs[static_cast<std::size_t>(index)];
    else if (lead == CHMIEditModel::kUserLead && index >= 0 && index < CHMIEditModel::kUserGlyphs)
        glyph = &m_model->m_userGlyphs[static_cast<std::size_t>(index)];
    if (!glyph)
        return image;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((*glyph)[static_cast<std::size_t>(y * 2 + x / 8)] & (0x80 >> (x % 8))) {
                // The sizes and origins PaintCanvas passes leave room for all 16 x 16 dots; the
                // test matters for a smaller size or larger origin, where dots outside the image
                // are dropped.
                const QPoint p = origin + QPoint(x, y);
                if (image.rect().contains(p))
                    image.setPixel(p, qRgb(0, 0, 0));
            }
    return image;
}

// Draws the screen cells, then the current picker page, then the cursor bar, which comes last so
// that nothing covers it. m_bHighDpi selects the bitmap sizes here.
void CHMIEditDlg::PaintCanvas(QPainter &painter) const
{
    if (!m_model)
        return;
    const CHMIEditModel &m = *m_model;
    const bool large = m.m_bHighDpi != 0;
    const Rec &rec = m.Screen();
    // A cell code doubles as the id of its bitmap resource. A code without a bitmap draws nothing
    // and leaves what was there before.
    const auto drawCode = [&](LcdCode code, const QRect &cell) {
        const QImage bitmap = app::LoadBitmap(code);
        if (bitmap.isNull())
            return;
        painter.drawImage(QRect(cell.topLeft(), large ? QSize(13, 23) : QSize(10, 18)), bitmap);
    };
    for (int c = 0; c < Rec::kCells; ++c) {
        const QRect cell = m.ScreenCellRect(c);
        const LcdCode code = rec.m_cellAttr[static_cast<std::size_t>(c)];
        // In the small layout a blank goes under the cell first, so a code that has no bitmap
        // still shows as an empty cell.
        if (!large)
            drawCode(hmi::kCodeBlank, cell);
        const bool lead = code == CHMIEditModel::kHzLead || code == CHMIEditModel::kUserLead;
        // A lead in a line's last cell has no second cell: it shows blank.
        if (!lead) {
            drawCode(code, cell);
            continue;
        }
        if (c % Rec::kColumns == Rec::kColumns - 1 || !m.m_bFontOpen) {
            drawCode(hmi::kCodeBlank, cell);
            if (c % Rec::kColumns != Rec::kColumns - 1)
                drawCode(hmi::kCodeBlank, m.ScreenCellRect(c + 1));
            ++c;
            continue;
        }
        // The cell after a lead holds a glyph index, not a bitmap code. It is used up here, and
        // the extra step of c below keeps the loop from drawing that index as a character.
        const int index = rec.m_cellAttr[static_cast<std::size_t>(c + 1)];
        if (large)
            painter.drawImage(QRect(cell.topLeft(), QSize(29, 23)), CellGlyphImage(code, index, {28, 23}, {7, 3}));
        else
            painter.drawImage(cell.topLeft(), CellGlyphImage(code, index, {23, 18}, {2, 0}), QRect(0, 0, 22, 18));
        ++c;
    }
    if (m.m_nPickerPage == 0) {
        for (int k = 0; k < CHMIEditModel::kCharCells; ++k) {
            const QImage bitmap = app::LoadBitmap(CHMIEditModel::PickCodes()[static_cast<std::size_t>(k)]);
            if (bitmap.isNull())
                continue;
            const QRect cell = m.CharCellRect(k);
            painter.drawImage(QRect(cell.topLeft(), large ? QSize(13, 20) : QSize(10, 16)), bitmap,
                              QRect(0, 0, 10, 16));
        }
    } else if (m.m_bFontOpen) {
        const int count = m.m_nPickerPage == 1 ? CHMIEditModel::kHzCells : CHMIEditModel::kUserGlyphs;
        for (int j = 0; j < count; ++j) {
            const QRect cell = m.GlyphCellRect(j);
            const LcdCode lead = m.m_nPickerPage == 1 ? CHMIEditModel::kHzLead : CHMIEditModel::kUserLead;
            // On page 1 the position in the picker is translated through HzTags into an index of
            // the glyph table. On the user glyph page the position is the index.
            const int index = m.m_nPickerPage == 1 ? CHMIEditModel::HzTags()[static_cast<std::size_t>(j)] : j;
            painter.drawImage(cell.topLeft(), CellGlyphImage(lead, index, large ? QSize(20, 20) : QSize(20, 18),
                                                             large ? QPoint(2, 2) : QPoint(2, 1)));
        }
    }
    // Both blink phases draw a bitmap over the same rectangle, so the bar of the other phase is
    // replaced rather than left standing.
    const QImage bar = app::LoadBitmap(m_bBlinkOn ? IDB_HMI_CURSOR_ON : IDB_LCD_UNDERLINE);
    if (!bar.isNull()) {
        const QRect target = m.CursorBarRect();
        painter.drawImage(target, bar, QRect(0, 0, 13, 2));
    }
}

void CHMIEditDlg::OnLButtonDown(QPoint point)
{
    if (!m_model)
        return;
    // Kept from before the click, because the model may select another block while handling it.
    const int before = m_model->m_nSelBlock;
    if (m_model->OnLButtonDown(point)) {
        // Starts the bar in its lit phase, so the cursor can be seen at its place at once instead
        // of after the next timer tick.
        m_bBlinkOn = 1;
        if (m_model->m_nSelBlock != before || point.y() < 200)
            SyncControls();
    }
    Repaint();
}

void CHMIEditDlg::OnClearScreen()
{
    if (!m_model)
        return;
    m_model->OnClearScreen();
    Repaint();
}

void CHMIEditDlg::OnSelChangeScreen(int nIndex)
{
    if (!m_model || m_bSyncing)
        return;
    m_model->OnSelChangeScreen(nIndex);
    SyncControls();
    Repaint();
}

// The list already shows the new row, so only the parameter list is rebuilt, not every control.
// nRow is -1 when the list has no current row, and it reaches the model as it is.
void CHMIEditDlg::OnBlockListChanged(int nRow)
{
    if (!m_model || m_bSyncing)
        return;
    m_model->OnBlockListChanged(nRow);
    m_bSyncing = true;
    FillParamList();
    m_bSyncing = false;
}

void CHMIEditDlg::OnParamListClick(int nRow)
{
    if (!m_model)
        return;
    m_model->OnParamListClick(nRow);
    Repaint();
}

void CHMIEditDlg::OnScreenOnCheck()
{
    if (!m_model)
        return;
    // The model is not told the box's state. SyncControls then sets the box to whatever the model
    // settled on, so a change it does not take is undone on screen too. OnWholeLineCheck works the
    // same way.
    m_model->OnScreenOnCheck();
    SyncControls();
}

void CHMIEditDlg::OnWholeLineCheck()
{
    if (!m_model)
        return;
    m_model->OnWholeLineCheck();
    SyncControls();
}

void CHMIEditDlg::OnDigitRowCheck()
{
    if (!m_model)
        return;
    m_model->OnDigitRowCheck(m_pDigitRow->isChecked() ? 1 : 0);
    SyncControls();
    Repaint();
}

// Called on each edit by the user. The model takes the text only as a whole: if one character is
// refused, or the model turns the text down, the field goes back to the last text the model holds.
void CHMIEditDlg::OnRowTextChange(const QString &text)
{
    if (!m_model)
        return;
    // The row shows printable ASCII only: anything else is refused with a message naming it.
    QString refused;
    // Whole code points are tested, so a character that QString stores as a surrogate pair is
    // refused and shown as one. Each is listed once: typing "é€é" names "é€".
    for (const char32_t ch : text.toUcs4()) {
        const QString character = QString::fromUcs4(&ch, 1);
        if ((ch < 0x20 || ch > 0x7E) && !refused.contains(character))
            refused += character;
    }
    const std::string bytes = text.toLatin1().toStdString();
    // toLatin1 replaces what it cannot represent, so the bytes are only good when nothing was
    // refused. The short circuit makes sure the model sees them only in that case.
    if (!refused.isEmpty() || !m_model->OnRowTextChange(bytes)) {
        m_bSyncing = true;
        m_pRowEdit->setText(app::ToDisplayText(m_model->m_strRowText));
        m_bSyncing = false;
    }
    // The message comes after the field was restored, so the accepted text is already showing
    // while the box is open.
    if (!refused.isEmpty()) {
        CMessageDlg box(this);
        box.m_strText = app::LoadString(IDS_HMI_ROW_TEXT_REFUSED).arg(refused);
        box.m_nStringId = IDS_HMI_ROW_TEXT_REFUSED;
        box.DoModal();
    }
}

void CHMIEditDlg::OnWriteRowText()
{
    if (!m_model)
        return;
    m_model->OnWriteRowText();
    Repaint();
}

void CHMIEditDlg::OnPickerPage(int nPage)
{
    if (!m_model)
        return;
    m_model->SetPickerPage(nPage);
    m_pHidden->hide();
    // Editing user glyphs is offered only while their page, number 2, is showing.
    m_pUserGlyphs->setVisible(nPage == 2);
    Repaint();
}

void CHMIEditDlg::OnEditUserGlyphs()
{
    if (!m_model)
        return;
    CLcdTextDlg dlg;
    // The glyph dialog gets its own glyph table to work on, and only an accepted one is handed
    // back through TakeUserGlyphs. Cancelling leaves the model's glyphs alone.
    dlg.Model().m_glyphs = m_model->m_userGlyphs;
    dlg.Model().m_bHighDpi = m_model->m_bHighDpi;
    if (platform::RunModal(dlg) == QDialog::Accepted)
        m_model->TakeUserGlyphs(dlg.Model().m_glyphs, dlg.Model().m_bModified);
    Repaint();
}

void CHMIEditDlg::OnChannelSettings()
{
    if (!m_pView)
        return;
    CChannelSetDlg dlg(m_pView, m_pView->DeviceLink());
    // The channels are the project's settings, apart from the screens: a change to them marks the
    // project whatever becomes of the editor.
    if (m_pView->RunSettingsDialog(dlg) != QDialog::Accepted)
        return;
    CFrontPanel &panel = m_pView->m_panel;
    if (panel.m_nLcdScreen == 2 && panel.m_nLcdMenuPage == 9) {
        // A negative cursor turns into a huge unsigned value, so the single size test below
        // rejects it along with one past the end.
        const auto cursor = static_cast<std::size_t>(panel.m_nLcdCursor);
        if (cursor < panel.m_lcd.size()) {
            // m_nCursorGlyph keeps the character the cursor covers. It is put back before the page
            // is rebuilt and read again afterwards; otherwise the next restore would bring back a
            // character of the old page.
            panel.m_lcd[cursor] = panel.m_nCursorGlyph;
            panel.BuildAnalogSettingsPage();
            panel.m_nCursorGlyph = panel.m_lcd[cursor];
        }
    }
}

// The order matters. DiffersFromDiagram has to be asked before WriteBack, which removes the
// difference, and the panel's pending edits must be settled before the diagram takes the new
// screens. The caller reads Changed() after accept and makes the undo step from it.
void CHMIEditDlg::OnOK()
{
    // Edits made on the front panel before the editor opened are not part of this OK's step.
    if (m_model && m_pView && m_model->DiffersFromDiagram())
        m_pView->SettlePanelEdits();
    if (m_model)
        m_bChanged = m_model->WriteBack();
    // A message shown on the emulated LCD's home screen shows the new screen at once.
    if (m_pView) {
        CFrontPanel &panel = m_pView->m_panel;
        if (panel.m_nLcdScreen == 1 && !panel.m_bPasswordPage && (panel.m_nHmiCount > 0 || panel.m_bHmiKeyMode))
            panel.ShowHMIScreen(panel.m_nHmiScreen);
    }
    accept();
}

// True lets the window close and drop the edits; false means closeEvent must not reject, either
// because the dialog stays open or because OnOK has already ended it.
bool CHMIEditDlg::OnClose()
{
    if (!m_model || !m_model->NeedsCloseQuestion())
        return true;
    CYesNoCancelDlg question(this);
    question.m_strText = platform::LoadResString(IDS_HMI_UNSAVED);
    question.DoModal();
    // Result 2 saves through OnOK, which has accepted the dialog by the time it returns. Returning
    // true there would let closeEvent call reject and turn the accepted result into a cancelled
    // one. Result 1 discards the edits, and any other answer keeps the editor open.
    switch (question.m_nResult) {
    case 2:
        OnOK();
        return false;
    case 1: return true;
    default: return false;
    }
}

void CHMIEditDlg::closeEvent(QCloseEvent *event)
{
    if (OnClose()) {
        reject();
        event->accept();
    } else {
        event->ignore();
    }
}
