#pragma once
// Conversion of Big5 text to GB2312 through the installation's "b2g.dat" table, so that glyphs of
// text typed on a Traditional Chinese system can be taken from the GB2312 font.
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hmi {

class CBig5GbTable
{
public:
    // 65536 entries of two bytes: the entry of Big5 code (L, T) is at L * 512 + T * 2.
    static constexpr std::size_t kTableSize = 131072;

    enum class LoadResult
    {
        Loaded,  // the whole table was read
        Missing, // the file could not be opened; nothing is converted
        Short,   // fewer bytes than a table holds; the part that was read is used
    };

    // Opens the file read-only: an installation on a read-only medium keeps working.
    LoadResult Load(const QString &path);
    // A table built in memory (tests, a table read elsewhere); shorter data acts as a short file.
    void SetTable(std::vector<std::uint8_t> table);

    bool IsLoaded() const { return !m_table.empty(); }

    // Converts character by character: a Big5 lead byte (0x81..0xFE) takes the next byte with it
    // and becomes the table's GB2312 pair; a single byte (ASCII) passes unchanged. A pair the
    // table does not cover (zero entry, or beyond a short table) and a lead byte at the end of
    // the text are dropped, so they can never turn into a wrong glyph.
    std::string Convert(std::string_view big5) const;
    // The GB2312 code of one Big5 code; nullopt where the table has no entry for it.
    std::optional<std::array<std::uint8_t, 2>> Lookup(std::uint8_t lead, std::uint8_t trail) const;

private:
    std::vector<std::uint8_t> m_table;
};

} // namespace hmi
