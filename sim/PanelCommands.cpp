// The view's commands of the simulation panels: each creates its panel's window, shows it when
// hidden and destroys it when visible; where the windows open; the value dialog of a clicked
// high-speed input; and which of the view's floating windows the project frame shows and hides.
#include "view/QuillPCView.h"

#include "app/ChildFrame.h"
#include "app/QuillPCDoc.h"
#include "dialogs/NamedFunctionDlgs.h"
#include "model/Blocks.h"
#include "model/ItemType.h"
#include "model/OperandTable.h"
#include "res/resource.h"
#include "sim/PanelLogic.h"
#include "sim/SimPanels.h"

#include <QScreen>

#include <cmath>

namespace {

constexpr int kFlagHighSpeed = 8;

// Opens a panel of the view with its top-left corner at a point of the screen, or where it covers
// none of the view's other panels nearest to that point, kept on the screen the view is on: a
// window placed past the edge of a small screen could not be reached. A panel hidden by its Close
// button or by the front panel comes back where it was, so its place stays taken.
void PlaceAndShow(QDialog &dialog, QPoint at, CQuillPCView &view, bool bShow = true)
{
    dialog.adjustSize();
    const QScreen *screen = view.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    std::vector<QRect> taken;
    for (const QWidget *panel : CChildFrame::Panels(&view))
        if (panel && panel != &dialog)
            taken.push_back(panel->frameGeometry());
    // Before it is first shown a window knows no frame of its own: it will get one like the main
    // window's.
    QSize size = dialog.frameGeometry().size();
    if (!dialog.isVisible()) {
        const QWidget *main = view.window();
        size += main->frameGeometry().size() - main->geometry().size();
    }
    dialog.move(simpanels::PlaceClear(at, size, taken, available));
    if (bShow)
        dialog.show();
}

// The analog simulation panel sets Ai05 to Ai08: a model with four analog inputs or fewer has
// nothing there to set, and the panel neither opens nor shows in the menu.
bool HasUpperAnalogInputs(const CQuillPCDoc *pDoc)
{
    return pDoc && pDoc->m_pModel && pDoc->m_pModel->m_nAnalogInputs > 4;
}

} // namespace

void CQuillPCView::OnIOSimPanel()
{
    if (!m_pIOSimDlg) {
        m_pIOSimDlg = MakeOwned<CIOSimDlg>(this, this);
        m_pIOSimDlg->UpdateStates(*this);
        // The front panel has terminals of its own: there the panel waits hidden.
        PlaceAndShow(*m_pIOSimDlg, viewport()->mapToGlobal(QPoint(2, 200)), *this, !m_bPanelMode);
    } else if (m_pIOSimDlg->isVisible()) {
        m_pIOSimDlg.reset();
    } else {
        m_pIOSimDlg->show();
    }
    UpdateFrameCommands();
}

bool CQuillPCView::OnUpdateIOSimPanel() const
{
    return (m_bSimulate || m_bOnline) && !m_bPanelMode;
}

void CQuillPCView::OnTogglePanel()
{
    if (!m_pTogglePanelDlg) {
        m_pTogglePanelDlg = MakeOwned<CTogglePanelDlg>(this, this);
        m_pTogglePanelDlg->Refresh();
        m_pTogglePanelDlg->adjustSize();
        const int x = viewport()->width() - m_pTogglePanelDlg->frameGeometry().width();
        PlaceAndShow(*m_pTogglePanelDlg, viewport()->mapToGlobal(QPoint(x, 200)), *this);
    } else if (m_pTogglePanelDlg->isVisible()) {
        m_pTogglePanelDlg.reset();
    } else {
        m_pTogglePanelDlg->show();
    }
    UpdateFrameCommands();
}

bool CQuillPCView::OnUpdateTogglePanel() const
{
    const int nFlags = m_pDocument ? m_pDocument->m_nModelFlags : 0;
    return nFlags == 48 || nFlags == 52;
}

