/*
 * Builds the simulation panels and carries each user action from a control to the view's
 * simulation data and blocks. A control's signal reaches a handler, which takes the new value from
 * the PanelLogic rules, brings the sibling controls into line and passes the value on to the view.
 * The edit's change handler is part of that path, so setting an edit's text from code also applies
 * the value unless m_bFollowing or m_bShowing is set around it. The Follow methods go the other
 * way and show a value without sending it back. Controls are found by their numeric id, kept as
 * the object name.
 */
#include "sim/SimPanels.h"

#include "app/AppResources.h"
#include "app/QuillPCDoc.h"
#include "dialogs/HoverButton.h"
#include "dialogs/MaskedEdit.h"
#include "model/Blocks.h"
#include "model/ItemType.h"
#include "model/OperandTable.h"
#include "res/resource.h"
#include "sim/PanelLogic.h"
#include "view/QuillPCView.h"

#include <QGridLayout>
#include <QIcon>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace simpanels;

namespace {

// Scroll code of a slider action.
int ScrollCodeOf(int nAction)
{
    // Jumps to either end of the slider fall under the default with everything else, and the
    // scroll rules leave the value alone for that code.
    switch (nAction) {
    case QAbstractSlider::SliderSingleStepSub: return kLineLeft;
    case QAbstractSlider::SliderSingleStepAdd: return kLineRight;
    case QAbstractSlider::SliderPageStepSub: return kPageLeft;
    case QAbstractSlider::SliderPageStepAdd: return kPageRight;
    case QAbstractSlider::SliderMove: return kThumbTrack;
    default: return kEndScroll;
    }
}

QSlider *NewSlider(QWidget *parent, int nMax)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, nMax);
    // A page of 100 positions is one volt on the analog sliders, the same step ScrollAnalogValue
    // takes on the value itself.
    slider->setPageStep(100);
    slider->setMinimumWidth(160);
    return slider;
}

// A round state picture: the four pictures of the digital I/O panel.
QPixmap StatePicture(const QColor &fill)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return picture;
}

// The change handler of an edit runs for the text the edit ends up with: when the mask reshapes
// a text, the handler already ran for the reshaped text and skips the stale one.
template <class Handler>
void OnEditChange(CMaskedEdit *edit, QObject *context, Handler handler)
{
    // The handler gets no text and reads the edit itself. Passing the context object ends the
    // connection when the panel is destroyed, so the captured panel is not used after that.
    QObject::connect(edit, &QLineEdit::textChanged, context, [edit, handler](const QString &text) {
        if (text == edit->text())
            handler();
    });
}

