/*
 * Shows modal message, confirm and three-way question boxes drawn in a fixed font. Each DoModal
 * builds a CMessageBoxWindow on the stack, which wraps its text and lays out the buttons at
 * template size. FitToText must follow before the window runs, since it sets the text rectangle
 * that painting uses. A button click goes through Press, while Escape goes through reject; both
 * record the control id and end the modal run. DoModal then turns the dialog result, and for the
 * three-way box the recorded id, into its return value.
 */
#include "app/MessageDlg.h"

#include "app/AppResources.h"
#include "platform/DialogRunner.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QTextLayout>
#include <QTimer>

namespace {

constexpr int kMessageTemplate = 776;
constexpr int kConfirmTemplate = 775;
constexpr int kYesNoCancelTemplate = 778;
// The one id that makes Press accept the dialog; every other id ends it as rejected.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdNo = 1323;

// Template geometry shared by the three boxes (client coordinates): the buttons sit in one row
// below the text area.
constexpr int kClientWidth = 280;
constexpr int kClientHeight = 96;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 12; // from the buttons' bottom edge to the client area's bottom
constexpr int kButtonSpacing = 10;

QFont BoxFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setPointSize(9);
    return font;
}

// A line of a box's text wraps at about 64 characters of the box's font: a longer one is hard to
// read and, as one line, could make the box wider than the screen.
int ReadableTextWidth()
{
    return 64 * QFontMetrics(BoxFont()).averageCharWidth();
}

// The text as the box shows it: each line longer than the readable width broken at word
// boundaries (or, for one long word such as a path, where it must), the text's own line breaks
// kept.
QString WrapText(const QString &text)
{
    const QFont font = BoxFont();
    const QFontMetrics metrics(font);
    const int limit = ReadableTextWidth();
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(paragraph) <= limit) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the line's start and length are read, because it
            // decides how much text the line takes.
            line.setLineWidth(limit);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // Blanks at a break would widen the measured text without being seen. At least one
            // character stays, so a piece made only of blanks does not become empty.
            while (piece.size() > 1 && piece.back().isSpace())
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
    }
    return lines.join(QLatin1Char('\n'));
}

QString ButtonText(int nTemplate, int nId, const char *fallback)
{
    const QString text = app::DialogControlText(nTemplate, nId);
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

QString Caption(int nTemplate)
{
    const QString text = app::DialogCaption(nTemplate);
    return text.isEmpty() ? QStringLiteral("QuillPC") : text;
}

} // namespace

CMessageBoxWindow::CMessageBoxWindow(int nTemplate, const QString &text, const std::vector<ButtonSpec> &buttons,
                                     QWidget *parent)
    : QDialog(parent), m_nTemplate(nTemplate), m_strText(text), m_strShown(WrapText(text))
{
    platform::UseDialogFrame(*this);
    setObjectName(QStringLiteral("CMessageBoxWindow%1").arg(nTemplate));
    setWindowTitle(Caption(nTemplate));
    setFixedSize(kClientWidth, kClientHeight);
    // Buttons in one row, centred in the template.
    const int count = static_cast<int>(buttons.size());
    // Three buttons take 3 * 75 + 2 * 10 = 245 pixels, so the row starts at (280 - 245) / 2 = 17;
    // a single button starts at 102.
    const int rowWidth = count * kButtonWidth + (count - 1) * kButtonSpacing;
    int x = (kClientWidth - rowWidth) / 2;
    for (const ButtonSpec &buttonSpec : buttons) {
        auto *button = new QPushButton(buttonSpec.text, this);
        // Button() finds a button by this name, so it must stay the plain decimal id.
        button->setObjectName(QString::number(buttonSpec.nId));
        button->setGeometry(x, kClientHeight - kButtonGap - kButtonHeight, kButtonWidth, kButtonHeight);
        // Without this, a button that gains focus would become the default, and Enter would no
        // longer press the first one.
        button->setAutoDefault(false);
        x += kButtonWidth + kButtonSpacing;
        // Copied for the lambda, which outlives both the loop variable and the caller's button
        // list.
        const int nId = buttonSpec.nId;
        connect(button, &QPushButton::clicked, this, [this, nId] { Press(nId); });
        m_buttons.push_back(button);
    }
    // Enter presses the first button, as the template's default button.
    if (!m_buttons.empty())
        m_buttons.front()->setDefault(true);
}

QPushButton *CMessageBoxWindow::Button(int nId) const
{
    for (QPushButton *button : m_buttons)
        if (button->objectName() == QString::number(nId))
            return button;
    return nullptr;
}

QSize CMessageBoxWindow::MeasureText(const QString &text)
{
    const QFontMetrics metrics(BoxFont());
    // The 10 by 10 rectangle only anchors the text: with no wrap flag the result grows past it to
    // the full extent.
    const QRect rc = metrics.boundingRect(QRect(0, 0, 10, 10), Qt::AlignLeft | Qt::AlignTop, WrapText(text));
    return rc.size();
}

QString CMessageBoxWindow::ShownText() const
{
    return m_strShown;
}

int CMessageBoxWindow::ReadableWidth()
{
    return ReadableTextWidth();
}

