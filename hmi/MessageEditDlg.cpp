/*
 * Runs the editor window around the message edit model: a canvas paints the slots and hands clicks
 * back, and the buttons push the typed text through the model into glyphs. Clicks, buttons and the
 * blink timer all end in a canvas update, so the picture is read afresh from the model at each
 * paint. The model's text has to be set before the first show, which copies it into the edit and
 * selects slot 0. OK only accepts, and the caller reads the result from the model.
 */
#include "hmi/MessageEditDlg.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "dialogs/PropertyDlg.h"
#include "hmi/Big5Gb.h"
#include "platform/CodePage.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace hmi {

int SystemLanguageId()
{
    switch (platform::ProjectCodePage()) {
    case platform::CodePage::Big5: return LANG_ID_TRADITIONAL;
    case platform::CodePage::Gbk: return LANG_ID_SIMPLIFIED;
    default: return 1033;
    }
}

} // namespace hmi

namespace {

// The slots, drawn at the dialog's own pixel positions.
class CSlotCanvas : public QWidget
{
public:
    explicit CSlotCanvas(CLcdTextDlg &dlg) : QWidget(&dlg), m_dlg(dlg)
    {
        // Without tracking Qt sends move events only while a button is held, and the cursor would
        // not change on mere hovering.
        setMouseTracking(true);
        // Room for the larger of the two layouts, chosen by the owner after construction.
        setFixedSize(540, 90);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_dlg.PaintSlots(painter);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_dlg.OnLButtonDown(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dlg.Model().SlotAt(event->position().toPoint()) >= 0)
            setCursor(platform::CurrentLibrary().LoadCursor(IDCUR_CELL));
        else
            unsetCursor();
    }

private:
    CLcdTextDlg &m_dlg;
};

// A glyph is 16 rows of two bytes with the leftmost pixel in the high bit: x = 10, y = 3 reads
// byte 7 with mask 0x20. The two-pixel margin centres it in the 20 by 20 slot.
QImage GlyphImage(const Glyph16 &glyph)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (glyph[static_cast<std::size_t>(y * 2 + x / 8)] & (0x80 >> (x % 8)))
                image.setPixel(2 + x, 2 + y, qRgb(0, 0, 0));
    return image;
}

} // namespace

CLcdTextDlg::CLcdTextDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CLcdTextDlg"));
    auto *layout = new QVBoxLayout(this);
    m_pCanvas = new CSlotCanvas(*this);
    layout->addWidget(m_pCanvas);
    auto *row = new QHBoxLayout;
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QString::number(IDC_LCD_EDIT));
    // The limit also cuts a longer text set from the model, and a conversion then takes the cut
    // text back.
    m_pEdit->setMaxLength(hmi::CMessageEditModel::kMaxTextChars);
    auto *label = new QLabel(app::DialogControlText(IDD_LCD_TEXT, IDC_LCD_EDIT), this);
    label->setBuddy(m_pEdit);
    row->addWidget(label);
    row->addWidget(m_pEdit, 1);
    for (const int id : {IDC_LCD_CONVERT, IDC_LCD_CLEAR_SLOT}) {
        auto *button = new QPushButton(app::DialogControlText(IDD_LCD_TEXT, id), this);
        button->setObjectName(QString::number(id));
        // Push buttons in a QDialog are auto-default, so without this Enter in the edit could
        // press Convert or Clear instead of OK.
        button->setAutoDefault(false);
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                id == IDC_LCD_CONVERT ? &CLcdTextDlg::OnConvertText : &CLcdTextDlg::OnClearSlot);
    }
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ApplyTemplateButtons(*buttons, IDD_LCD_TEXT);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLcdTextDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLcdTextDlg::reject);
    setWindowTitle(app::DialogCaption(IDD_LCD_TEXT));
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &CLcdTextDlg::OnTimer);
}

CLcdTextDlg::~CLcdTextDlg() = default;

void CLcdTextDlg::showEvent(QShowEvent *event)
{
    // Only the first show initialises; hiding and showing the dialog again keeps the current slot
    // and the typed text.
    if (!m_bInitialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CLcdTextDlg::OnInitDialog()
{
    m_bInitialised = true;
    m_bBlinkOn = 0;
    m_model.m_nSlot = 0;
    // Each tick flips the bar, so a full blink takes 800 ms.
    m_pTimer->start(400);
    m_pEdit->setText(m_model.m_strText);
}

void CLcdTextDlg::OnTimer()
{
    m_bBlinkOn = m_bBlinkOn ? 0 : 1;
    m_pCanvas->update();
}

void CLcdTextDlg::PaintSlots(QPainter &painter) const
{
    for (int s = 0; s < hmi::CMessageEditModel::kSlots; ++s)
        painter.drawImage(m_model.SlotRect(s).topLeft(), GlyphImage(m_model.m_glyphs[static_cast<std::size_t>(s)]));
    // Drawn after the slots because the bar lies inside the slot's own rectangle, where the white
    // glyph image would cover it. If the bitmap does not load, the slots appear without a bar.
    const QImage bar = app::LoadBitmap(m_bBlinkOn ? IDB_LCD_SLOT_ON : IDB_LCD_SLOT_OFF);
    if (!bar.isNull())
        painter.drawImage(m_model.SlotBarRect(m_model.m_nSlot).topLeft(), bar);
}

void CLcdTextDlg::OnLButtonDown(QPoint point)
{
    m_model.OnLButtonDown(point);
    m_pCanvas->update();
}

void CLcdTextDlg::OnClearSlot()
{
    m_model.OnClearSlot();
    m_pCanvas->update();
}

void CLcdTextDlg::OnConvertText()
{
    // Text arrives as characters, whether typed key by key or committed by an input method; the
    // glyphs are looked up character by character, so none is lost to the project's code page.
    m_model.m_strText = m_pEdit->text();
    // Only Big5 text needs the table, which is read anew for each conversion. Neither message ends
    // the method: the model still runs and itself refuses when the table does not count as loaded,
    // keeping the text.
    const bool big5 = hmi::SystemLanguageId() == LANG_ID_TRADITIONAL;
    hmi::CBig5GbTable table;
    if (big5) {
        const QString name = QStringLiteral("b2g.dat");
        const auto loaded = table.Load(InstallFilePath(name));
        if (loaded == hmi::CBig5GbTable::LoadResult::Missing)
            ShowMessageArg(IDS_LCD_TABLE_MISSING, name);
        else if (loaded == hmi::CBig5GbTable::LoadResult::Short)
            ShowMessage(IDS_BAD_FILE, this);
    }
    m_model.OnConvertText(big5, &table, g_pFontFile);
    // A text that could not be converted stays in the edit to be tried again.
    m_pEdit->setText(m_model.m_strText);
    m_pCanvas->update();
    // The model empties this list at the start of each conversion, so the message names only
    // characters from the current text. The canvas update is requested first, so the glyphs that
    // were found can be painted behind the modal box.
    if (!m_model.m_strMissing.isEmpty())
        ShowMessageArg(IDS_LCD_GLYPHS_MISSING, m_model.m_strMissing);
}

void CLcdTextDlg::ShowMessageArg(int nStringId, const QString &arg)
{
    CMessageDlg box(this);
    box.m_strText = app::LoadString(nStringId).arg(arg);
    box.m_nStringId = nStringId;
    box.DoModal();
}

void CLcdTextDlg::OnOK()
{
    accept();
}
