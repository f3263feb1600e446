#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

CodePage g_projectCodePage = CodePage::Windows1252;

const char *IconvName(CodePage codePage)
{
    switch (codePage) {
    case CodePage::Gbk:
        return "CP936";
    case CodePage::Big5:
        return "CP950";
    case CodePage::Windows1252:
        break;
    }
    return "CP1252";
}

// One converter per direction and code page, opened on first use; iconv descriptors carry shift
// state, so each thread keeps its own and every conversion starts by resetting it.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Valid())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; on a byte sequence it cannot convert, calls onBad with the
    // rest of the input and the output so far, which consumes some input and appends a
    // replacement, then continues.
    template <typename OnBad> std::string Convert(std::string_view in, OnBad onBad)
    {
        std::string out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::array<char, 1024> buffer{};
        while (!in.empty()) {
            char *src = const_cast<char *>(in.data());
            std::size_t srcLeft = in.size();
            char *dst = buffer.data();
            std::size_t dstLeft = buffer.size();
            const std::size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            const int err = errno;
            out.append(buffer.data(), buffer.size() - dstLeft);
            in.remove_prefix(in.size() - srcLeft);
            if (rc != static_cast<std::size_t>(-1))
                break;
            if (err == E2BIG)
                continue;
            // EILSEQ (invalid or unmappable) or EINVAL (incomplete sequence at the end).
            const std::size_t used = onBad(in, out);
            in.remove_prefix(std::min(std::max<std::size_t>(used, 1), in.size()));
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

enum class Direction
{
    ToUtf8,
    FromUtf8,
};

// One open converter per code page, direction and thread, made on first use.
template <Direction direction> Converter &ConverterFor(CodePage codePage)
{
    const auto make = [](CodePage page) {
        if constexpr (direction == Direction::ToUtf8)
            return Converter("UTF-8", IconvName(page));
        else
            return Converter(IconvName(page), "UTF-8");
    };
    thread_local Converter cp1252 = make(CodePage::Windows1252);
    thread_local Converter gbk = make(CodePage::Gbk);
    thread_local Converter big5 = make(CodePage::Big5);
    switch (codePage) {
    case CodePage::Gbk:
        return gbk;
    case CodePage::Big5:
        return big5;
    case CodePage::Windows1252:
        break;
    }
    return cp1252;
}

Converter &Decoder(CodePage codePage)
{
    return ConverterFor<Direction::ToUtf8>(codePage);
}

Converter &Encoder(CodePage codePage)
{
    return ConverterFor<Direction::FromUtf8>(codePage);
}

bool IsUnassigned1252(unsigned char b)
{
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t Utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

QString ToUnicode(std::string_view bytes, CodePage codePage)
{
    Converter &conv = Decoder(codePage);
    if (!conv.Valid())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::string utf8 = conv.Convert(bytes, [codePage](std::string_view rest, std::string &out) {
        const auto b = static_cast<unsigned char>(rest.front());
        if (codePage == CodePage::Windows1252 && IsUnassigned1252(b)) {
            out += static_cast<char>(0xC2);
            out += static_cast<char>(b);
        } else {
            out += "\xEF\xBF\xBD"; // U+FFFD
        }
        return std::size_t{1};
    });
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromUnicode(const QString &text, CodePage codePage)
{
    const QByteArray utf8 = text.toUtf8();
    Converter &conv = Encoder(codePage);
    if (!conv.Valid())
        return text.toLatin1().toStdString();
    return conv.Convert(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                        [codePage](std::string_view rest, std::string &out) {
                            const auto lead = static_cast<unsigned char>(rest.front());
                            const std::size_t n = Utf8Length(lead);
                            // U+0081 etc. came from the unassigned bytes and go back to them.
                            if (codePage == CodePage::Windows1252 && n == 2 && rest.size() >= 2 &&
                                lead == 0xC2 && IsUnassigned1252(static_cast<unsigned char>(rest[1]))) {
                                out += rest[1];
                            } else {
                                out += '?';
                            }
                            return n;
                        });
}

std::optional<std::string> FromUnicodeExact(const QString &text, CodePage codePage)
{
    std::string bytes = FromUnicode(text, codePage);
    // A '?' the user did not type marks a character the code page lacks; the round trip also
    // catches characters a converter maps to a look-alike.
    if (std::count(bytes.begin(), bytes.end(), '?') != text.count(QLatin1Char('?')) ||
        ToUnicode(bytes, codePage) != text)
        return std::nullopt;
    return bytes;
}

std::optional<std::string> FromUnicodeExact(const QString &text)
{
    return FromUnicodeExact(text, g_projectCodePage);
}

QString CharactersNotInCodePage(const QString &text, CodePage codePage)
{
    QString refused;
    for (const char32_t u : text.toUcs4()) {
        const QString c = QString::fromUcs4(&u, 1);
        if (!FromUnicodeExact(c, codePage) && !refused.contains(c))
            refused += c;
    }
    return refused;
}

QString ToUnicode(std::string_view bytes)
{
    return ToUnicode(bytes, g_projectCodePage);
}

std::string FromUnicode(const QString &text)
{
    return FromUnicode(text, g_projectCodePage);
}

CodePage ProjectCodePage()
{
    return g_projectCodePage;
}

void SetProjectCodePage(CodePage codePage)
{
    g_projectCodePage = codePage;
}

CodePage DefaultCodePageForLibrary(const QString &libraryName)
{
    if (libraryName.compare(QLatin1String("FBDsrc_Simplified.dll"), Qt::CaseInsensitive) == 0)
        return CodePage::Gbk;
    if (libraryName.compare(QLatin1String("FBDsrc_Traditional.dll"), Qt::CaseInsensitive) == 0)
        return CodePage::Big5;
    return CodePage::Windows1252;
}

QString CodePageName(CodePage codePage)
{
    switch (codePage) {
    case CodePage::Gbk:
        return QStringLiteral("GBK");
    case CodePage::Big5:
        return QStringLiteral("Big5");
    case CodePage::Windows1252:
        break;
    }
    return QStringLiteral("windows-1252");
}

std::optional<CodePage> CodePageFromName(const QString &name)
{
    for (CodePage cp : {CodePage::Windows1252, CodePage::Gbk, CodePage::Big5}) {
        if (name.trimmed().compare(CodePageName(cp), Qt::CaseInsensitive) == 0)
            return cp;
    }
    return std::nullopt;
}

} // namespace platform
