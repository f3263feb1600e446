/*
 * Ties numeric command ids to QActions and decides, for each run, whether a command's own handler
 * or the route takes it. A triggered action and a direct call both end in Execute, so the enabled
 * check and the run count apply to either. The map of commands is the shared state: registering a
 * handler, building a menu or asking for an action all add the entry on demand. Opening a menu
 * built here refreshes all the actions through UpdateAll, which asks the update handlers or the
 * route. Handlers and menus can therefore be set up in either order.
 */
#include "platform/CommandRegistry.h"

#include "platform/ResourceLibrary.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace platform {

CCommandRegistry::CCommandRegistry(QObject &owner) : m_owner(owner) {}

QAction &CCommandRegistry::Action(int nID)
{
    // The reference stays good while other ids are added, because a std::map never moves its
    // elements.
    Command &command = m_commands[nID];
    if (!command.action) {
        command.action = new QAction(&m_owner);
        command.action->setData(nID);
        // Disabled until OnCommand gives it a handler or a refresh finds that the route answers
        // for it.
        command.action->setEnabled(false);
        QObject::connect(command.action, &QAction::triggered, &m_owner, [this, nID] { Execute(nID); });
    }
    return *command.action;
}

void CCommandRegistry::OnCommand(int nID, Handler handler)
{
    Action(nID);
    m_commands[nID].handler = std::move(handler);
    // An empty handler disables the action and hands the id back to the route from the next
    // refresh or run.
    m_commands[nID].action->setEnabled(static_cast<bool>(m_commands[nID].handler));
}

void CCommandRegistry::OnCommand(int nID, Handler handler, UpdateHandler update)
{
    OnCommand(nID, std::move(handler));
    OnUpdate(nID, std::move(update));
}

void CCommandRegistry::OnUpdate(int nID, UpdateHandler update)
{
    Action(nID);
    m_commands[nID].update = std::move(update);
}

void CCommandRegistry::SetRoute(RouteStateOf stateOf, RouteRun run)
{
    m_routeState = std::move(stateOf);
    m_routeRun = std::move(run);
}

std::optional<CCommandRegistry::RouteState> CCommandRegistry::RoutedState(int nID) const
{
    // Both halves are needed: a state without a way to run the command counts as no route.
    if (!m_routeState || !m_routeRun)
        return std::nullopt;
    return m_routeState(nID);
}

void CCommandRegistry::ApplyRouteState(QAction &action, const std::optional<RouteState> &state) const
{
    // Without a state the action is disabled but stays visible, and loses its check mark below.
    action.setEnabled(state && state->enabled);
    action.setVisible(!state || state->shown);
    if (state && (state->checkable || state->checked)) {
        action.setCheckable(true);
        action.setChecked(state->checked);
    } else if (action.isCheckable()) {
        action.setChecked(false);
    }
}

bool CCommandRegistry::HasHandler(int nID) const
{
    const auto it = m_commands.find(nID);
    if (it != m_commands.end() && it->second.handler)
        return true;
    return RoutedState(nID).has_value();
}

std::vector<int> CCommandRegistry::Ids() const
{
    std::vector<int> ids;
    ids.reserve(m_commands.size());
    for (const auto &[id, command] : m_commands)
        ids.push_back(id);
    return ids;
}

int CCommandRegistry::RunCount(int nID) const
{
    const auto it = m_commands.find(nID);
    return it == m_commands.end() ? 0 : it->second.nRuns;
}

bool CCommandRegistry::Execute(int nID)
{
    const auto it = m_commands.find(nID);
    if (it == m_commands.end() || !it->second.handler) {
        const std::optional<RouteState> state = RoutedState(nID);
        if (!state)
            return false;
        // The id may have no action at all; the route can still run it, but then no run is
        // counted.
        if (it != m_commands.end())
            ApplyRouteState(*it->second.action, state);
        if (!state->enabled)
            return false;
        // Copied: the command may replace the route (a project window activated or closed).
        const RouteRun run = m_routeRun;
        if (!run(nID))
            return false;
        // Looked up again because the command may have added entries while it ran.
        if (const auto ran = m_commands.find(nID); ran != m_commands.end())
            ran->second.nRuns += 1;
        return true;
    }
    if (it->second.update)
        it->second.update(*it->second.action);
    if (!it->second.action->isEnabled())
        return false;
    // Counted before the call, since nothing of the registry may be touched after the handler
    // returns.
    it->second.nRuns += 1;
    // Copied: the handler may replace itself (or close the window that owns this registry).
    const Handler handler = it->second.handler;
    handler();
    return true;
}

void CCommandRegistry::UpdateAll()
{
    for (auto &[id, command] : m_commands) {
        if (!command.handler) {
            ApplyRouteState(*command.action, RoutedState(id));
            continue;
        }
        // Enabled first, so an update handler that only ever disables does not leave the command
        // stuck from an earlier refresh.
        command.action->setEnabled(true);
        if (command.update)
            command.update(*command.action);
    }
}

void CCommandRegistry::AddItem(QMenu &target, const CMenuItem &item)
{
    if (item.separator) {
        target.addSeparator();
    } else if (item.IsPopup()) {
        QMenu *sub = target.addMenu(item.text);
        BuildMenu(*sub, item);
    } else {
        QAction &action = Action(item.id);
        // "Open\tCtrl+O" has its tab at 4, giving the text "Open" and the shortcut "Ctrl+O".
        const qsizetype tab = item.text.indexOf(QLatin1Char('\t'));
        action.setText(tab < 0 ? item.text : item.text.left(tab));
        if (tab >= 0)
            action.setShortcut(QKeySequence(item.text.mid(tab + 1), QKeySequence::PortableText));
        if (item.checked) {
            action.setCheckable(true);
            action.setChecked(true);
        }
        target.addAction(&action);
    }
}

void CCommandRegistry::BuildMenu(QMenu &target, const CMenuItem &popup)
{
    for (const CMenuItem &child : popup.children)
        AddItem(target, child);
    QObject::connect(&target, &QMenu::aboutToShow, &m_owner, [this] { UpdateAll(); });
}

void CCommandRegistry::BuildMenuBar(QMenuBar &bar, const CMenu &menu)
{
    for (const CMenuItem &item : menu.items) {
        if (item.IsPopup()) {
            QMenu *sub = bar.addMenu(item.text);
            BuildMenu(*sub, item);
        } else if (!item.separator) {
            bar.addAction(&Action(item.id));
            Action(item.id).setText(item.text);
        }
    }
}

} // namespace platform
