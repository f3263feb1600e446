#pragma once
// The text part of a language library: strings, menus, tool bar layouts and dialog texts, parsed
// from the source format of res/lang/*.txt. Needs only Qt Core, so build tools can check sources.

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace platform {

// One entry of a menu: a command item, a separator, or a popup holding further entries.
struct CMenuItem
{
    QString text; // with "&" mnemonics and an optional "\t" + shortcut text
    int id = 0;   // command id; 0 for separators and popups
    bool separator = false;
    bool popup = false;
    bool grayed = false;
    bool checked = false;
    std::vector<CMenuItem> children; // entries of a popup

    bool IsPopup() const { return popup; }
};

// A menu resource: its top-level entries (a menu bar, or the popups of a context menu).
struct CMenu
{
    int id = 0;
    std::vector<CMenuItem> items;
};

// Caption and control texts of one dialog template.
struct CDialogTexts
{
    int id = 0;
    QString caption;
    std::map<int, QString> controls;

    // The control's text; empty when the template has none for that control.
    QString Control(int controlId) const;
    bool HasControl(int controlId) const { return controls.count(controlId) != 0; }
};

// The tables of one library.
struct CLibraryTexts
{
    std::map<int, QString> strings;
    std::map<int, CMenu> menus;
    std::map<int, std::vector<int>> toolBars;
    std::map<int, CDialogTexts> dialogs;
};

// Parses the text source of a library (the format of res/lang/*.txt); on failure returns
// nothing and sets *error to a message with the line number.
std::optional<CLibraryTexts> ParseLibraryTexts(const QString &source, QString *error);

} // namespace platform