// Works from the current geometry, so it expects the template size set by the constructor. There
// the buttons sit at y = 96 - 12 - 23 = 61, which gives a gap of 12 and room for 41 pixels of
// text. Text 60 high adds 19, making the window 115 high and moving the buttons to y = 80. The
// window only grows, never shrinks.
void CMessageBoxWindow::FitToText(bool bMessageRule)
{
    if (m_buttons.empty())
        return;
    const QSize extent = MeasureText(m_strText);
    const int w = extent.width();
    const int h = extent.height();

    // Room above the buttons less 20 (measured at the last button), gap below them (first button).
    const QRect first = m_buttons.front()->geometry();
    const QRect last = m_buttons.back()->geometry();
    const int gap = height() - (first.y() + first.height());
    const int room = last.y() - 20;

    int newWidth = width();
    const int margin = bMessageRule ? 40 : 20;
    // Text 300 wide gives 340 under the message rule and 320 under the question rule, where each
    // button then moves right by (320 - 280) / 2 = 20.
    if (newWidth < w + margin)
        newWidth = w + margin;
    int newHeight = height();
    if (h > room)
        newHeight += h - room;
    // Taken before the resize, after which width() would already return the new value.
    const int widening = newWidth - width();
    setFixedSize(newWidth, newHeight);

    for (QPushButton *button : m_buttons) {
        QRect rc = button->geometry();
        const int x = bMessageRule ? newWidth / 2 - rc.width() / 2 : rc.x() + widening / 2;
        rc.moveTo(x, newHeight - gap - rc.height());
        button->setGeometry(rc);
    }
    m_rcText = bMessageRule ? QRect(20, 10, w, h) : QRect(10, 10, w, h);
}

void CMessageBoxWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setFont(BoxFont());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(m_rcText, Qt::AlignLeft | Qt::AlignTop, m_strShown);
}

// Reached by Escape and the close box, which have no button of their own and therefore count as
// Cancel.
void CMessageBoxWindow::reject()
{
    m_nPressed = kIdCancel;
    QDialog::reject();
}

void CMessageBoxWindow::Press(int nId)
{
    m_nPressed = nId;
    if (nId == kIdOk)
        accept();
    else
        QDialog::reject();
}

int CMessageDlg::DoModal()
{
    // The single button carries the Cancel id under an OK label, so a click, Enter and Escape all
    // end the box the same way.
    CMessageBoxWindow window(kMessageTemplate, m_strText, {{kIdCancel, ButtonText(kMessageTemplate, kIdCancel, "OK")}},
                             m_pParent);
    if (!m_strCaption.isEmpty())
        window.setWindowTitle(m_strCaption);
    window.SetStringId(m_nStringId);
    window.FitToText(true);
    app::RunModal(window);
    return kIdCancel;
}

int CConfirmDlg::DoModal()
{
    CMessageBoxWindow window(kConfirmTemplate, m_strText,
                             {{kIdOk, ButtonText(kConfirmTemplate, kIdOk, "OK")},
                              {kIdCancel, ButtonText(kConfirmTemplate, kIdCancel, "Cancel")}},
                             m_pParent);
    window.SetStringId(m_nStringId);
    window.FitToText(false);
    const int result = app::RunModal(window);
    return result == QDialog::Accepted ? kIdOk : kIdCancel;
}

int CYesNoCancelDlg::DoModal()
{
    m_nResult = 0;
    CMessageBoxWindow window(kYesNoCancelTemplate, m_strText,
                             {{kIdOk, ButtonText(kYesNoCancelTemplate, kIdOk, "Yes")},
                              {kIdNo, ButtonText(kYesNoCancelTemplate, kIdNo, "No")},
                              {kIdCancel, ButtonText(kYesNoCancelTemplate, kIdCancel, "Cancel")}},
                             m_pParent);
    window.FitToText(false);
    QTimer settled;
    if (m_bSettledNo) {
        // Clicking the real button sends the automatic answer down the same path as the user's No.
        // The visibility test keeps a later tick from clicking once the box has closed.
        QObject::connect(&settled, &QTimer::timeout, &window, [this, &window] {
            if (window.isVisible() && m_bSettledNo())
                window.Button(kIdNo)->click();
        });
        // Repeats every 100 milliseconds while the box runs. The timer is declared after the
        // window, so it is destroyed first and cannot fire into a dead one.
        settled.start(100);
    }
    const int result = app::RunModal(window);
    if (result == QDialog::Accepted)
        m_nResult = 2;
    else if (window.PressedId() == kIdNo)
        m_nResult = 1;
    else
        m_nResult = 0;
    // No and Cancel both return 2 here; only m_nResult separates them, as 1 and 0.
    return result == QDialog::Accepted ? kIdOk : kIdCancel;
}

void ShowMessage(int nStringId, QWidget *parent)
{
    CMessageDlg box(parent);
    box.m_strText = app::LoadString(nStringId);
    box.m_nStringId = nStringId;
    box.DoModal();
}

void ShowMessageText(const QString &text, const QString &caption, QWidget *parent)
{
    CMessageDlg box(parent);
    box.m_strText = text;
    box.m_strCaption = caption;
    box.DoModal();
}

// True only for the OK button; Cancel, Escape and the close box all give false.
bool Confirm(int nStringId, QWidget *parent)
{
    CConfirmDlg box(parent);
    box.m_strText = app::LoadString(nStringId);
    box.m_nStringId = nStringId;
    return box.DoModal() == kIdOk;
}