void CQuillPCView::OnAnalogValueDialog()
{
    if (m_pDocument && (m_pDocument->m_nModelFlags & kFlagHighSpeed))
        return;
    if (m_pAnalogInputDlg) {
        if (m_pAnalogInputDlg->isVisible()) {
            m_analogEcho = nullptr;
            m_pAnalogInputDlg.reset();
        } else {
            m_pAnalogInputDlg->show();
        }
        UpdateFrameCommands();
        return;
    }
    m_pAnalogInputDlg = MakeOwned<CAnalogInputDlg>(this, this);
    CAnalogInputDlg &dlg = *m_pAnalogInputDlg;
    for (int c = 0; c < 4; ++c) {
        const auto i = static_cast<std::size_t>(c);
        dlg.m_fValue[i] = m_sim.m_fAnalogIn[i];
        dlg.m_bDigital[i] = m_sim.m_ioI[8 + i];
        // The echo is judged on the scale of the panel's own edits (hundredths), so an echo
        // that is on stays on as the panel opens unless the value says otherwise.
        dlg.UpdateDigitalState(c, simpanels::PositionOf(m_sim.m_fAnalogIn[i], simpanels::kAnalogInputMargin));
        dlg.SetChannelValue(c, m_sim.m_fAnalogIn[i]);
    }
    // Inputs 9 to 12 clicked on the diagram move the channels they echo while the panel is open.
    m_analogEcho = [this](int nChannel, int nState) {
        const int c = nChannel - 1;
        if (!m_pAnalogInputDlg || c < 0 || c > 3)
            return;
        m_pAnalogInputDlg->m_bDigital[static_cast<std::size_t>(c)] = nState ? 0 : 1;
        m_pAnalogInputDlg->OnCommand(IDC_AIN_LAMP_FIRST + 2 * c + (nState ? 0 : 1));
    };
    dlg.adjustSize();
    const QSize view = viewport()->size();
    const QSize size = dlg.frameGeometry().size();
    // At the view's right edge, centred on it from top to bottom.
    const QPoint at(view.width() - size.width(), (view.height() - size.height()) / 2);
    PlaceAndShow(dlg, viewport()->mapToGlobal(at), *this);
    UpdateFrameCommands();
}

bool CQuillPCView::OnUpdateAnalogValueDialog() const
{
    return m_bSimulate && !m_bPanelMode && !(m_pDocument && (m_pDocument->m_nModelFlags & kFlagHighSpeed));
}

void CQuillPCView::OnAnalogSimPanel()
{
    if (m_pAnalogSimDlg) {
        m_pAnalogSimDlg.reset();
    } else if (HasUpperAnalogInputs(m_pDocument)) {
        m_pAnalogSimDlg = MakeOwned<CAnalogSimDlg>(this, this);
        m_pAnalogSimDlg->adjustSize();
        const QSize view = viewport()->size();
        const QSize size = m_pAnalogSimDlg->frameGeometry().size();
        const QPoint at(view.width() - size.width() - 20, view.height() - size.height());
        PlaceAndShow(*m_pAnalogSimDlg, viewport()->mapToGlobal(at), *this);
    }
    UpdateFrameCommands();
}

bool CQuillPCView::OnUpdateAnalogSimPanel() const
{
    return m_bSimulate != 0 && HasUpperAnalogInputs(m_pDocument);
}


void CQuillPCView::OnHSInputSetPanel()
{
    if (!m_pDocument || !(m_pDocument->m_nModelFlags & kFlagHighSpeed))
        return;
    if (!m_pHSInputSetDlg) {
        m_pHSInputSetDlg = MakeOwned<CHSInputSetDlg>(this);
        m_pHSInputSetDlg->m_pView = this;
        m_pHSInputSetDlg->LoadValues();
        // Its initialisation writes the two values to the edits as it is shown.
        PlaceAndShow(*m_pHSInputSetDlg, viewport()->mapToGlobal(QPoint(2, 200)), *this);
    } else if (m_pHSInputSetDlg->isVisible()) {
        m_pHSInputSetDlg.reset();
    } else {
        m_pHSInputSetDlg->show();
    }
    UpdateFrameCommands();
}

bool CQuillPCView::OnUpdateHSInputSetPanel() const
{
    return m_pDocument && (m_pDocument->m_nModelFlags & kFlagHighSpeed);
}

void CQuillPCView::ShowValueDialog(int nItem, CPoint client)
{
    m_pValueDlg.reset();
    const CItemBase *pItem = m_items.GetAt(nItem);
    if (pItem == nullptr)
        return;
    float fValue = 0;
    if (const auto *pHigh = dynamic_cast<const CHSInput *>(pItem); pHigh && pItem->m_nType == ITEM_HSINPUT)
        fValue = static_cast<float>(pHigh->ShownValue());
    else if (const auto *pAnalog = dynamic_cast<const CAinput *>(pItem); pAnalog && pItem->m_nType == ITEM_AINPUT)
        fValue = pAnalog->ShownValue();
    else
        return;
    m_pValueDlg = MakeOwned<CValueDlg>(this, this);
    m_pValueDlg->m_nType = pItem->m_nType;
    m_pValueDlg->m_nItem = nItem;
    m_pValueDlg->m_fValue = fValue;
    m_pValueDlg->SetRangeByType();
    PlaceAndShow(*m_pValueDlg, viewport()->mapToGlobal(QPoint(client.x, client.y)), *this);
}

void CQuillPCView::SetAnalogIn(int nChannel, float fValue, const QWidget *pSource)
{
    m_sim.SetAnalogIn(nChannel, fValue);
    if (CAnalogInputDlg *analog = m_pAnalogInputDlg.get(); analog && analog != pSource && nChannel < 4)
        analog->FollowChannel(nChannel, fValue);
    if (CAnalogSimDlg *upper = m_pAnalogSimDlg.get(); upper && upper != pSource && nChannel >= 4)
        upper->FollowChannel(nChannel - 4, fValue);
    if (CValueDlg *value = m_pValueDlg.get(); value && value != pSource && value->m_nType == ITEM_AINPUT) {
        const CItemBase *pItem = m_items.GetAt(value->m_nItem);
        if (pItem != nullptr && pItem == m_sim.AnalogInputBlock(nChannel))
            value->FollowValue(fValue);
    }
    InvalidateView();
}

