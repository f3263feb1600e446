/*
 * Turns the text source of a language library into tables of strings, menus, tool bars and
 * dialogs. Each line is split into tokens and handed to the statement method of the block that is
 * open, which m_context tells. Menus and dialogs are built aside and moved into the result at
 * their "end", while tool bars are filled in place. The first error stops the run, and nothing
 * parsed up to then is returned. A Parser serves one run, since its result is moved out at the
 * end.
 */
#include "platform/LibraryTexts.h"

#include <QStringList>

namespace platform {

namespace {

// ---- Text source parser -------------------------------------------------------------------
//
// One statement per line; "#" starts a comment line. Texts are double-quoted with the escapes
// \" \\ \n \t. Blocks (menu, popup, toolbar, dialog) end with "end".
//
//   string 62104 "Cannot open the file."
//   menu 128
//     popup "&File"
//       item 57600 "&New\tCtrl+N" [grayed] [checked]
//       separator
//     end
//   end
//   toolbar 131
//     button 57600
//     separator
//   end
//   dialog 153 "Select Model"
//     control 1 "OK"
//   end

struct Token
{
    QString text;
    // Keeps the text "end" apart from the keyword end: keywords, ids and options must be bare,
    // texts must be quoted.
    bool quoted = false;
};

// Blank lines and comment lines leave tokens empty and still return true; false means error is
// set. The line item 57600 "&New\tCtrl+N" grayed gives four tokens, the third one quoted and
// holding a real tab.
bool Tokenize(const QString &line, std::vector<Token> &tokens, QString &error)
{
    tokens.clear();
    int i = 0;
    const int n = line.size();
    while (i < n) {
        const QChar c = line.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Only a "#" that begins the line's first token starts a comment. In menu 128 # main it is
        // an ordinary word, and the statement fails for having four tokens instead of two.
        if (c == u'#' && tokens.empty())
            return true;
        Token token;
        if (c == u'"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar d = line.at(i++);
                if (d == u'"') {
                    closed = true;
                    break;
                }
                // The character after a backslash is consumed here, so an escaped quote never
                // reaches the test that closes the text.
                if (d == u'\\') {
                    if (i >= n) {
                        error = QStringLiteral("backslash at the end of the line");
                        return false;
                    }
                    const QChar e = line.at(i++);
                    if (e == u'n')
                        token.text += u'\n';
                    else if (e == u't')
                        token.text += u'\t';
                    else if (e == u'"' || e == u'\\')
                        token.text += e;
                    else {
                        error = QStringLiteral("unknown escape \\%1").arg(e);
                        return false;
                    }
                } else {
                    token.text += d;
                }
            }
            if (!closed) {
                error = QStringLiteral("text without closing quote");
                return false;
            }
            // Without this check "OK"grayed would pass as two tokens.
            if (i < n && !line.at(i).isSpace()) {
                error = QStringLiteral("text must be followed by a blank");
                return false;
            }
        } else {
            while (i < n && !line.at(i).isSpace())
                token.text += line.at(i++);
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

// Ids are decimal and fit 16 bits: 65535 passes, 65536, -1 and 0x80 do not.
bool ParseId(const Token &token, int &id)
{
    if (token.quoted)
        return false;
    bool ok = false;
    id = token.text.toInt(&ok);
    return ok && id >= 0 && id <= 0xFFFF;
}

class Parser
{
public:
    std::optional<CLibraryTexts> Run(const QString &source, QString *error)
    {
        const QStringList lines = source.split(u'\n');
        for (m_line = 1; m_line <= lines.size(); ++m_line) {
            QString line = lines.at(m_line - 1);
            if (line.endsWith(u'\r'))
                line.chop(1);
            QString tokenError;
            if (!Tokenize(line, m_tokens, tokenError))
                return Fail(error, tokenError);
            if (m_tokens.empty())
                continue;
            if (!Statement())
                return Fail(error, m_error);
        }
        // Tested before the context, because an open popup also means an open menu and this
        // message is the more specific one.
        if (!m_stack.empty())
            return Fail(error, QStringLiteral("missing \"end\" of the block opened before"));
        if (m_context != Context::Top)
            return Fail(error, QStringLiteral("missing \"end\""));
        // A member is not moved by a plain return; without std::move all the tables would be
        // copied.
        return std::move(m_result);
    }

private:
    enum class Context
    {
        Top,
        Menu,
        ToolBar,
        Dialog
    };

    std::optional<CLibraryTexts> Fail(QString *error, const QString &what)
    {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(m_line).arg(what);
        return std::nullopt;
    }

    // Returns false so that a statement can report and fail in one return; Run adds the line
    // number through Fail.
    bool Error(const QString &what)
    {
        m_error = what;
        return false;
    }

    // The count includes the keyword: string 62104 "text" has 3 tokens.
    bool Expect(std::size_t count, const QString &form)
    {
        if (m_tokens.size() != count)
            return Error(QStringLiteral("expected: %1").arg(form));
        return true;
    }

    bool IdAt(std::size_t index, int &id, const QString &form)
    {
        if (index >= m_tokens.size() || !ParseId(m_tokens[index], id))
            return Error(QStringLiteral("expected: %1").arg(form));
        return true;
    }

    bool TextAt(std::size_t index, QString &text, const QString &form)
    {
        if (index >= m_tokens.size() || !m_tokens[index].quoted)
            return Error(QStringLiteral("expected: %1").arg(form));
        text = m_tokens[index].text;
        return true;
    }

    // The entries the next menu statement adds to: the open popup's or the menu's own.
    std::vector<CMenuItem> &MenuEntries() { return m_stack.empty() ? m_menu.items : m_stack.back().children; }

    bool Statement()
    {
        // A quoted first token gives an empty keyword, which matches no statement, so "menu" 128
        // is refused as unknown.
        const QString keyword = m_tokens.front().quoted ? QString() : m_tokens.front().text;
        switch (m_context) {
        case Context::Top:
            return TopStatement(keyword);
        case Context::Menu:
            return MenuStatement(keyword);
        case Context::ToolBar:
            return ToolBarStatement(keyword);
        case Context::Dialog:
            return DialogStatement(keyword);
        }
        return false;
    }

    bool TopStatement(const QString &keyword)
    {
        int id = 0;
        if (keyword == u"string") {
            const QString form = QStringLiteral("string <id> \"text\"");
            QString text;
            if (!Expect(3, form) || !IdAt(1, id, form) || !TextAt(2, text, form))
                return false;
            // emplace keeps the first entry and reports false for a second one. Each kind has its
            // own table, so a string and a menu may share an id.
            if (!m_result.strings.emplace(id, text).second)
                return Error(QStringLiteral("string %1 defined twice").arg(id));
            return true;
        }
        if (keyword == u"menu") {
            if (!Expect(2, QStringLiteral("menu <id>")) || !IdAt(1, id, QStringLiteral("menu <id>")))
                return false;
            // Checked when the block opens, because the emplace at its end would silently drop a
            // second menu with this id.
            if (m_result.menus.count(id))
                return Error(QStringLiteral("menu %1 defined twice").arg(id));
            m_menu = CMenu{id, {}};
            m_context = Context::Menu;
            return true;
        }
        if (keyword == u"toolbar") {
            if (!Expect(2, QStringLiteral("toolbar <id>")) || !IdAt(1, id, QStringLiteral("toolbar <id>")))
                return false;
            if (m_result.toolBars.count(id))
                return Error(QStringLiteral("toolbar %1 defined twice").arg(id));
            m_toolBarId = id;
            // Creates the entry at once, so a tool bar without buttons still exists in the result
            // and a second definition of it is detected.
            m_result.toolBars[id];
            m_context = Context::ToolBar;
            return true;
        }
        if (keyword == u"dialog") {
            const QString form = QStringLiteral("dialog <id> \"caption\"");
            QString caption;
            if (!Expect(3, form) || !IdAt(1, id, form) || !TextAt(2, caption, form))
                return false;
            if (m_result.dialogs.count(id))
                return Error(QStringLiteral("dialog %1 defined twice").arg(id));
            m_dialog = CDialogTexts{id, caption, {}};
            m_context = Context::Dialog;
            return true;
        }
        return Error(QStringLiteral("unknown statement \"%1\"").arg(m_tokens.front().text));
    }

    bool MenuStatement(const QString &keyword)
    {
        if (keyword == u"popup") {
            CMenuItem popup;
            popup.popup = true;
            if (!Expect(2, QStringLiteral("popup \"text\"")) ||
                !TextAt(1, popup.text, QStringLiteral("popup \"text\"")))
                return false;
            // The popup stays on the stack by value until its own "end". No pointer into a
            // parent's vector is held that growth of the vector could leave dangling.
            m_stack.push_back(std::move(popup));
            return true;
        }
        if (keyword == u"item") {
            const QString form = QStringLiteral("item <id> \"text\" [grayed] [checked]");
            CMenuItem item;
            if (m_tokens.size() < 3 || !IdAt(1, item.id, form) || !TextAt(2, item.text, form))
                return false;
            // Options may come in any order, and repeating one changes nothing.
            for (std::size_t k = 3; k < m_tokens.size(); ++k) {
                if (m_tokens[k].quoted)
                    return Error(form);
                if (m_tokens[k].text == u"grayed")
                    item.grayed = true;
                else if (m_tokens[k].text == u"checked")
                    item.checked = true;
                else
                    return Error(QStringLiteral("unknown item option \"%1\"").arg(m_tokens[k].text));
            }
            MenuEntries().push_back(std::move(item));
            return true;
        }
        if (keyword == u"separator") {
            if (!Expect(1, QStringLiteral("separator")))
                return false;
            CMenuItem separator;
            separator.separator = true;
            MenuEntries().push_back(std::move(separator));
            return true;
        }
        if (keyword == u"end") {
            if (!Expect(1, QStringLiteral("end")))
                return false;
            // An "end" closes the innermost block. With Recent open inside File, the first one
            // moves Recent into File, the second moves File into the menu and the third closes the
            // menu.
            if (m_stack.empty()) {
                // The id may be read next to the move, since moving an int member only copies it.
                m_result.menus.emplace(m_menu.id, std::move(m_menu));
                m_menu = CMenu{};
                m_context = Context::Top;
                return true;
            }
            CMenuItem popup = std::move(m_stack.back());
            // The pop must come before MenuEntries(), which then yields the parent's entries;
            // otherwise the popup would be added to the entry about to be removed.
            m_stack.pop_back();
            MenuEntries().push_back(std::move(popup));
            return true;
        }
        return Error(QStringLiteral("unknown menu statement \"%1\"").arg(m_tokens.front().text));
    }

    bool ToolBarStatement(const QString &keyword)
    {
        if (keyword == u"button") {
            int id = 0;
            if (!Expect(2, QStringLiteral("button <id>")) || !IdAt(1, id, QStringLiteral("button <id>")))
                return false;
            // The separator statement below stores 0 in the same list, so a button with that id
            // could not be told from one.
            if (id == 0)
                return Error(QStringLiteral("button id 0 is reserved for separators"));
            m_result.toolBars[m_toolBarId].push_back(id);
            return true;
        }
        if (keyword == u"separator") {
            if (!Expect(1, QStringLiteral("separator")))
                return false;
            m_result.toolBars[m_toolBarId].push_back(0);
            return true;
        }
        if (keyword == u"end") {
            if (!Expect(1, QStringLiteral("end")))
                return false;
            m_context = Context::Top;
            return true;
        }
        return Error(QStringLiteral("unknown toolbar statement \"%1\"").arg(m_tokens.front().text));
    }

    bool DialogStatement(const QString &keyword)
    {
        if (keyword == u"control") {
            const QString form = QStringLiteral("control <id> \"text\"");
            int id = 0;
            QString text;
            if (!Expect(3, form) || !IdAt(1, id, form) || !TextAt(2, text, form))
                return false;
            // Control ids need to be unique only within their dialog.
            if (!m_dialog.controls.emplace(id, text).second)
                return Error(QStringLiteral("control %1 defined twice").arg(id));
            return true;
        }
        if (keyword == u"end") {
            if (!Expect(1, QStringLiteral("end")))
                return false;
            m_result.dialogs.emplace(m_dialog.id, std::move(m_dialog));
            m_dialog = CDialogTexts{};
            m_context = Context::Top;
            return true;
        }
        return Error(QStringLiteral("unknown dialog statement \"%1\"").arg(m_tokens.front().text));
    }

    CLibraryTexts m_result;
    std::vector<Token> m_tokens;
    // Stays Menu while popups are open; their depth is held by m_stack alone.
    Context m_context = Context::Top;
    // The menu being built, meaningful only between its opening statement and its "end".
    CMenu m_menu;
    std::vector<CMenuItem> m_stack; // open popups, innermost last
    // Key of the open tool bar in m_result. It keeps its value after the block ends, but is read
    // only in the ToolBar context.
    int m_toolBarId = 0;
    CDialogTexts m_dialog;
    int m_line = 0;
    QString m_error;
};

} // namespace

// ---- CDialogTexts ---------------------------------------------------------------------------

QString CDialogTexts::Control(int controlId) const
{
    // A control whose text is empty gives the same answer as a missing one; HasControl tells them
    // apart.
    const auto it = controls.find(controlId);
    return it == controls.end() ? QString() : it->second;
}

// A fresh Parser for each call keeps calls independent. error may be null, and it is left
// untouched on success.
std::optional<CLibraryTexts> ParseLibraryTexts(const QString &source, QString *error)
{
    return Parser().Run(source, error);
}

} // namespace platform
