// The property dialog of a block on the diagram, chosen by its type code: filled from the block,
// the document's operand table and the view's modes, written back after OK with the renaming and
// mode work that keeps the diagram consistent, as one undo step when the project changed.
#include "view/QuillPCView.h"

#include "app/ProjectFile.h"
#include "app/QuillPCDoc.h"
#include "dialogs/DialogLogic.h"
#include "dialogs/FunctionDlgs.h"
#include "dialogs/ModeChanges.h"
#include "dialogs/NamedFunctionDlgs.h"
#include "dialogs/OperandDlgs.h"
#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "model/OperandTable.h"
#include "platform/DialogRunner.h"
#include "res/resource.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace {

std::unique_ptr<COperandDlg> OperandDialogOf(int nType)
{
    switch (nType) {
    case 2:
        return std::make_unique<CInputDlg>();
    case 3:
        return std::make_unique<CAinputDlg>();
    case 4:
        return std::make_unique<CHSInputDlg>();
    case 5:
        return std::make_unique<COutputDlg>();
    case 6:
        return std::make_unique<CXDlg>();
    case 7:
        return std::make_unique<CYOutDlg>();
    case 8:
        return std::make_unique<CMarkerDlg>();
    case 9:
        return std::make_unique<CNMarkerDlg>();
    case 10:
        return std::make_unique<CHMIDlg>();
    case 11:
        return std::make_unique<CPWMDlg>();
    case 12:
        return std::make_unique<CShiftDlg>();
    case 13:
        return std::make_unique<CLinkDlg>();
    default:
        return nullptr;
    }
}

// Kind text after the name in the comment dialog of a block without parameters.
QString KindText(int nType)
{
    switch (nType) {
    case 14:
        return QStringLiteral("1 ") + LoadDlgString(IDS_CONSTANT_WORD);
    case 15:
        return QStringLiteral("0 ") + LoadDlgString(IDS_CONSTANT_WORD);
    case 16:
        return LoadDlgString(IDS_KIND_PULSE);
    case 17:
        return LoadDlgString(IDS_KIND_RS);
    case 24:
        return LoadDlgString(IDS_KIND_AND);
    case 25:
        return LoadDlgString(IDS_KIND_AND_EDGE);
    case 26:
        return LoadDlgString(IDS_KIND_NAND);
    case 27:
        return LoadDlgString(IDS_KIND_NAND_EDGE);
    case 28:
        return LoadDlgString(IDS_KIND_OR);
    case 29:
        return LoadDlgString(IDS_KIND_NOR);
    case 30:
        return LoadDlgString(IDS_KIND_XOR);
    case 31:
        return LoadDlgString(IDS_KIND_NOT);
    default:
        return {};
    }
}

} // namespace