void CQuillPCView::SetHSInput(int nInput, int nValue, const QWidget *pSource)
{
    m_sim.SetHSInput(nInput, nValue);
    if (CHSInputSetDlg *settings = m_pHSInputSetDlg.get(); settings && settings != pSource)
        settings->FollowValue(nInput, nValue);
    if (CValueDlg *value = m_pValueDlg.get(); value && value != pSource && value->m_nType == ITEM_HSINPUT) {
        const CItemBase *pItem = m_items.GetAt(value->m_nItem);
        if (pItem != nullptr && CSimulator::HSInputOf(*pItem) == nInput)
            value->FollowValue(static_cast<float>(nValue));
    }
    InvalidateView();
}

void CQuillPCView::SetInputRunValue(CItemBase &input, float fValue, const QWidget *pSource)
{
    if (input.m_strName.empty())
        return;
    const int n = ParseIoNumber(input.m_strName.substr(input.m_strName.size() - 1));
    if (auto *pAnalog = dynamic_cast<CAinput *>(&input); pAnalog && input.m_nType == ITEM_AINPUT) {
        if (n >= 1 && n <= static_cast<int>(m_sim.m_fAnalogIn.size()))
            SetAnalogIn(n - 1, fValue, pSource);
        else
            pAnalog->m_fRunValue = fValue;
    } else if (auto *pHigh = dynamic_cast<CHSInput *>(&input); pHigh && input.m_nType == ITEM_HSINPUT) {
        const int nValue = static_cast<int>(std::trunc(fValue));
        if (n >= 1 && n <= static_cast<int>(m_sim.m_nHSInputValue.size()))
            SetHSInput(n - 1, nValue, pSource);
        else
            pHigh->m_nRunValue = nValue;
    }
    InvalidateView();
}

void CQuillPCView::FollowPanelMode(bool bPanelMode)
{
    if (bPanelMode) {
        // The front panel has terminals and analog buttons of its own.
        if (m_pIOSimDlg)
            m_pIOSimDlg->hide();
        m_pValueDlg.reset();
        if (m_pHSInputSetDlg) {
            m_pHSInputSetDlg->LoadValues();
            m_pHSInputSetDlg->show();
        } else if (m_bSimulate) {
            OnHSInputSetPanel();
        }
        if (m_pAnalogInputDlg)
            m_pAnalogInputDlg->hide();
        return;
    }
    // Back on the diagram: the panels show what was set on the front panel meanwhile.
    if (m_bSimulate && m_pAnalogInputDlg) {
        CAnalogInputDlg &dlg = *m_pAnalogInputDlg;
        for (int c = 0; c < 4; ++c) {
            const auto i = static_cast<std::size_t>(c);
            dlg.m_bDigital[i] = m_sim.m_ioI[8 + i];
            dlg.m_fValue[i] = m_sim.m_fAnalogIn[i];
            dlg.UpdateDigitalState(c, simpanels::PositionOf(m_sim.m_fAnalogIn[i], simpanels::kAnalogInputMargin));
            dlg.SetChannelValue(c, m_sim.m_fAnalogIn[i]);
        }
        dlg.show();
    }
    if (m_pIOSimDlg) {
        m_pIOSimDlg->UpdateStates(*this);
        m_pIOSimDlg->show();
    }
    if (m_pHSInputSetDlg)
        m_pHSInputSetDlg->hide();
}

void CQuillPCView::DestroySimulationPanels()
{
    m_analogEcho = nullptr;
    DropWindow(m_pAnalogInputDlg);
    DropWindow(m_pValueDlg);
    DropWindow(m_pTogglePanelDlg);
    DropWindow(m_pIOSimDlg);
    DropWindow(m_pHSInputSetDlg);
    DropWindow(m_pAnalogSimDlg);
}

bool CQuillPCView::ShowsAnalogSimPanel() const
{
    return HasUpperAnalogInputs(m_pDocument);
}

std::array<QWidget *, CChildFrame::PanelCount> CChildFrame::Panels(CQuillPCView *pView)
{
    std::array<QWidget *, PanelCount> panels{};
    if (pView == nullptr)
        return panels;
    panels[ValueDlg] = pView->m_pValueDlg.get();
    panels[TogglePanel] = pView->m_pTogglePanelDlg.get();
    panels[IOSim] = pView->m_pIOSimDlg.get();
    panels[HSInputSet] = pView->m_pHSInputSetDlg.get();
    panels[AnalogSim] = pView->m_pAnalogSimDlg.get();
    panels[AnalogInput] = pView->m_pAnalogInputDlg.get();
    return panels;
}
