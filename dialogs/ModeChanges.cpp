#include "dialogs/ModeChanges.h"

#include "app/QuillPCDoc.h"
#include "dialogs/DialogLogic.h"
#include "model/OperandTable.h"
#include "view/QuillPCView.h"

namespace dialogs {
namespace {

void ApplyPlan(CQuillPCView &view, CItemBase &item, const ModePlan &plan)
{
    if (plan.inputCount > 0)
        item.m_nInputCount = plan.inputCount;
    for (const PinStep &step : plan.steps) {
        switch (step.op) {
        case PinStep::RemoveWire:
            view.DisconnectPin(&item, step.pin, step.direction);
            break;
        case PinStep::Remove:
            view.DisconnectPin(&item, step.pin, step.direction);
            view.AddOrRemovePin(&item, step.pin, 0, step.direction);
            break;
        case PinStep::Add:
            view.AddOrRemovePin(&item, step.pin, 1, step.direction);
            break;
        case PinStep::Renumber:
            view.RenumberInputPin(&item, step.pin, step.to);
            break;
        }
    }
    if (plan.steps.empty())
        return;
    // A renumbered pin keeps its old point until the block is laid out again in its new mode,
    // and the wires on the block's pins follow their ends.
    view.LayoutItemPins(&item);
    for (CWire &wire : view.m_wires) {
        const CPinInfo *pFrom = view.m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *pTo = view.m_pins.FindById(wire.m_nToPin);
        if (pFrom && pTo && (pFrom->m_strOwner == item.m_strName || pTo->m_strOwner == item.m_strName))
            wire.ApplyDefaultRoute(*pFrom, *pTo);
    }
}

COperandTable *TableOf(CQuillPCView &view)
{
    CQuillPCDoc *pDoc = view.GetDocument();
    return pDoc ? pDoc->m_pOperandTable.get() : nullptr;
}

} // namespace

bool ChangeTimerMode(CQuillPCView &view, CTimer &timer, int nNewMode)
{
    const int oldMode = timer.m_nMode;
    const ModePlan plan = TimerModePlan(oldMode, nNewMode);
    COperandTable *pTable = TableOf(view);
    COperandPool *pPool = pTable ? &pTable->m_timers : nullptr;
    int second = 0;
    if (plan.secondNumber > 0) {
        for (int n = 1; pPool && n <= pPool->GetCount() && second == 0; ++n) {
            if (!pPool->IsUsed(n))
                second = n;
        }
        if (second == 0)
            return false;
    }
    timer.m_nMode = nNewMode;
    ApplyPlan(view, timer, plan);
    if (plan.secondNumber > 0) {
        pPool->SetUsed(second, true);
        timer.m_nNumber2 = second;
    } else if (plan.secondNumber < 0) {
        // Only a number the timer really holds is given back; the pool's count follows its flag.
        if (pPool && pPool->IsValidNumber(timer.m_nNumber2))
            pPool->SetUsed(timer.m_nNumber2, false);
        timer.m_nNumber2 = -1;
    }
    return true;
}

void ChangeCounterMode(CQuillPCView &view, CCounter &counter, int nNewMode)
{
    const int oldMode = counter.m_nMode;
    const ModePlan plan = CounterModePlan(oldMode, nNewMode);
    counter.m_nMode = nNewMode;
    if (CQuillPCDoc *pDoc = view.GetDocument())
        pDoc->m_nHighModeCounters += plan.highModeCounters;
    if (plan.disconnectFirstInput)
        view.DisconnectFirstInput(counter.m_strName);
    ApplyPlan(view, counter, plan);
    if (view.m_deviceSettings[3] == 1 && (oldMode == 2 || oldMode == 3 || oldMode == 5)) {
        if (nNewMode == 2) {
            if (counter.m_nPreset < counter.m_nCurrent)
                counter.m_nCurrent = counter.m_nPreset;
        } else if (nNewMode != 3 && nNewMode != 5) {
            counter.m_nCurrent = 0;
        }
    }
    view.ClampCounterValue(counter.m_strName);
}

void ChangeComparatorMode(CQuillPCView &view, CAnalogCompare &comparator, int nNewMode)
{
    const ModePlan plan = ComparatorModePlan(comparator.m_nMode, nNewMode);
    comparator.m_nMode = nNewMode;
    ApplyPlan(view, comparator, plan);
}

bool RenameOperandBlock(CQuillPCView &view, CItemBase &item, COperandGroup &group, const std::string &chosen)
{
    const std::string old = item.m_strName;
    if (chosen.empty() || chosen == old)
        return false;
    const int newIndex = group.FindIndex(chosen);
    if (newIndex < 0 || view.m_items.FindByName(chosen) >= 0)
        return false;
    view.RenameItemReferences(old, chosen);
    // Junction halves name the blocks they join: the entry half its target before "/", the exit
    // half its driving block.
    for (const auto &pItem : view.m_items) {
        const auto *pJunction = dynamic_cast<const CSplitBlock *>(pItem.get());
        if (pJunction == nullptr)
            continue;
        std::string &comment = pItem->m_strComment;
        if (pJunction->m_nValue != 0) {
            if (comment == old)
                comment = chosen;
        } else {
            const std::size_t slash = comment.find('/');
            if (comment.substr(0, slash) == old)
                comment = chosen + (slash == std::string::npos ? std::string() : comment.substr(slash));
        }
    }
    item.m_strName = chosen;
    // A block kept from a larger model holds no flag in this one.
    if (const int oldIndex = group.FindIndex(old); oldIndex >= 0)
        group.SetUsed(oldIndex, false);
    group.SetUsed(newIndex, true);
    return true;
}

} // namespace dialogs
