#pragma once
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

namespace platform {

struct CMenu;
struct CMenuItem;

// One QAction per command id, shared by every menu, tool bar and shortcut that shows the command.
// A command runs its handler; before a menu opens, each command's update handler decides whether
// it is enabled and checked. A command without a handler of its own goes to the route (the
// active project's view), which answers for the commands it runs and says whether it ran one; a
// command neither answers for is disabled.
class CCommandRegistry
{
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(QAction &)>;
    struct RouteState
    {
        bool enabled = false;
        bool checked = false;
        // Shown with a check mark or as a pressed button (also while unchecked).
        bool checkable = false;
        // In the menus and bars at all: false leaves out a command the route can never run.
        bool shown = true;
    };
    // The state of a command the route runs; nothing for a command it does not know.
    using RouteStateOf = std::function<std::optional<RouteState>(int)>;
    // Runs a command; false when nothing there handled it.
    using RouteRun = std::function<bool(int)>;

    // The actions are children of owner and live as long as it does.
    explicit CCommandRegistry(QObject &owner);
    CCommandRegistry(const CCommandRegistry &) = delete;
    CCommandRegistry &operator=(const CCommandRegistry &) = delete;

    // The action of a command id, created on first use.
    QAction &Action(int nID);
    bool HasAction(int nID) const { return m_commands.contains(nID); }

    // Replaces the handler of the command (and its update handler, when one is given).
    void OnCommand(int nID, Handler handler);
    void OnCommand(int nID, Handler handler, UpdateHandler update);
    void OnUpdate(int nID, UpdateHandler update);
    // Where the commands without a handler of their own run; replaces the previous route.
    void SetRoute(RouteStateOf stateOf, RouteRun run);
    // A handler of its own, or the route answers for the command.
    bool HasHandler(int nID) const;
    // Every command id that has an action (menus, tool bars, shortcuts), ascending.
    std::vector<int> Ids() const;

    // Runs the command's handler as if the user chose it; false when it is disabled or nothing
    // handled it.
    bool Execute(int nID);
    // How often the command ran and was handled, whether chosen through its action or Execute.
    int RunCount(int nID) const;
    // Recomputes enabled and checked states of every command.
    void UpdateAll();

    // Appends the entries of a menu resource: popups become submenus, items the commands' actions
    // (the text after "\t" is the shortcut).
    void BuildMenuBar(QMenuBar &bar, const CMenu &menu);
    void BuildMenu(QMenu &target, const CMenuItem &popup);

private:
    struct Command
    {
        QAction *action = nullptr;
        Handler handler;
        UpdateHandler update;
        int nRuns = 0;
    };
    void AddItem(QMenu &target, const CMenuItem &item);

    std::optional<RouteState> RoutedState(int nID) const;
    void ApplyRouteState(QAction &action, const std::optional<RouteState> &state) const;

    QObject &m_owner;
    std::map<int, Command> m_commands;
    RouteStateOf m_routeState;
    RouteRun m_routeRun;
};

} // namespace platform