void CQuillPCView::EditItemProperties(int nIndex)
{
    CItemBase *pItem = m_items.GetAt(nIndex);
    if (pItem == nullptr || pItem->m_nType == ITEM_SPLIT)
        return;
    const int type = pItem->m_nType;
    CQuillPCDoc *pDoc = GetDocument();
    COperandTable *pTable = OperandTable();
    const int editable = m_bSimulate ? 0 : 1;
    const int modeEditable = (m_bSimulate || m_bOnline) ? 0 : 1;
    bool changed = false;
    std::optional<float> runValue;
    // A comment, a name or a mode with more caption lines changes what the block takes of its page.
    const CRect footprint = modeldraw::Footprint(*pItem);
    // What the project held when the user pressed OK: an OK that leaves it so (every value as it
    // was) is no edit, whatever the dialog wrote back.
    QByteArray stored;
    const auto run = [this, &stored](QDialog &dlg) {
        if (platform::RunModal(dlg) != QDialog::Accepted)
            return false;
        // On the front panel, the panel's edits so far are a step of their own before this one.
        SettlePanelEdits();
        stored = projectfile::StoredContent(*this);
        return true;
    };

    if (auto pDlg = OperandDialogOf(type)) {
        COperandDlg &dlg = *pDlg;
        dlg.m_bEditable = editable;
        dlg.m_pModel = pDoc ? pDoc->m_pModel.get() : nullptr;
        dlg.m_pUsage = pTable;
        dlg.m_strComment = pItem->m_strComment;
        dlg.m_strName = pItem->m_strName;
        // While the diagram runs an input's dialog shows and sets the run's value, as the value
        // dialog beside the block does; the block keeps its own.
        if (auto *p = dynamic_cast<CAinput *>(pItem))
            static_cast<CAinputDlg &>(dlg).m_fValue = m_bSimulate ? p->ShownValue() : p->m_fValue;
        else if (auto *p = dynamic_cast<CHSInput *>(pItem))
            static_cast<CHSInputDlg &>(dlg).m_nValue = m_bSimulate ? p->ShownValue() : p->m_nValue;
        else if (auto *p = dynamic_cast<CHMI *>(pItem))
            static_cast<CHMIDlg &>(dlg).m_nOption = p->m_nSetting;
        else if (auto *p = dynamic_cast<CPWM *>(pItem)) {
            static_cast<CPWMDlg &>(dlg).m_nPulse = p->m_nHigh;
            static_cast<CPWMDlg &>(dlg).m_nPeriod = p->m_nLow;
        } else if (auto *p = dynamic_cast<CShift *>(pItem)) {
            static_cast<CShiftDlg &>(dlg).m_nOutputKind = p->m_nOutputKind;
            static_cast<CShiftDlg &>(dlg).m_nOutputCount = p->m_nOutputCount;
        } else if (auto *p = dynamic_cast<CLink *>(pItem)) {
            auto &link = static_cast<CLinkDlg &>(dlg);
            link.m_nAddressMode = p->m_nAddressMode;
            link.m_nKind = p->m_nParam1;
            link.m_nFirst = p->m_nParam2;
            link.m_nAddress = p->m_nAddress;
            link.m_nCount = p->m_nParam3;
            link.m_nStationGroup = pDoc ? pDoc->m_nStationNo % 8 : 0;
        }
        if (!run(dlg))
            return;
        pItem->m_strComment = dlg.m_strComment;
        if (auto *p = dynamic_cast<CHMI *>(pItem))
            p->m_nSetting = static_cast<CHMIDlg &>(dlg).m_nOption;
        else if (auto *p = dynamic_cast<CPWM *>(pItem)) {
            p->m_nHigh = static_cast<CPWMDlg &>(dlg).m_nPulse;
            p->m_nLow = static_cast<CPWMDlg &>(dlg).m_nPeriod;
        } else if (auto *p = dynamic_cast<CShift *>(pItem)) {
            p->m_nOutputKind = static_cast<CShiftDlg &>(dlg).m_nOutputKind;
            p->m_nOutputCount = static_cast<CShiftDlg &>(dlg).m_nOutputCount;
        } else if (auto *p = dynamic_cast<CLink *>(pItem)) {
            const auto &link = static_cast<CLinkDlg &>(dlg);
            p->m_nAddressMode = link.m_nAddressMode;
            p->m_nParam1 = link.m_nKind;
            p->m_nParam2 = link.m_nFirst;
            p->m_nAddress = link.m_nAddress;
            p->m_nParam3 = link.m_nCount;
        }
        if (pTable)
            dialogs::RenameOperandBlock(*this, *pItem, pTable->Group(dlg.OperandKind()), dlg.m_strName);
        // The simulated value goes to the input the block now names, when the image has it.
        const int index = dlg.FindNameIndex(pItem->m_strName);
        if (m_bSimulate) {
            if (dynamic_cast<CAinput *>(pItem) != nullptr)
                runValue = static_cast<CAinputDlg &>(dlg).m_fValue;
            else if (dynamic_cast<CHSInput *>(pItem) != nullptr)
                runValue = static_cast<float>(static_cast<CHSInputDlg &>(dlg).m_nValue);
        } else if (auto *p = dynamic_cast<CAinput *>(pItem)) {
            p->m_fValue = static_cast<CAinputDlg &>(dlg).m_fValue;
            if (index >= 0 && index < static_cast<int>(m_sim.m_fAnalogIn.size()))
                m_sim.m_fAnalogIn[static_cast<std::size_t>(index)] = p->m_fValue;
        } else if (auto *p = dynamic_cast<CHSInput *>(pItem)) {
            p->m_nValue = static_cast<CHSInputDlg &>(dlg).m_nValue;
            if (index >= 0 && index < static_cast<int>(m_sim.m_nHSInputSetting.size()))
                m_sim.m_nHSInputSetting[static_cast<std::size_t>(index)] = p->m_nValue;
        }
        changed = true;
    } else if (auto *pTimer = dynamic_cast<CTimer *>(pItem)) {
        CTimerDlg dlg;
        dlg.m_bEditable = modeEditable;
        diagram::LoadTimerSettings(dlg, *pTimer);
        const std::string &name = pTimer->m_strName;
        if (pTimer->m_nMode == 0 || pTimer->m_nMode == 4) {
            dlg.m_bTime1Wired = IsInputPinConnected(name, 2);
        } else if (pTimer->m_nMode >= 1 && pTimer->m_nMode <= 5) {
            dlg.m_bTime1Wired = IsInputPinConnected(name, 3);
        } else {
            dlg.m_bTime1Wired = IsInputPinConnected(name, 2);
            dlg.m_bTime2Wired = IsInputPinConnected(name, 3);
        }
        dlg.m_bSecondNumberFree =
            pTimer->m_nMode == 6 || (pTable && dialogs::HasFreeNumber(pTable->m_timers));
        if (!run(dlg))
            return;
        // Nothing is written unless all of it can be: a second number must be at hand.
        if (dlg.m_nMode == 6 && pTimer->m_nMode != 6 &&
            !(pTable && dialogs::HasFreeNumber(pTable->m_timers))) {
            ShowModelMessage(IDS_TIMER_NONE_FREE);
            return;
        }
        pTimer->m_strComment = dlg.m_strComment;
        pTimer->m_fCurrent1 = dlg.m_fValue1;
        pTimer->m_fCurrent2 = dlg.m_fValue2;
        pTimer->m_fPreset1 = dlg.m_fTime1;
        pTimer->m_fPreset2 = dlg.m_fTime2;
        pTimer->m_nTimeBase1 = dlg.m_nTimeBase1;
        pTimer->m_nTimeBase2 = dlg.m_nTimeBase2;
        dialogs::ChangeTimerMode(*this, *pTimer, dlg.m_nMode);
        changed = true;
    } else if (auto *pCounter = dynamic_cast<CCounter *>(pItem)) {
        CCounterDlg dlg;
        dlg.m_bEditable = modeEditable;
        diagram::LoadCounterSettings(dlg, *pCounter);
        dlg.m_nFastCount = pDoc ? pDoc->m_nHighModeCounters : 0;
        dlg.m_nModelFlags = pDoc ? pDoc->m_nModelFlags : 0;
        const std::string &name = pCounter->m_strName;
        if (pCounter->m_nMode == 7) {
            dlg.m_bPresetWired = IsInputPinConnected(name, 3);
            dlg.m_bUpperWired = IsInputPinConnected(name, 4);
            dlg.m_bLowerWired = IsInputPinConnected(name, 5);
        } else {
            dlg.m_bPresetWired = IsInputPinConnected(name, 4);
        }
        if (!run(dlg))
            return;
        pCounter->m_strComment = dlg.m_strComment;
        pCounter->m_nCurrent = dlg.m_nCurValue;
        pCounter->m_nPreset = dlg.m_nPreset;
        pCounter->m_fFixedTime = dlg.m_fFixedTime;
        pCounter->m_nUpper = dlg.m_nUpper;
        pCounter->m_nLower = dlg.m_nLower;
        dialogs::ChangeCounterMode(*this, *pCounter, dlg.m_nMode);
        changed = true;
    } else if (auto *pRtc = dynamic_cast<CRTC *>(pItem)) {
        CRTCDlg dlg;
        dlg.m_bEditable = modeEditable;
        diagram::LoadClockSettings(dlg, *pRtc);
        if (!run(dlg))
            return;
        diagram::StoreClockSettings(*pRtc, dlg);
        changed = true;
    } else if (auto *pCompare = dynamic_cast<CAnalogCompare *>(pItem)) {
        CAnalogCompareDlg dlg;
        dlg.m_bEditable = modeEditable;
        diagram::LoadComparatorSettings(dlg, *pCompare);
        dlg.m_bRefWired = IsInputPinConnected(pCompare->m_strName, pCompare->m_nMode <= 2 ? 4 : 3);
        // While the diagram runs the dialog shows what the run compares, as the caption does; the
        // block keeps its own values.
        dlg.m_bRunValues = m_bSimulate;
        if (m_bSimulate) {
            dlg.m_fValue1 = pCompare->ShownValue1();
            dlg.m_fValue2 = pCompare->ShownValue2();
        }
        if (!run(dlg))
            return;
        pCompare->m_nParam = dlg.m_nParam;
        pCompare->m_strComment = dlg.m_strComment;
        if (!dlg.m_bRunValues) {
            pCompare->m_fValue1 = dlg.m_fValue1;
            pCompare->m_fValue2 = dlg.m_fValue2;
        }
        pCompare->m_fRef = dlg.m_fRefValue;
        dialogs::ChangeComparatorMode(*this, *pCompare, dlg.m_nMode);
        changed = true;
    } else {
        CBlockCommentDlg dlg;
        dlg.m_strComment = pItem->m_strComment;
        dlg.m_strInfo = QString::fromStdString(pItem->m_strName) + QLatin1Char(' ') + KindText(type);
        if (type == 14 || type == 15)
            dlg.m_nType = type;
        if (!run(dlg))
            return;
        pItem->m_strComment = dlg.m_strComment;
        changed = true;
    }

    // A mode change may have taken a junction off the diagram: the block is found again.
    if (changed && !(modeldraw::Footprint(*pItem) == footprint))
        FitItemOnPage(m_items.IndexOf(pItem));
    // The run's value goes in after the fitting: a wider caption it brings is the run's, and moves
    // no block of the project.
    if (runValue)
        SetInputRunValue(*pItem, *runValue, nullptr);
    // Cancel, a refused OK and an OK that changed nothing leave the project as it was: no undo
    // step, no modified flag.
    if (!changed || projectfile::StoredContent(*this) == stored) {
        InvalidateView();
        return;
    }
    PushUndoState();
    ClearNewestWireHighlights();
    InvalidateView();
    MarkModified();
    UpdateFrameCommands();
}
