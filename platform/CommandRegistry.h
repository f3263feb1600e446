#pragma once
#include <QString>

#include <functional>
#include <map>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

namespace platform {

struct CMenu;
struct CMenuItem;

// One QAction per command id, shared by every menu, tool bar and shortcut that shows the command.
// A command runs its handler; before a menu opens, each command's update handler decides whether
// it is enabled and checked. A command without a handler is disabled, so menu entries whose
// subsystem is not there yet show greyed.
class CCommandRegistry
{
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(QAction &)>;

    // The actions are children of owner and live as long as it does.
    explicit CCommandRegistry(QObject &owner);
    CCommandRegistry(const CCommandRegistry &) = delete;
    CCommandRegistry &operator=(const CCommandRegistry &) = delete;

    // The action of a command id, created on first use.
    QAction &Action(int nID);
    bool HasAction(int nID) const { return m_commands.contains(nID); }

    // Replaces the handler of the command.
    void OnCommand(int nID, Handler handler);
    void OnUpdate(int nID, UpdateHandler update);
    bool HasHandler(int nID) const;

    // Runs the command's handler as if the user chose it; false when it has none or is disabled.
    bool Execute(int nID);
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
    };
    void AddItem(QMenu &target, const CMenuItem &item);

    QObject &m_owner;
    std::map<int, Command> m_commands;
};

} // namespace platform
