#pragma once
// The C library's number locale set for the length of a test, the previous one given back at the
// end; above all one that writes a decimal comma, as on a German desktop. The comma locale run of
// the suite names its locale in QUILL_COMMA_LOCALE and makes it with localedef: there a locale that
// cannot be set fails the test. Elsewhere de_DE.UTF-8 is tried, and a system without it skips.
#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

class ScopedNumericLocale
{
public:
    explicit ScopedNumericLocale(const std::string &name)
    {
        if (const char *current = std::setlocale(LC_NUMERIC, nullptr))
            m_strPrevious = current;
        m_bSet = std::setlocale(LC_NUMERIC, name.c_str()) != nullptr;
    }
    ~ScopedNumericLocale()
    {
        if (!m_strPrevious.empty())
            std::setlocale(LC_NUMERIC, m_strPrevious.c_str());
    }
    ScopedNumericLocale(const ScopedNumericLocale &) = delete;
    ScopedNumericLocale &operator=(const ScopedNumericLocale &) = delete;

    bool IsSet() const { return m_bSet; }
    bool WritesComma() const { return m_bSet && std::string(std::localeconv()->decimal_point) == ","; }

private:
    std::string m_strPrevious;
    bool m_bSet = false;
};

// The comma locale the suite runs under, or de_DE.UTF-8.
inline std::string CommaLocaleName()
{
    const QByteArray required = qgetenv("QUILL_COMMA_LOCALE");
    return required.isEmpty() ? std::string("de_DE.UTF-8") : required.toStdString();
}

// Sets the comma locale for the rest of the enclosing scope; skips the test when the system has no
// such locale, and fails it when the comma locale run should have made one.
#define QUILL_USE_COMMA_LOCALE(guard)                                                                 \
    ScopedNumericLocale guard(CommaLocaleName());                                                     \
    if (!guard.WritesComma()) {                                                                       \
        if (qEnvironmentVariableIsSet("QUILL_COMMA_LOCALE"))                                          \
            FAIL() << "the comma locale " << CommaLocaleName() << " is missing or writes no comma";   \
        GTEST_SKIP() << "no " << CommaLocaleName() << " locale on this system";                       \
    }
