/*
 * Turns the file name of the language library into a locale and, from that, into an installed
 * QTranslator the caller owns. A name without a locale, a failed load and a failed install each
 * end in null.
 */
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

std::optional<QLocale> LocaleOfLibrary(const QString &libraryName)
{
    if (libraryName.compare(QLatin1String("FBDsrc_Simplified.dll"), Qt::CaseInsensitive) == 0)
        return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    if (libraryName.compare(QLatin1String("FBDsrc_Traditional.dll"), Qt::CaseInsensitive) == 0)
        return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    return std::nullopt;
}

std::unique_ptr<QTranslator> InstallQtTranslations(const QString &libraryName, const QString &folder)
{
    const std::optional<QLocale> locale = LocaleOfLibrary(libraryName);
    if (!locale)
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    // "qtbase" holds every text of the widgets the program uses.
    const QString where = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (!translator->load(*locale, QStringLiteral("qtbase"), QStringLiteral("_"), where))
        return nullptr;
    // The application keeps a plain pointer, so ownership stays with the unique_ptr; QTranslator's
    // destructor takes it out of the application again.
    if (!QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace platform
