#pragma once
// Qt's own texts (file dialogs, standard buttons, context menus of edits) in the language of the
// language library in use.
#include <QLocale>
#include <QString>

#include <memory>
#include <optional>

class QTranslator;

namespace platform {

// The language of a language library's texts; none for the English library, whose language is
// Qt's own.
std::optional<QLocale> LocaleOfLibrary(const QString &libraryName);

// Loads Qt's translations for the library's language from folder (the system's Qt translations
// when empty) and installs them in the application. Null, with nothing installed, for the English
// library or when the translations are not there (Qt's texts then stay English). The
// translations stay installed while the returned object lives.
std::unique_ptr<QTranslator> InstallQtTranslations(const QString &libraryName, const QString &folder = {});

} // namespace platform
