// Build-time generator of the binary installation data:
//
//   quill_datagen font <unifont.hex> <CHS16.FON>   16 x 16 GB2312 font from GNU Unifont
//   quill_datagen b2g <b2g.dat> [<transliterator>]   Big5 -> GB2312 table
//
// Both go through the C library's converters (iconv); the Big5 table also simplifies Traditional
// characters with ICU first. The output is written to "<out>.tmp" and renamed when complete, so a
// failed run never leaves a half-written file behind.

#include <iconv.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

int Fail(const std::string &message)
{
    std::fprintf(stderr, "quill_datagen: %s\n", message.c_str());
    return 1;
}

// One iconv conversion descriptor, closed on scope exit.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Ok())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; nothing when any byte cannot be converted.
    std::optional<std::string> Convert(const std::string &input)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // reset the shift state
        std::string in = input;
        std::array<char, 32> out{};
        char *inPtr = in.data();
        size_t inLeft = in.size();
        char *outPtr = out.data();
        size_t outLeft = out.size();
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return std::nullopt;
        if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        return std::string(out.data(), out.size() - outLeft);
    }

private:
    iconv_t m_cd;
};

bool WriteAtomically(const std::string &path, const std::vector<uint8_t> &bytes)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// GNU Unifont's .hex: "XXXX:<32 or 64 hex digits>" per line.
bool ReadUnifont(const std::string &path, std::unordered_map<uint32_t, std::vector<uint8_t>> &glyphs,
                 std::string &error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot open the Unifont source " + path + " (install the Debian package \"unifont\")";
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty())
            continue;
        const auto colon = line.find(':');
        const std::string bits = colon == std::string::npos ? "" : line.substr(colon + 1);
        if (colon == std::string::npos || (bits.size() != 32 && bits.size() != 64)) {
            error = path + ":" + std::to_string(lineNo) + ": not a Unifont glyph line";
            return false;
        }
        uint32_t code = 0;
        bool codeOk = colon > 0 && colon <= 6;
        for (std::size_t i = 0; codeOk && i < colon; ++i) {
            const int digit = HexValue(line[i]);
            codeOk = digit >= 0;
            code = code * 16 + static_cast<uint32_t>(digit);
        }
        if (!codeOk) {
            error = path + ":" + std::to_string(lineNo) + ": bad code point";
            return false;
        }
        std::vector<uint8_t> bytes;
        for (std::size_t i = 0; i + 1 < bits.size(); i += 2) {
            const int hi = HexValue(bits[i]);
            const int lo = HexValue(bits[i + 1]);
            if (hi < 0 || lo < 0) {
                error = path + ":" + std::to_string(lineNo) + ": bad hex digit";
                return false;
            }
            bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        glyphs[code] = std::move(bytes);
    }
    if (glyphs.empty()) {
        error = path + " holds no glyphs";
        return false;
    }
    return true;
}

uint32_t Utf32Value(const std::string &utf32le)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value * 256 + static_cast<uint8_t>(utf32le[static_cast<std::size_t>(i)]);
    return value;
}

int MakeFont(const std::string &hexPath, const std::string &outPath)
{
    std::unordered_map<uint32_t, std::vector<uint8_t>> glyphs;
    std::string error;
    if (!ReadUnifont(hexPath, glyphs, error))
        return Fail(error);
    Converter toUnicode("UTF-32LE", "GB2312");
    if (!toUnicode.Ok())
        return Fail("the C library cannot convert from GB2312");

    constexpr int kCells = 94;
    std::vector<uint8_t> font(static_cast<std::size_t>(kCells * kCells * 32), 0);
    int filled = 0;
    for (int h = 0; h < kCells; ++h) {
        for (int l = 0; l < kCells; ++l) {
            const std::string gb{static_cast<char>(0xA1 + h), static_cast<char>(0xA1 + l)};
            const auto unicode = toUnicode.Convert(gb);
            if (!unicode || unicode->size() != 4)
                continue; // no character at this position: blank cell
            const auto it = glyphs.find(Utf32Value(*unicode));
            if (it == glyphs.end())
                continue;
            uint8_t *cell = &font[static_cast<std::size_t>((h * kCells + l) * 32)];
            const auto &g = it->second;
            if (g.size() == 32) {
                std::memcpy(cell, g.data(), 32);
            } else {
                // An 8 x 16 glyph stands centred in the 16 x 16 cell.
                for (int row = 0; row < 16; ++row) {
                    const unsigned bits = static_cast<unsigned>(g[static_cast<std::size_t>(row)]) << 4;
                    cell[row * 2] = static_cast<uint8_t>(bits >> 8);
                    cell[row * 2 + 1] = static_cast<uint8_t>(bits & 0xFF);
                }
            }
            ++filled;
        }
    }
    if (filled < 7000)
        return Fail("only " + std::to_string(filled) + " GB2312 glyphs found in " + hexPath);
    if (!WriteAtomically(outPath, font))
        return Fail("cannot write " + outPath);
    return 0;
}

