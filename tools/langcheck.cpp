// Build-time check of a language library's text source: it must parse, and a translation must
// hold exactly the strings, menus, tool bars and dialogs of the base library, so that no id a
// program part asks for is missing from one language only.
//
//   quill_langcheck <library.txt> [<base library.txt>]

#include "platform/LibraryTexts.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <set>

namespace {

// Prints the reason to stderr before returning nothing, whether the file cannot be opened or its
// text does not parse, so main only has to turn an empty result into exit code 1.
std::optional<platform::CLibraryTexts> ReadTexts(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot open the language source\n", qPrintable(path));
        return std::nullopt;
    }
    QString error;
    auto texts = platform::ParseLibraryTexts(QString::fromUtf8(file.readAll()), &error);
    if (!texts)
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error));
    return texts;
}

// Works for each of the library's id-keyed maps, whatever they hold. The set is ordered, so
// SameIds reports ids in ascending order.
template <typename Map> std::set<int> Keys(const Map &map)
{
    std::set<int> keys;
    for (const auto &entry : map)
        keys.insert(entry.first);
    return keys;
}

// Checks both directions and reports each difference instead of stopping at the first. With ids
// {1, 2} and base {2, 3} it prints that 3 is missing and that 1 is not in the base library, then
// returns false.
bool SameIds(const char *what, const std::set<int> &ids, const std::set<int> &base, const QString &path)
{
    bool same = true;
    for (int id : base)
        if (!ids.count(id)) {
            std::fprintf(stderr, "%s: %s %d of the base library is missing\n", qPrintable(path), what, id);
            same = false;
        }
    for (int id : ids)
        if (!base.count(id)) {
            std::fprintf(stderr, "%s: %s %d is not in the base library\n", qPrintable(path), what, id);
            same = false;
        }
    return same;
}

// Flattens a menu tree into the ids of its commands. A popup contributes only its children, and a
// separator nothing. As the result is a set, order, nesting and repeated ids play no part in the
// comparison.
void CollectCommands(const std::vector<platform::CMenuItem> &items, std::set<int> &ids)
{
    for (const auto &item : items) {
        if (item.popup)
            CollectCommands(item.children, ids);
        else if (!item.separator)
            ids.insert(item.id);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: quill_langcheck <library.txt> [<base library.txt>]\n");
        return 2;
    }
    const auto texts = ReadTexts(args[1]);
    if (!texts)
        return 1;
    // Without a base library, a successful parse is the whole check.
    if (args.size() == 2)
        return 0;
    const auto base = ReadTexts(args[2]);
    if (!base)
        return 1;
    bool ok = SameIds("string", Keys(texts->strings), Keys(base->strings), args[1]);
    // The call stands to the left of "&& ok" so that it still runs after an earlier mismatch; the
    // other way round, short-circuiting would suppress the remaining reports.
    ok = SameIds("menu", Keys(texts->menus), Keys(base->menus), args[1]) && ok;
    ok = SameIds("toolbar", Keys(texts->toolBars), Keys(base->toolBars), args[1]) && ok;
    ok = SameIds("dialog", Keys(texts->dialogs), Keys(base->dialogs), args[1]) && ok;
    for (const auto &[id, menu] : base->menus) {
        const auto it = texts->menus.find(id);
        // A menu absent here was already reported by the "menu" comparison above.
        if (it == texts->menus.end())
            continue;
        std::set<int> commands, baseCommands;
        CollectCommands(it->second.items, commands);
        CollectCommands(menu.items, baseCommands);
        // The label's temporary lives until the end of the full expression, so the pointer from
        // qPrintable stays valid during the call.
        ok = SameIds(qPrintable(QStringLiteral("command of menu %1:").arg(id)), commands, baseCommands,
                     args[1]) &&
             ok;
    }
    // Tool bars are compared whole, contents included, not just by id.
    for (const auto &[id, bar] : base->toolBars) {
        const auto it = texts->toolBars.find(id);
        if (it != texts->toolBars.end() && it->second != bar) {
            std::fprintf(stderr, "%s: toolbar %d differs from the base library\n", qPrintable(args[1]), id);
            ok = false;
        }
    }
    // For dialogs only the control ids must agree; what each control holds may differ.
    for (const auto &[id, dialog] : base->dialogs) {
        const auto it = texts->dialogs.find(id);
        if (it != texts->dialogs.end())
            ok = SameIds(qPrintable(QStringLiteral("control of dialog %1:").arg(id)),
                         Keys(it->second.controls), Keys(dialog.controls), args[1]) &&
                 ok;
    }
    return ok ? 0 : 1;
}
