/*
 * Builds property dialogs as a grid of controls whose captions come from a numbered dialog
 * template, and reads the typed values back with checks. The Add methods fill the grid from top to
 * bottom and record each control under its number, together with its label and whether it is
 * shown. The other methods find controls by that number, so a control has to be added before it
 * can be shown, enabled, filled or read. The Take methods return a value, or nothing once
 * RefuseField has told the user why and put the focus back in the field, so a caller that gets
 * nothing only has to stop.
 */
#include "dialogs/PropertyDlg.h"

#include "app/MessageDlg.h"
#include "dialogs/MaskedEdit.h"
#include "platform/CodePage.h"
#include "platform/DialogRunner.h"
#include "platform/Numbers.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <limits>

QString LoadDlgString(int nStringId)
{
    return platform::CurrentLibrary().LoadString(nStringId);
}

QString ToDisplay(const std::string &bytes)
{
    return platform::ToUnicode(bytes);
}

// OnInitDialog waits for the first show, when the constructors have finished and the caller has
// set the members it starts from. The flag is set before the call, so hiding and showing the
// dialog again does not run it a second time over what the user typed.
void CPropertyDlg::showEvent(QShowEvent *event)
{
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

CPropertyDlg::CPropertyDlg(int nTemplate, QWidget *parent) : QDialog(parent), m_nTemplate(nTemplate)
{
    platform::UseDialogFrame(*this);
    // Without the template the dialog still works, but the title is not set and ControlText gives
    // an empty string for every number.
    if (const auto texts = platform::CurrentLibrary().LoadDialog(nTemplate)) {
        setWindowTitle(texts->caption);
        m_texts = texts->controls;
    }
    m_pGrid = new QGridLayout(this);
    m_pGrid->setColumnMinimumWidth(1, 180);
    // The dialog follows the controls its mode shows: rows hidden by a mode leave no gap, and the
    // dialog does not keep the height of the largest mode it showed.
    m_pGrid->setSizeConstraint(QLayout::SetFixedSize);
}

QString CPropertyDlg::ControlText(int nId) const
{
    const auto it = m_texts.find(nId);
    return it == m_texts.end() ? QString() : it->second;
}

QWidget *CPropertyDlg::Control(int nId) const
{
    const auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second;
}

// Answers from what ShowControl recorded, not from QWidget::isVisible, which is false for every
// control until the dialog itself is on the screen.
bool CPropertyDlg::IsControlShown(int nId) const
{
    const auto it = m_shown.find(nId);
    return it != m_shown.end() && it->second;
}

// Registers a control. With bSameRow false the caller places the widget in the layout itself; with
// true it goes here into the row added last, so a row must already exist.
QWidget *CPropertyDlg::AddRow(int nId, QWidget *pControl, bool bSameRow)
{
    pControl->setObjectName(QString::number(nId));
    m_controls[nId] = pControl;
    m_shown[nId] = true;
    if (bSameRow) {
        m_pGrid->addWidget(pControl, m_nRow - 1, m_nColumn++);
        return pControl;
    }
    // Columns 0 and 1 hold the label and the control of a new row, so the first same-row addition
    // goes to column 2.
    m_nColumn = 2;
    return pControl;
}

QComboBox *CPropertyDlg::AddCombo(int nId, const QStringList &entries)
{
    auto *label = new QLabel(ControlText(nId), this);
    auto *combo = new QComboBox(this);
    combo->addItems(entries);
    // The buddy lets the accelerator in the caption move the focus to the control.
    label->setBuddy(combo);
    m_pGrid->addWidget(label, m_nRow, 0);
    m_pGrid->addWidget(combo, m_nRow, 1);
    ++m_nRow;
    m_labels[nId] = label;
    AddRow(nId, combo, false);
    return combo;
}

QLineEdit *CPropertyDlg::AddEdit(int nId)
{
    auto *label = new QLabel(ControlText(nId), this);
    auto *edit = new QLineEdit(this);
    label->setBuddy(edit);
    m_pGrid->addWidget(label, m_nRow, 0);
    m_pGrid->addWidget(edit, m_nRow, 1);
    ++m_nRow;
    m_labels[nId] = label;
    AddRow(nId, edit, false);
    return edit;
}

// With bSameRow the label and the edit take the next two columns of the last row: after a plain
// row the label goes to column 2 and AddRow puts the edit in column 3.
CMaskedEdit *CPropertyDlg::AddMaskedEdit(int nId, bool bSameRow)
{
    auto *label = new QLabel(ControlText(nId), this);
    // Every masked edit starts without a mask; the dialog's initialisation sets the real one.
    auto *edit = new CMaskedEdit(QString(), this);
    // What the user types is stored as typed or refused by OK, never cut to the mask unseen.
    edit->KeepUnfitEntries(true);
    label->setBuddy(edit);
    m_labels[nId] = label;
    if (bSameRow) {
        m_pGrid->addWidget(label, m_nRow - 1, m_nColumn++);
        AddRow(nId, edit, true);
        return edit;
    }
    m_pGrid->addWidget(label, m_nRow, 0);
    m_pGrid->addWidget(edit, m_nRow, 1);
    ++m_nRow;
    AddRow(nId, edit, false);
    return edit;
}

QLabel *CPropertyDlg::AddStatic(int nId, bool bSameRow)
{
    auto *label = new QLabel(ControlText(nId), this);
    if (!bSameRow)
        m_pGrid->addWidget(label, m_nRow++, 0, 1, 3);
    AddRow(nId, label, bSameRow);
    return label;
}

// The labels share one box layout that takes a single grid row, so their widths do not depend on
// the grid's columns. AddRow only registers them here, which is why it gets false.
void CPropertyDlg::AddStaticRow(std::initializer_list<int> ids)
{
    auto *row = new QHBoxLayout;
    for (const int id : ids) {
        auto *label = new QLabel(ControlText(id), this);
        row->addWidget(label);
        AddRow(id, label, false);
    }
    row->addStretch();
    m_pGrid->addLayout(row, m_nRow++, 0, 1, 3);
}

QRadioButton *CPropertyDlg::AddRadio(int nId, QButtonGroup *pGroup, bool bSameRow)
{
    auto *radio = new QRadioButton(ControlText(nId), this);
    // The button's id is the number of buttons already in the group: the first radio gets 0, the
    // second 1. Changing the order of the calls therefore changes the ids.
    pGroup->addButton(radio, static_cast<int>(pGroup->buttons().size()));
    if (!bSameRow)
        m_pGrid->addWidget(radio, m_nRow++, 0, 1, 2);
    AddRow(nId, radio, bSameRow);
    return radio;
}

// The two buttons are not registered through AddRow, so Control, ShowControl and EnableControl do
// not find them under 1 and 2.
void CPropertyDlg::AddButtons()
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = new QPushButton(ControlText(1).isEmpty() ? QStringLiteral("OK") : ControlText(1), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto *cancel =
        new QPushButton(ControlText(2).isEmpty() ? QStringLiteral("Cancel") : ControlText(2), this);
    cancel->setObjectName(QStringLiteral("2"));
    row->addWidget(ok);
    row->addWidget(cancel);
    m_pGrid->addLayout(row, m_nRow++, 0, 1, 3);
    // accept is virtual, so a derived dialog's override runs on OK and can keep the dialog open by
    // not calling the base.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CPropertyDlg::ShowControl(int nId, bool bShow)
{
    // Recorded even when no control has this number. IsFieldEditable relies on it to leave hidden
    // fields unread.
    m_shown[nId] = bShow;
    if (QWidget *w = Control(nId))
        w->setVisible(bShow);
    if (const auto it = m_labels.find(nId); it != m_labels.end())
        it->second->setVisible(bShow);
}

void CPropertyDlg::EnableControl(int nId, bool bEnable)
{
    if (QWidget *w = Control(nId))
        w->setEnabled(bEnable);
}

// An unknown number gives a null widget, which both casts pass on as null, so nothing happens. A
// combo box or a radio button is left alone as well.
void CPropertyDlg::SetControlText(int nId, const QString &text)
{
    QWidget *w = Control(nId);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
}

QString CPropertyDlg::GetControlText(int nId) const
{
    QWidget *w = Control(nId);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    return {};
}

// Turns a caption into a name for messages: "&Time 1 :" gives "Time 1", and "R&&D:" gives "R&D".
QString CPropertyDlg::FieldName(int nId) const
{
    QString name = ControlText(nId);
    // "&&" stands for one "&"; a single "&" marks the accelerator.
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
    // The placeholder kept the doubled "&" out of the removal of single ones, so the real
    // character comes back only now.
    name.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    name = name.trimmed();
    // 0xFF1A is the full-width colon of East Asian captions. Trimming inside the loop also removes
    // the space before a colon.
    while (name.endsWith(QLatin1Char(':')) || name.endsWith(QChar(0xFF1A)))
        name = name.chopped(1).trimmed();
    return name;
}

// An empty text means the string nStringId itself is the reason, and an empty strName means the
// field's caption is used. A field without a caption gets the reason alone.
void CPropertyDlg::RefuseField(int nId, int nStringId, const QString &text, const QString &strName)
{
    const QString reason = text.isEmpty() ? LoadDlgString(nStringId) : text;
    const QString name = strName.isEmpty() ? FieldName(nId) : strName;
    // Both values go in with one arg call, so a "%2" inside the name is not taken for a place to
    // fill.
    ShowMessageId(nStringId, name.isEmpty() ? reason : LoadDlgString(IDS_FIELD_REFUSED).arg(name, reason));
    if (QWidget *w = Control(nId)) {
        w->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->selectAll();
    }
}

std::optional<std::string> CPropertyDlg::TakeTypedText(int nId)
{
    const QString text = GetControlText(nId);
    if (auto bytes = platform::FromUnicodeExact(text))
        return bytes;
    RefuseField(nId, IDS_TEXT_NOT_IN_CODE_PAGE,
                LoadDlgString(IDS_TEXT_NOT_IN_CODE_PAGE)
                    .arg(platform::CharactersNotInCodePage(text, platform::ProjectCodePage())));
    return std::nullopt;
}

// Both limits are allowed values. An empty result means the message has already been shown.
std::optional<int> CPropertyDlg::TakeInt(int nId, int nMin, int nMax)
{
    const QString text = GetControlText(nId).trimmed();
    const QString range = LoadDlgString(IDS_OUT_OF_RANGE).arg(nMin).arg(nMax);
    bool ok = false;
    const int value = text.toInt(&ok);
    // This branch only picks the message. With limits 0 and 100, "abc" is not a number, "250.5" is
    // out of range, and "12,5" is told that a whole number from 0 to 100 is wanted.
    if (!ok) {
        // A number that is no whole one, or one too long for the field, is still a number: the
        // user is told what the field takes instead.
        QString typed = text;
        typed.replace(QLatin1Char(','), QLatin1Char('.'));
        const std::optional<double> number = platform::ParseNumber(typed.toStdString());
        if (!number)
            RefuseField(nId, IDS_NOT_A_NUMBER);
        else if (*number < nMin || *number > nMax)
            RefuseField(nId, IDS_OUT_OF_RANGE, range);
        else if (nMin == std::numeric_limits<int>::min() && nMax == std::numeric_limits<int>::max())
            RefuseField(nId, IDS_WHOLE_NUMBER); // a field that checks its range itself, after
        else
            RefuseField(nId, IDS_WHOLE_NUMBER, LoadDlgString(IDS_WHOLE_NUMBER) + QLatin1Char(' ') + range);
        return std::nullopt;
    }
    if (value < nMin || value > nMax) {
        RefuseField(nId, IDS_OUT_OF_RANGE, range);
        return std::nullopt;
    }
    return value;
}

std::optional<float> CPropertyDlg::TakeFloat(int nId)
{
    // Read with a point whatever the desktop's locale; a user's one "," is the separator too.
    QString text = GetControlText(nId).trimmed();
    // "2,5" reads as 2.5. Text that has a point as well, or several commas, is left as typed,
    // because its commas cannot all be the decimal separator.
    if (!text.contains(QLatin1Char('.')) && text.count(QLatin1Char(',')) == 1)
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    // "nan" would pass every range check and "inf" read as a value: neither is a number to store.
    const std::optional<double> value = platform::ParseNumber(text.toStdString());
    // The size is checked while the value is still a double: converting one beyond the float
    // range, such as 1e39, has no defined result.
    if (!value || std::abs(*value) > std::numeric_limits<float>::max()) {
        RefuseField(nId, IDS_NOT_A_NUMBER);
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

// A hidden or disabled field returns fKept unchecked, so a value the user cannot reach never
// blocks OK. The limits are allowed values, and nDecimals only shapes their text in the message.
std::optional<float> CPropertyDlg::TakeFloat(int nId, float fMin, float fMax, float fKept, int nDecimals)
{
    if (!IsFieldEditable(nId))
        return fKept;
    const auto value = TakeFloat(nId);
    if (!value)
        return std::nullopt;
    if (*value < fMin || *value > fMax) {
        RefuseOutOfRange(nId, fMin, fMax, nDecimals);
        return std::nullopt;
    }
    return value;
}

void CPropertyDlg::RefuseOutOfRange(int nId, double fMin, double fMax, int nDecimals)
{
    RefuseField(nId, IDS_OUT_OF_RANGE,
                LoadDlgString(IDS_OUT_OF_RANGE)
                    .arg(QString::fromStdString(platform::FixedText(fMin, nDecimals)),
                         QString::fromStdString(platform::FixedText(fMax, nDecimals))));
}

bool CPropertyDlg::IsFieldEditable(int nId) const
{
    const QWidget *w = Control(nId);
    return w != nullptr && IsControlShown(nId) && w->isEnabled();
}

std::optional<double> CPropertyDlg::TakeMaskedValue(int nId, double fKept, std::optional<CRange> range)
{
    const auto *edit = qobject_cast<const CMaskedEdit *>(Control(nId));
    if (edit == nullptr || !IsFieldEditable(nId))
        return fKept;
    const QString mask = edit->Mask();
    const qsizetype point = mask.indexOf(QLatin1Char('.'));
    // The places after the point are the decimals; a mask without a point has none.
    const int nDecimals = point < 0 ? 0 : static_cast<int>(mask.size() - point - 1);
    if (!range && !mask.isEmpty()) {
        // The largest number the mask holds: every digit place a 9.
        QString largest = mask;
        largest.replace(QLatin1Char('#'), QLatin1Char('9'));
        range = CRange{0, largest.toDouble()};
    } else if (!range) {
        range = CRange{0, std::numeric_limits<double>::max()};
    }
    // A range may bring its own message, which then replaces the one that states the limits.
    const auto refuseRange = [&] {
        if (range->nMessage != 0) {
            RefuseField(nId, range->nMessage);
            return;
        }
        RefuseOutOfRange(nId, range->fMin, range->fMax, nDecimals);
    };
    const QString text = edit->GetText();
    if (text.isEmpty()) {
        RefuseField(nId, IDS_NOT_A_NUMBER);
        return std::nullopt;
    }
    // The range is tested first, since a number too large for the mask is unfit too. With the mask
    // "##.#", "123" is out of range and "1.25" has too many decimals; with "###", "1.5" is not
    // whole.
    if (edit->IsTextUnfit()) {
        // What the mask had no place for, as typed: a number it cannot hold, or no number.
        QString typed = text;
        typed.replace(QLatin1Char(','), QLatin1Char('.'));
        const std::optional<double> number = platform::ParseNumber(typed.toStdString());
        if (!number) {
            RefuseField(nId, IDS_NOT_A_NUMBER);
        } else if (*number < range->fMin || *number > range->fMax) {
            refuseRange();
        } else if (nDecimals == 0) {
            RefuseField(nId, IDS_WHOLE_NUMBER);
        } else {
            RefuseField(nId, IDS_TOO_MANY_DECIMALS, LoadDlgString(IDS_TOO_MANY_DECIMALS).arg(nDecimals));
        }
        return std::nullopt;
    }
    const double value = platform::ReadNumber(text.toLatin1().toStdString());
    if (value < range->fMin || value > range->fMax) {
        refuseRange();
        return std::nullopt;
    }
    return value;
}

// Stops at the first refused field, so the user sees one message and the caller gets no partial
// list. The values keep the order of the fields, and one that is not editable contributes its
// nKept.
std::optional<std::vector<int>> CPropertyDlg::TakeMaskedInts(const std::vector<std::pair<int, int>> &fields)
{
    std::vector<int> values;
    for (const auto &[nId, nKept] : fields) {
        const auto value = TakeMaskedValue(nId, nKept);
        if (!value)
            return std::nullopt;
        // The cast drops decimals, so the masks of these fields should have none.
        values.push_back(static_cast<int>(*value));
    }
    return values;
}

void CPropertyDlg::ShowMessageId(int nStringId)
{
    ShowMessage(nStringId, this);
}

void CPropertyDlg::ShowMessageId(int nStringId, const QString &text)
{
    CMessageDlg box(this);
    box.m_strText = text;
    box.m_nStringId = nStringId;
    box.DoModal();
}

// Does for a standard button box what AddButtons does for its own row: the control number becomes
// the object name and the template gives the text. A button the box lacks is skipped, and an empty
// template text keeps the standard one.
void ApplyTemplateButtons(QDialogButtonBox &buttons, int nTemplate)
{
    const auto texts = platform::CurrentLibrary().LoadDialog(nTemplate);
    const auto name = [&](QDialogButtonBox::StandardButton which, int nId) {
        QPushButton *button = buttons.button(which);
        if (!button)
            return;
        button->setObjectName(QString::number(nId));
        if (texts && !texts->Control(nId).isEmpty())
            button->setText(texts->Control(nId));
    };
    name(QDialogButtonBox::Ok, IDOK);
    name(QDialogButtonBox::Cancel, IDCANCEL);
}