// The Traditional-to-Simplified transliteration of one character as UTF-32LE, or nothing when it
// does not come out as exactly one character.
std::optional<std::string> Simplified(icu::Transliterator &simplify, uint32_t code)
{
    icu::UnicodeString text(static_cast<UChar32>(code));
    simplify.transliterate(text);
    if (text.countChar32() != 1)
        return std::nullopt;
    const auto simple = static_cast<uint32_t>(text.char32At(0));
    std::string utf32(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        utf32[i] = static_cast<char>((simple >> (8 * i)) & 0xFF);
    return utf32;
}

int MakeBig5Table(const std::string &outPath, const std::string &transliteratorId)
{
    Converter toUnicode("UTF-32LE", "BIG5");
    Converter toGb("GB2312", "UTF-32LE");
    if (!toUnicode.Ok() || !toGb.Ok())
        return Fail("the C library cannot convert between Big5 and GB2312");
    // GB2312 holds only a third of the Big5 characters as they stand; the rest are written in their
    // simplified form, which is how a Simplified Chinese display shows them. Most of Big5's rarer
    // characters have no GB2312 form even then.
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Transliterator> simplify(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8(transliteratorId), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !simplify)
        return Fail("ICU cannot open the \"" + transliteratorId + "\" transliterator (" +
                    u_errorName(status) + "); install the Debian package \"libicu-dev\" with its data");
    std::vector<uint8_t> table(131072);
    int mapped = 0;
    int simplified = 0;
    for (int lead = 0; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            const std::size_t at = static_cast<std::size_t>(lead * 512 + trail * 2);
            // Pairs that are no Big5 character pass unchanged, so ASCII text survives the
            // pairwise conversion.
            table[at] = static_cast<uint8_t>(lead);
            table[at + 1] = static_cast<uint8_t>(trail);
            if (lead < 0x81)
                continue;
            const std::string big5{static_cast<char>(lead), static_cast<char>(trail)};
            const auto unicode = toUnicode.Convert(big5);
            if (!unicode || unicode->size() != 4)
                continue;
            // A character both sets hold keeps its own code; only the others are simplified, so
            // that the transliterator never replaces a character GB2312 can show as it is.
            auto gb = toGb.Convert(*unicode);
            if (!gb || gb->size() != 2) {
                const auto simple = Simplified(*simplify, Utf32Value(*unicode));
                gb = simple ? toGb.Convert(*simple) : std::nullopt;
                if (gb && gb->size() == 2)
                    ++simplified;
            }
            if (gb && gb->size() == 2) {
                table[at] = static_cast<uint8_t>((*gb)[0]);
                table[at + 1] = static_cast<uint8_t>((*gb)[1]);
                ++mapped;
            } else {
                // Not even the simplified form is in GB2312: it shows as a white square.
                table[at] = 0xA1;
                table[at + 1] = 0xF5;
            }
        }
    }
    if (mapped < 3000)
        return Fail("the Big5 to GB2312 conversion mapped only " + std::to_string(mapped) + " characters");
    if (simplified < 2000)
        return Fail("the \"" + transliteratorId + "\" transliterator simplified only " +
                    std::to_string(simplified) + " characters");
    if (!WriteAtomically(outPath, table))
        return Fail("cannot write " + outPath);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "font")
        return MakeFont(args[1], args[2]);
    if ((args.size() == 2 || args.size() == 3) && args[0] == "b2g")
        return MakeBig5Table(args[1], args.size() == 3 ? args[2] : "Traditional-Simplified");
    std::fprintf(stderr, "usage: quill_datagen font <unifont.hex> <CHS16.FON>\n"
                         "       quill_datagen b2g <b2g.dat> [<transliterator>]\n");
    return 2;
}