std::string TextOf(const CMaskedEdit *edit)
{
    return edit->text().toStdString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CSpinButton
// ---------------------------------------------------------------------------------------------
CSpinButton::CSpinButton(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *up = new QToolButton(this);
    auto *down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    up->setObjectName(QStringLiteral("up"));
    down->setObjectName(QStringLiteral("down"));
    for (QToolButton *b : {up, down}) {
        b->setFixedSize(18, 11);
        // A button held down keeps emitting clicked, so each repeat makes another step of 1.
        b->setAutoRepeat(true);
        layout->addWidget(b);
    }
    connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
}

// Moves the position into the new range without a signal; a caller that needs the panel to follow
// has to update it. nLow must not exceed nHigh, which std::clamp requires.
void CSpinButton::SetRange(int nLow, int nHigh)
{
    m_nLow = nLow;
    m_nHigh = nHigh;
    m_nPos = std::clamp(m_nPos, m_nLow, m_nHigh);
}

// Emits nothing, unlike Step, so a handler of scrolled can set the position without calling itself
// again.
void CSpinButton::SetPos(int nPos)
{
    m_nPos = std::clamp(nPos, m_nLow, m_nHigh);
}

// The signal goes out even at the end of the range, where the position stays as it was.
void CSpinButton::Step(int nDelta)
{
    SetPos(m_nPos + nDelta);
    Q_EMIT scrolled(kThumbPosition, m_nPos);
}

// ---------------------------------------------------------------------------------------------
// CSimPanelDlg
// ---------------------------------------------------------------------------------------------
// Without a parent of its own a panel belongs to the view's window, and so to the main window: it
// stays in front of that window when the diagram is clicked, and goes with the project.
CSimPanelDlg::CSimPanelDlg(int nTemplate, CQuillPCView *pView, QWidget *parent)
    : QDialog(parent ? parent : pView), m_pView(pView), m_nTemplate(nTemplate)
{
    setModal(false);
    setWindowTitle(app::DialogCaption(nTemplate));
}

QWidget *CSimPanelDlg::Control(int nId) const
{
    // The search goes through nested children too, which finds the toggle buttons inside their
    // group box. The result is null for an id the panel does not have.
    return findChild<QWidget *>(QString::number(nId));
}

QString CSimPanelDlg::ControlText(int nId) const
{
    return app::DialogControlText(m_nTemplate, nId);
}

QAbstractButton *CSimPanelDlg::AddCloseButton()
{
    auto *close = Named(new QPushButton(ControlText(2), this), 2);
    // In a dialog a push button is auto-default unless told otherwise, and Enter could then press
    // it.
    close->setAutoDefault(false);
    // Hiding keeps the panel object with its values and connections, so it can be shown again as
    // it was.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    return close;
}

void CSimPanelDlg::keyPressEvent(QKeyEvent *event)
{
    // Enter and Escape would end the dialog; the panel stays open until its command closes it.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

int CSimPanelDlg::ModelFlags() const
{
    // Without a view or a document the flags read 0, which the rules take as the small unit with
    // analog inputs.
    return m_pView && m_pView->GetDocument() ? m_pView->GetDocument()->m_nModelFlags : 0;
}

// ---------------------------------------------------------------------------------------------
// CIOSimDlg
// ---------------------------------------------------------------------------------------------
CIOSimDlg::CIOSimDlg(CQuillPCView *pView, QWidget *parent) : CSimPanelDlg(IDD_IO_SIM, pView, parent)
{
    // The order is button on, button off, lamp on, lamp off. Show computes its index from this
    // order, and the picture ids below follow it as well.
    m_pictures = {StatePicture(QColor(0, 200, 0)), StatePicture(QColor(210, 210, 210)),
                  StatePicture(QColor(255, 40, 40)), StatePicture(QColor(90, 90, 90))};
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    // The hidden pictures the buttons and lamps copy.
    const int pictureIds[] = {IDC_IOSIM_BUTTON_ON, IDC_IOSIM_BUTTON_OFF, IDC_IOSIM_LAMP_ON, IDC_IOSIM_LAMP_OFF};
    for (int k = 0; k < 4; ++k) {
        auto *picture = Named(new QLabel(this), pictureIds[k]);
        picture->setPixmap(m_pictures[static_cast<std::size_t>(k)]);
        picture->hide();
    }
    // Kinds in the panel's rows: I, X, M, N buttons, then Q, Y lamps.
    const int rows[] = {0, 1, 4, 5, 2, 3};
    // Indexed by kind, not by panel row: row 2 holds kind 4 and so takes 15 points. The counts
    // have to agree with those in IoControlId, which gives 0 for a point beyond its own.
    const int counts[] = {12, 12, 8, 12, 15, 15};
    for (int r = 0; r < 6; ++r) {
        const int nKind = rows[r];
        const bool bLamp = nKind == 2 || nKind == 3;
        grid->addWidget(new QLabel(ControlText(IoControlId(nKind, 0)), this), r, 0);
        for (int i = 0; i < counts[nKind]; ++i) {
            const int nId = IoControlId(nKind, i);
            QWidget *control = nullptr;
            if (bLamp) {
                auto *lamp = new QLabel(this);
                lamp->setAlignment(Qt::AlignCenter);
                control = lamp;
            } else {
                auto *button = new QToolButton(this);
                button->setIconSize(QSize(16, 16));
                button->setAutoRaise(true);
                connect(button, &QToolButton::clicked, this, [this, nId] { OnCommand(nId); });
                control = button;
            }
            control->setToolTip(QString::number(i + 1));
            // Named has to come before Show, because Show finds the control by the name it is
            // given here.
            grid->addWidget(Named(control, nId), r, i + 1);
            Show(nId, 0);
        }
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddCloseButton());
    layout->addLayout(buttons);
}

void CIOSimDlg::Show(int nId, int nState)
{
    QWidget *control = Control(nId);
    if (control == nullptr)
        return;
    const int nKind = IoControlOf(nId).nKind;
    const bool bLamp = nKind == 2 || nKind == 3;
    // Lamps start at 2 and the off picture comes second in each pair, so a lit lamp takes picture
    // 2 and a button that is off takes picture 1.
    const QPixmap &picture = m_pictures[static_cast<std::size_t>((bLamp ? 2 : 0) + (nState ? 0 : 1))];
    if (auto *lamp = qobject_cast<QLabel *>(control))
        lamp->setPixmap(picture);
    else if (auto *button = qobject_cast<QToolButton *>(control))
        button->setIcon(QIcon(picture));
    // The picture cannot be read back as a state, so the state is kept as a property for
    // ShownState.
    control->setProperty("state", nState ? 1 : 0);
}

// Gives 0 or 1 as last shown by Show, or -1 when the panel has no such control.
int CIOSimDlg::ShownState(int nId) const
{
    const QWidget *control = Control(nId);
    return control ? control->property("state").toInt() : -1;
}

// Redraws each button and lamp from the simulation's image. ImagePoint counts from 1 while the
// control ids count from 0, and a point it gives no address for is shown as off.
void CIOSimDlg::UpdateStates(CQuillPCView &view)
{
    const int counts[] = {12, 12, 8, 12, 15, 15};
    for (int nKind = 0; nKind < 6; ++nKind) {
        for (int i = 0; i < counts[nKind]; ++i) {
            const int *pPoint = view.m_sim.ImagePoint(nKind, i + 1);
            Show(IoControlId(nKind, i), pPoint && *pPoint ? 1 : 0);
        }
    }
}

// Gives the block that stands for an image point the state of a click. A diagram without such a
// block, or one whose block is forced, is left unchanged. For analog inputs the value is read from
// m_fAnalogIn, so OnCommand calls SetAnalogIn first.
void CIOSimDlg::SetOperandState(const std::string &prefix, int nIndex, int nState)
{
    if (m_pView == nullptr)
        return;
    CItemBase *pItem = m_pView->m_items.GetAt(m_pView->m_items.FindByName(OperandName(prefix, nIndex)));
    if (pItem == nullptr || pItem->m_bForced)
        return;
    switch (pItem->m_nType) {
    case ITEM_INPUT:
        if (auto *p = dynamic_cast<CInput *>(pItem))
            p->m_nRunValue = 1;
        break;
    case ITEM_AINPUT:
        // The run's value: the block's own value is the project's.
        if (auto *p = dynamic_cast<CAinput *>(pItem); p && nIndex >= 0 && nIndex < 8)
            p->m_fRunValue = m_pView->m_sim.m_fAnalogIn[static_cast<std::size_t>(nIndex)];
        break;
    case ITEM_X:
        if (auto *p = dynamic_cast<CX *>(pItem))
            p->m_nRunValue = 1;
        break;
    case ITEM_MARKER:
        if (auto *p = dynamic_cast<CMarker *>(pItem))
            p->m_nRunValue = 1;
        break;
    case ITEM_NMARKER:
        if (auto *p = dynamic_cast<CNMarker *>(pItem))
            p->m_nRunValue = 1;
        break;
    default:
        break;
    }
    // The old state has to be saved before it is overwritten, so that the block holds both sides
    // of the change.
    pItem->m_nPrevState = pItem->m_nState;
    pItem->m_nState = nState;
}

// Inverts one image point and carries the change to the control, the block and, for an input that
// echoes an analog channel, to that channel. ClassifyIoClick decides first whether the click
// counts at all; lamps and inputs the model lacks end there with nothing changed.
void CIOSimDlg::OnCommand(int nId)
{
    if (m_pView == nullptr)
        return;
    CQuillPCView &view = *m_pView;
    const IoClick click = ClassifyIoClick(nId, ModelFlags(), view.m_bSimulate != 0, view.m_bOnline != 0);
    if (click.action == IoClick::None)
        return;
    const IoControl control = IoControlOf(nId);
    int *pPoint = view.m_sim.ImagePoint(control.nKind, click.nIndex + 1);
    if (pPoint == nullptr)
        return;
    const int nNew = *pPoint ? 0 : 1;
    *pPoint = nNew;
    Show(nId, nNew);
    const std::string prefix(1, click.kind);
    if (click.action == IoClick::Echo) {
        const int c = click.nChannel;
        CAnalogInputDlg *analog = view.m_pAnalogInputDlg.get();
        // The channel gets the value at which its echo switches, so input and voltage agree:
        // switching input 9 on sets channel 0 to 9.98, and switching it off sets 4.99.
        view.SetAnalogIn(c, nNew ? kEchoOnValue : kEchoOffValue, analog);
        if (analog != nullptr) {
            // The lamp command sets the channel to the same value and re-evaluates the echo from
            // the opposite state, so that it follows this click.
            analog->m_bDigital[static_cast<std::size_t>(c)] = nNew ? 0 : 1;
            analog->OnCommand(nNew ? IDC_AIN_LAMP_FIRST + 2 * c : IDC_AIN_LAMP_FIRST + 2 * c + 1);
        }
        // The analog block of the channel is updated here, and the input's own block just after it
        // under the clicked kind's letter.
        SetOperandState("Ai", c, nNew);
    }
    SetOperandState(prefix, click.nIndex, nNew);
    // Set for markers while online only. The callback may be unset, so it is tested before the
    // call.
    if (click.bWriteDevice && view.m_writeBitToDevice)
        view.m_writeBitToDevice(OperandName(prefix, click.nIndex), nNew);
    view.InvalidateView();
}

// ---------------------------------------------------------------------------------------------
// CTogglePanelDlg
// ---------------------------------------------------------------------------------------------
CTogglePanelDlg::CTogglePanelDlg(CQuillPCView *pView, QWidget *parent)
    : CSimPanelDlg(IDD_TOGGLE_PANEL, pView, parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *frame = Named(new QGroupBox(ControlText(IDC_TOGGLE_FRAME), this), IDC_TOGGLE_FRAME);
    auto *grid = new QGridLayout(frame);
    grid->setSpacing(2);
    for (int k = 0; k < CToggleTable::kEntries; ++k) {
        const int nId = IDC_TOGGLE_FIRST + k;
        auto *button = Named(new QPushButton(QStringLiteral("0"), frame), nId);
        button->setFixedSize(26, 22);
        button->setAutoDefault(false);
        button->setToolTip(QString::number(k + 1));
        connect(button, &QPushButton::clicked, this, [this, nId] { OnCommand(nId); });
        // Eight buttons fill a row: k = 9 is entry 10 and sits in the second column of the second
        // row.
        grid->addWidget(button, k / 8, k % 8);
    }
    layout->addWidget(frame);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddCloseButton());
    layout->addLayout(buttons);
}

// Copies the table into m_anState and the button texts. Toggle inverts m_anState and not the
// table's value, so this has to run after the table has been changed elsewhere, or the next click
// starts from an old state.
void CTogglePanelDlg::Refresh()
{
    if (m_pView == nullptr || !m_pView->m_sim.m_pToggleTable)
        return;
    for (int k = 0; k < CToggleTable::kEntries; ++k) {
        const int v = m_pView->m_sim.m_pToggleTable->Value(k + 1);
        m_anState[static_cast<std::size_t>(k)] = v;
        if (auto *button = qobject_cast<QPushButton *>(Control(IDC_TOGGLE_FIRST + k)))
            button->setText(v ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void CTogglePanelDlg::OnCommand(int nId)
{
    // The link area belongs to the controllers while online.
    if (m_pView != nullptr && m_pView->m_bOnline)
        return;
    if (nId >= IDC_TOGGLE_FIRST && nId < IDC_TOGGLE_FIRST + CToggleTable::kEntries)
        Toggle(nId);
}

// Does not look at the online state itself; OnCommand does that before calling it. Without a table
// the click still changes the panel's own state and text.
void CTogglePanelDlg::Toggle(int nId)
{
    const int k = nId - IDC_TOGGLE_FIRST;
    if (k < 0 || k >= CToggleTable::kEntries)
        return;
    int &state = m_anState[static_cast<std::size_t>(k)];
    state = state ? 0 : 1;
    // Table entries count from 1, so the first button writes entry 1.
    if (m_pView != nullptr && m_pView->m_sim.m_pToggleTable)
        m_pView->m_sim.m_pToggleTable->SetValue(k + 1, state);
    if (auto *button = qobject_cast<QPushButton *>(Control(nId)))
        button->setText(state ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------------------
// CAnalogInputDlg
// ---------------------------------------------------------------------------------------------
CAnalogInputDlg::CAnalogInputDlg(CQuillPCView *pView, QWidget *parent)
    : CSimPanelDlg(IDD_ANALOG_INPUT, pView, parent)
{
    // Read once, when the panel is built; the number of visible rows is settled here.
    m_nChannels = AnalogInputChannels(ModelFlags());
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    // All four rows are built on every model and the surplus ones are only hidden. The handlers
    // use the controls of channels 0 to 3 without a null test and depend on this.
    for (int c = 0; c < 4; ++c) {
        auto *label = new QLabel(ControlText(IDC_AIN_EDIT_1 + c), this);
        auto *edit = Named(new CMaskedEdit(QStringLiteral("#.##"), this), IDC_AIN_EDIT_1 + c);
        edit->setFixedWidth(60);
        auto *spin = Named(new CSpinButton(this), IDC_AIN_SPIN_1 + c);
        spin->SetRange(0, kAnalogMaxPosition);
        auto *slider = Named(NewSlider(this, kAnalogMaxPosition), IDC_AIN_SLIDER_1 + c);
        auto *on = Named(new CHoverButton(QStringLiteral("1"), this), IDC_AIN_LAMP_FIRST + 2 * c);
        auto *off = Named(new CHoverButton(QStringLiteral("0"), this), IDC_AIN_LAMP_FIRST + 2 * c + 1);
        for (CHoverButton *lamp : {on, off}) {
            lamp->setFixedSize(28, 22);
            lamp->setAutoDefault(false);
            lamp->SetFlatStyle(false, true);
            // The lamp's id is taken back from its object name, so one loop serves both lamps of a
            // pair.
            const int nId = lamp->objectName().toInt();
            connect(lamp, &QPushButton::clicked, this, [this, nId] { OnCommand(nId); });
        }
        QWidget *const row[] = {label, edit, spin, slider, on, off};
        for (int k = 0; k < 6; ++k) {
            grid->addWidget(row[k], c, k);
            // Two channels on the small units: the lower half of the panel is not there.
            row[k]->setVisible(c < m_nChannels);
        }
        OnEditChange(edit, this, [this, c] { OnChangeValue(c); });
        connect(spin, &CSpinButton::scrolled, this,
                [this, c](int nCode, int nPos) { OnVScroll(nCode, nPos, IDC_AIN_SPIN_1 + c); });
        // Qt emits actionTriggered once sliderPosition has moved but before value follows, so the
        // handler reads sliderPosition. What the handler then sets with setValue is where the
        // slider ends up.
        connect(slider, &QSlider::actionTriggered, this, [this, slider, c](int nAction) {
            OnHScroll(ScrollCodeOf(nAction), slider->sliderPosition(), IDC_AIN_SLIDER_1 + c);
        });
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddCloseButton());
    layout->addLayout(buttons);
}

CMaskedEdit *CAnalogInputDlg::Edit(int c) const
{
    return qobject_cast<CMaskedEdit *>(Control(IDC_AIN_EDIT_1 + c));
}

CSpinButton *CAnalogInputDlg::Spin(int c) const
{
    return qobject_cast<CSpinButton *>(Control(IDC_AIN_SPIN_1 + c));
}

QSlider *CAnalogInputDlg::Slider(int c) const
{
    return qobject_cast<QSlider *>(Control(IDC_AIN_SLIDER_1 + c));
}

CHoverButton *CAnalogInputDlg::Lamp(int c, bool bOn) const
{
    return qobject_cast<CHoverButton *>(Control(IDC_AIN_LAMP_FIRST + 2 * c + (bOn ? 0 : 1)));
}

// Shows a value in the spin, the slider and last the edit, whose handler runs OnChangeValue.
// QLineEdit reports only a text that differs, so the callers also call ApplyChannelValue
// themselves and the value is applied even when the text stays the same.
void CAnalogInputDlg::SetChannelValue(int c, float fValue)
{
    if (c < 0 || c > 3)
        return;
    const int nPos = PositionOf(fValue, kAnalogInputMargin);
    Spin(c)->SetPos(nPos);
    Slider(c)->setValue(nPos);
    // The edit's change handler follows at once and applies the value.
    Edit(c)->SetText(QString::asprintf("%.2f", static_cast<double>(fValue)));
}

// Moves the echo by the hysteresis rule and shows it on the lamp pair, of which one is down at a
// time. It changes only the panel's state; ApplyEcho takes that state to the simulation, so this
// has to run first.
void CAnalogInputDlg::UpdateDigitalState(int c, int nPosition)
{
    if (c < 0 || c > 3)
        return;
    int &echo = m_bDigital[static_cast<std::size_t>(c)];
    echo = EchoAfter(echo, nPosition);
    Lamp(c, true)->m_bDown = echo;
    Lamp(c, false)->m_bDown = echo ? 0 : 1;
    // Assigning m_bDown does not repaint by itself, so both lamps are asked to.
    Lamp(c, true)->update();
    Lamp(c, false)->update();
}

void CAnalogInputDlg::ApplyChannelValue(int c, float fValue)
{
    if (m_pView == nullptr || c < 0 || c > 3)
        return;
    ApplyEcho(c);
    m_pView->SetAnalogIn(c, fValue, this);
}

// Writes the channel's echo to its digital input: channel 0 goes to index 8 of m_ioI and to the
// block named for input 9. It uses m_pView without a test, so callers must have checked it.
void CAnalogInputDlg::ApplyEcho(int c)
{
    CQuillPCView &view = *m_pView;
    const int echo = m_bDigital[static_cast<std::size_t>(c)];
    view.m_sim.m_ioI[static_cast<std::size_t>(8 + c)] = echo;
    if (CIOSimDlg *io = view.m_pIOSimDlg.get())
        io->UpdateStates(view);
    if (CItemBase *pInput = view.m_items.GetAt(view.m_items.FindByName(OperandName("I", 8 + c)))) {
        pInput->m_nPrevState = pInput->m_nState;
        pInput->m_nState = echo;
    }
}

// Shows a value that is already set in the view. The guard keeps OnChangeValue from rounding it
// and sending it back through SetAnalogIn, so the echo steps that handler would have done are
// called directly at the end.
void CAnalogInputDlg::FollowChannel(int c, float fValue)
{
    if (m_pView == nullptr || c < 0 || c > 3)
        return;
    m_fValue[static_cast<std::size_t>(c)] = fValue;
    const int nPos = PositionOf(fValue, kAnalogInputMargin);
    m_bFollowing = true;
    Spin(c)->SetPos(nPos);
    Slider(c)->setValue(nPos);
    Edit(c)->SetText(QString::asprintf("%.2f", static_cast<double>(fValue)));
    m_bFollowing = false;
    UpdateDigitalState(c, nPos);
    ApplyEcho(c);
}

// Runs for typing and for texts set by SetChannelValue. It leaves the edit's text alone, so it
// does not start itself again and does not disturb what the user is typing. An emptied edit reads
// as 0 and takes the channel and its echo to 0.
void CAnalogInputDlg::OnChangeValue(int c)
{
    if (m_bFollowing)
        return;
    const float v = NumberOfText(TextOf(Edit(c)));
    const int nPos = PositionOf(v, kAnalogInputMargin);
    // The stored value is rebuilt from the position, so it lies on whole hundredths within 0.00 to
    // 9.99 whatever the text held.
    m_fValue[static_cast<std::size_t>(c)] = static_cast<float>(nPos * 0.01);
    Spin(c)->SetPos(nPos);
    Slider(c)->setValue(nPos);
    // The echo must be current before ApplyChannelValue, whose first step writes it to the input.
    UpdateDigitalState(c, nPos);
    ApplyChannelValue(c, m_fValue[static_cast<std::size_t>(c)]);
}

void CAnalogInputDlg::OnVScroll(int nCode, int nPos, int nSpinId)
{
    if (nCode != kThumbPosition)
        return;
    // The first spin's id takes the 0 branch together with ids outside the four, so the index is
    // within 0 to 3 for whatever id comes in; the third spin gives 2.
    const int c = nSpinId > IDC_AIN_SPIN_1 && nSpinId < IDC_AIN_SPIN_1 + 4 ? nSpinId - IDC_AIN_SPIN_1 : 0;
    m_fValue[static_cast<std::size_t>(c)] = static_cast<float>(nPos * 0.01);
    SetChannelValue(c, m_fValue[static_cast<std::size_t>(c)]);
    ApplyChannelValue(c, m_fValue[static_cast<std::size_t>(c)]);
}

// For line steps ScrollAnalogValue returns the value unchanged, and SetChannelValue then puts the
// slider back to its position.
void CAnalogInputDlg::OnHScroll(int nCode, int nPos, int nSliderId)
{
    const int c = nSliderId > IDC_AIN_SLIDER_1 && nSliderId < IDC_AIN_SLIDER_1 + 4 ? nSliderId - IDC_AIN_SLIDER_1 : 0;
    // A reference into m_fValue: the edit's handler, run inside SetChannelValue, may store the
    // value on whole hundredths, and ApplyChannelValue then gets that stored value.
    float &v = m_fValue[static_cast<std::size_t>(c)];
    v = ScrollAnalogValue(v, nCode, nPos);
    SetChannelValue(c, v);
    ApplyChannelValue(c, v);
}

// Takes a lamp id and sets its channel to the matching switching value. The eight ids are four
// pairs, so k = 5 is channel 2 going off with 4.99. The result is false for any other id, and
// nothing is changed.
bool CAnalogInputDlg::OnCommand(int nId)
{
    const int k = nId - IDC_AIN_LAMP_FIRST;
    if (k < 0 || k >= 8)
        return false;
    const int c = k / 2;
    // These values are positions 998 and 499, the very points where EchoAfter switches, so the
    // echo follows the lamp that was pressed from either state.
    m_fValue[static_cast<std::size_t>(c)] = k % 2 == 0 ? kEchoOnValue : kEchoOffValue;
    SetChannelValue(c, m_fValue[static_cast<std::size_t>(c)]);
    ApplyChannelValue(c, m_fValue[static_cast<std::size_t>(c)]);
    return true;
}

// ---------------------------------------------------------------------------------------------
// CAnalogSimDlg
// ---------------------------------------------------------------------------------------------
int CAnalogSimDlg::EditId(int c)
{
    // The edit ids are listed one by one, whereas sliders and spins are reached by adding the
    // channel to their first id.
    static constexpr int kEdits[] = {IDC_ASIM_EDIT_1, IDC_ASIM_EDIT_2, IDC_ASIM_EDIT_3, IDC_ASIM_EDIT_4};
    return c >= 0 && c < 4 ? kEdits[c] : 0;
}

CAnalogSimDlg::CAnalogSimDlg(CQuillPCView *pView, QWidget *parent) : CSimPanelDlg(IDD_ANALOG_SIM, pView, parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    for (int c = 0; c < 4; ++c) {
        grid->addWidget(new QLabel(ControlText(EditId(c)), this), c, 0);
        auto *edit = Named(new CMaskedEdit(QStringLiteral("#.##"), this), EditId(c));
        edit->setFixedWidth(60);
        auto *slider = Named(NewSlider(this, kAnalogMaxPosition), IDC_ASIM_SLIDER_1 + c);
        auto *spin = Named(new CSpinButton(this), IDC_ASIM_SPIN_1 + c);
        spin->SetRange(0, kAnalogMaxPosition);
        grid->addWidget(edit, c, 1);
        grid->addWidget(spin, c, 2);
        grid->addWidget(slider, c, 3);
        OnEditChange(edit, this, [this, c] { OnChangeValue(c); });
        connect(spin, &CSpinButton::scrolled, this,
                [this, c](int nCode, int nPos) { OnVScroll(nCode, nPos, IDC_ASIM_SPIN_1 + c); });
        connect(slider, &QSlider::actionTriggered, this, [this, slider, c](int nAction) {
            OnHScroll(ScrollCodeOf(nAction), slider->sliderPosition(), IDC_ASIM_SLIDER_1 + c);
        });
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddCloseButton());
    layout->addLayout(buttons);
    // The panel opens on the view's values.
    for (int c = 0; c < 4; ++c) {
        // The panel's channels 0 to 3 are the simulation's 4 to 7. The handlers are connected by
        // now, so a text set by ShowValue also passes through OnChangeValue.
        m_fValue[static_cast<std::size_t>(c)] = pView ? pView->m_sim.m_fAnalogIn[static_cast<std::size_t>(4 + c)] : 0.0f;
        ShowValue(c, m_fValue[static_cast<std::size_t>(c)]);
    }
}

CMaskedEdit *CAnalogSimDlg::Edit(int c) const
{
    return qobject_cast<CMaskedEdit *>(Control(EditId(c)));
}

CSpinButton *CAnalogSimDlg::Spin(int c) const
{
    return qobject_cast<CSpinButton *>(Control(IDC_ASIM_SPIN_1 + c));
}

QSlider *CAnalogSimDlg::Slider(int c) const
{
    return qobject_cast<QSlider *>(Control(IDC_ASIM_SLIDER_1 + c));
}

// The common end of each change made on this panel: slider and spin only set the edit's text, and
// this handler takes it from there. Moving the slider here starts nothing further, because only
// actionTriggered is connected and setValue does not emit it.
void CAnalogSimDlg::OnChangeValue(int c)
{
    if (m_bFollowing)
        return;
    const float v = NumberOfText(TextOf(Edit(c)));
    // The number is kept as read and not rebuilt from the position, as CAnalogInputDlg does.
    m_fValue[static_cast<std::size_t>(c)] = v;
    const int nPos = PositionOf(v, kAnalogSimMargin);
    Slider(c)->setValue(nPos);
    Spin(c)->SetPos(nPos);
    SetChannelValue(c, v);
}

void CAnalogSimDlg::OnHScroll(int nCode, int nPos, int nSliderId)
{
    const int c = nSliderId - IDC_ASIM_SLIDER_1;
    if (c < 0 || c > 3)
        return;
    float &v = m_fValue[static_cast<std::size_t>(c)];
    v = ScrollAnalogValue(v, nCode, nPos);
    // The value is not applied here; the new text does that through OnChangeValue and
    // SetChannelValue.
    ShowValue(c, v);
}

// Only the text is set, and the handler brings slider, spin and view into line: position 499
// becomes "4.99". The scroll code plays no part.
void CAnalogSimDlg::OnVScroll(int, int nPos, int nSpinId)
{
    const int c = nSpinId - IDC_ASIM_SPIN_1;
    if (c < 0 || c > 3)
        return;
    Edit(c)->SetText(QString::asprintf("%4.2f", nPos * 0.01));
}

void CAnalogSimDlg::SetChannelValue(int c, float fValue)
{
    if (m_pView == nullptr || c < 0 || c > 3)
        return;
    // The offset of 4 is added only at this border; inside the panel a channel is 0 to 3.
    m_pView->SetAnalogIn(4 + c, fValue, this);
}

// Shows a value coming from the view. With the guard set OnChangeValue returns at once, so nothing
// goes back to the view and m_fValue keeps the full value instead of the two decimals shown.
void CAnalogSimDlg::FollowChannel(int c, float fValue)
{
    if (c < 0 || c > 3)
        return;
    m_fValue[static_cast<std::size_t>(c)] = fValue;
    m_bFollowing = true;
    ShowValue(c, fValue);
    m_bFollowing = false;
}

void CAnalogSimDlg::ShowValue(int c, float fValue)
{
    // This position comes from the full value, while the edit's handler works from the rounded
    // text. For 4.996 the slider first goes to 499, then the text "5.00" moves it to 500.
    const int nPos = PositionOf(fValue, kAnalogSimMargin);
    Slider(c)->setValue(nPos);
    Spin(c)->SetPos(nPos);
    // The new text runs the edit's change handler, which applies the value.
    Edit(c)->SetText(QString::asprintf("%4.2f", static_cast<double>(fValue)));
}

// ---------------------------------------------------------------------------------------------
// CValueDlg
// ---------------------------------------------------------------------------------------------
CValueDlg::CValueDlg(CQuillPCView *pView, QWidget *parent) : CSimPanelDlg(IDD_VALUE, pView, parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(ControlText(IDC_VALUE_EDIT), this));
    auto *edit = Named(new CMaskedEdit(QStringLiteral("####"), this), IDC_VALUE_EDIT);
    edit->setFixedWidth(70);
    row->addWidget(edit);
    auto *spin = Named(new CSpinButton(this), IDC_VALUE_SPIN);
    row->addWidget(spin);
    layout->addLayout(row);
    auto *sliderRow = new QHBoxLayout;
    auto *slider = Named(NewSlider(this, kHighSpeedMax), IDC_VALUE_SLIDER);
    sliderRow->addWidget(slider);
    sliderRow->addWidget(Named(new QLabel(this), IDC_VALUE_STATIC));
    layout->addLayout(sliderRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int nId : {1, 2}) {
        auto *button = Named(new QPushButton(ControlText(nId), this), nId);
        button->setAutoDefault(false);
        // The values apply as they change; both buttons only close the window.
        connect(button, &QPushButton::clicked, this, &QWidget::hide);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    OnEditChange(edit, this, [this] { OnChangeValue(); });
    connect(spin, &CSpinButton::scrolled, this, [this](int nCode, int nPos) { OnVScroll(nCode, nPos); });
    connect(slider, &QSlider::actionTriggered, this,
            [this, slider](int nAction) { OnHScroll(ScrollCodeOf(nAction), slider->sliderPosition()); });
}

// Fits the controls to the block type and shows the held value, without writing to the block. The
// value is brought to its position's precision on the way: 4.99 for type 3 becomes position 499
// and then 4.991.
void CValueDlg::SetRangeByType()
{
    const ValueRange range = ValueRangeOf(m_nType);
    if (auto *edit = qobject_cast<CMaskedEdit *>(Control(IDC_VALUE_EDIT))) {
        // A new mask can reshape the text left in the edit. Without the guard the handler would
        // read that text into m_fValue and lose the value that is about to be shown.
        m_bShowing = true;
        edit->SetMask(QString::fromLatin1(range.mask));
        m_bShowing = false;
    }
    if (auto *label = qobject_cast<QLabel *>(Control(IDC_VALUE_STATIC)))
        label->setText(QString::fromLatin1(range.maxText));
    // The ranges come before the position, since both controls cut a position to the range they
    // have: 1000 would end at 999 under the range of type 3.
    if (auto *slider = qobject_cast<QSlider *>(Control(IDC_VALUE_SLIDER)))
        slider->setRange(0, range.nMaxPosition);
    if (auto *spin = qobject_cast<CSpinButton *>(Control(IDC_VALUE_SPIN)))
        spin->SetRange(0, range.nMaxPosition);
    m_nPos = ValuePosition(m_nType, m_fValue);
    ApplyValue();
}

// Makes m_nPos the leading figure: the controls, m_fValue and the text are all derived from it. It
// does not touch the block, so the scroll handlers call UpdateBlock after it.
void CValueDlg::ApplyValue()
{
    if (auto *slider = qobject_cast<QSlider *>(Control(IDC_VALUE_SLIDER)))
        slider->setValue(m_nPos);
    if (auto *spin = qobject_cast<CSpinButton *>(Control(IDC_VALUE_SPIN)))
        spin->SetPos(m_nPos);
    m_fValue = ValueOfPosition(m_nType, m_nPos);
    if (auto *edit = qobject_cast<CMaskedEdit *>(Control(IDC_VALUE_EDIT))) {
        // The edit shows the value as far as its mask holds it; the value itself keeps the
        // position's precision, which the block update that follows takes.
        m_bShowing = true;
        edit->SetText(QString::asprintf("%f", static_cast<double>(m_fValue)));
        m_bShowing = false;
        // With the text selected, the next key typed replaces the whole value.
        edit->selectAll();
    }
}

void CValueDlg::OnHScroll(int nCode, int nPos)
{
    // Pages count from m_nPos, and the slider's position is used for thumb tracking only. At 950 a
    // page right gives 999 for type 3 and 1000 for the others.
    const int nNew = ScrollValuePosition(m_nType, m_nPos, nCode, nPos);
    if (nCode != kPageLeft && nCode != kPageRight && nCode != kThumbTrack)
        return;
    m_nPos = nNew;
    ApplyValue();
    UpdateBlock();
}

void CValueDlg::OnVScroll(int nCode, int nPos)
{
    if (nCode != kThumbPosition)
        return;
    // The spin has already kept this position within the range given by SetRangeByType.
    m_nPos = nPos;
    ApplyValue();
    UpdateBlock();
}

// Takes a typed text to the block. It does not go through ApplyValue, which would rewrite and
// select the text under the user's hands and replace the typed value with that of its position: a
// typed 4.99 stays 4.99 and does not become 4.991.
void CValueDlg::OnChangeValue()
{
    if (m_bShowing)
        return;
    auto *edit = qobject_cast<CMaskedEdit *>(Control(IDC_VALUE_EDIT));
    if (edit == nullptr)
        return;
    const TypedValue typed = ReadTypedValue(m_nType, TextOf(edit));
    m_fValue = typed.fValue;
    // For a high-speed block "1234" becomes "123" with the value 123. The guard keeps the
    // shortened text from starting this handler again.
    if (typed.bCut) {
        m_bShowing = true;
        edit->SetText(QString::fromStdString(typed.cutText));
        m_bShowing = false;
    }
    m_nPos = ValuePosition(m_nType, m_fValue);
    if (auto *slider = qobject_cast<QSlider *>(Control(IDC_VALUE_SLIDER)))
        slider->setValue(m_nPos);
    if (auto *spin = qobject_cast<CSpinButton *>(Control(IDC_VALUE_SPIN)))
        spin->SetPos(m_nPos);
    UpdateBlock();
}

// Shows a value from outside and leaves the block alone. ApplyValue is not used, because it would
// put the position's value in place of fValue and select the text. The guard keeps the handler
// from reading the masked text back.
void CValueDlg::FollowValue(float fValue)
{
    m_fValue = fValue;
    m_nPos = ValuePosition(m_nType, m_fValue);
    if (auto *slider = qobject_cast<QSlider *>(Control(IDC_VALUE_SLIDER)))
        slider->setValue(m_nPos);
    if (auto *spin = qobject_cast<CSpinButton *>(Control(IDC_VALUE_SPIN)))
        spin->SetPos(m_nPos);
    if (auto *edit = qobject_cast<CMaskedEdit *>(Control(IDC_VALUE_EDIT))) {
        m_bShowing = true;
        edit->SetText(QString::asprintf("%f", static_cast<double>(m_fValue)));
        m_bShowing = false;
    }
}

void CValueDlg::UpdateBlock()
{
    if (m_pView == nullptr)
        return;
    // The item is looked up again for each change and has to be of the type the dialog was set up
    // for, so a value is not written to a block of another type that now stands at m_nItem.
    CItemBase *pItem = m_pView->m_items.GetAt(m_nItem);
    if (pItem == nullptr || pItem->m_nType != m_nType)
        return;
    m_pView->SetInputRunValue(*pItem, m_fValue, this);
}
