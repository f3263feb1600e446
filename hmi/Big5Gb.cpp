/*
 * Turns Big5 bytes into GB2312 bytes with a flat in-memory table, filled by Load or handed over
 * through SetTable. Convert walks the text and asks Lookup about each complete pair. Lookup checks
 * its bounds against the bytes actually held, so an empty or short table gives fewer matches.
 */
#include "hmi/Big5Gb.h"

#include <QFile>

namespace hmi {

CBig5GbTable::LoadResult CBig5GbTable::Load(const QString &path)
{
    m_table.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LoadResult::Missing;
    // Reading stops at kTableSize, so a longer file is cut and still counts as Loaded.
    const QByteArray data = file.read(static_cast<qint64>(kTableSize));
    m_table.assign(data.begin(), data.end());
    return m_table.size() == kTableSize ? LoadResult::Loaded : LoadResult::Short;
}

void CBig5GbTable::SetTable(std::vector<std::uint8_t> table)
{
    if (table.size() > kTableSize)
        table.resize(kTableSize);
    m_table = std::move(table);
}

std::string CBig5GbTable::Convert(std::string_view big5) const
{
    std::string out;
    out.reserve(big5.size());
    for (std::size_t i = 0; i < big5.size(); ++i) {
        const auto lead = static_cast<std::uint8_t>(big5[i]);
        if (lead < 0x81) {
            out.push_back(static_cast<char>(lead));
            continue;
        }
        if (i + 1 >= big5.size())
            break;
        // The trail is consumed even when Lookup finds nothing; left behind, it would be read as a
        // character of its own.
        const auto trail = static_cast<std::uint8_t>(big5[++i]);
        if (const auto gb = Lookup(lead, trail)) {
            out.push_back(static_cast<char>((*gb)[0]));
            out.push_back(static_cast<char>((*gb)[1]));
        }
    }
    return out;
}

std::optional<std::array<std::uint8_t, 2>> CBig5GbTable::Lookup(std::uint8_t lead, std::uint8_t trail) const
{
    // Code 0xA4 0x40 is at 164 * 512 + 64 * 2 = 84096.
    const std::size_t at = std::size_t{lead} * 512 + std::size_t{trail} * 2;
    if (at + 1 >= m_table.size())
        return std::nullopt;
    const std::uint8_t hi = m_table[at];
    const std::uint8_t lo = m_table[at + 1];
    if (hi == 0 || lo == 0)
        return std::nullopt;
    return std::array<std::uint8_t, 2>{hi, lo};
}

} // namespace hmi
