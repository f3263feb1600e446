/*
 * Turns values into little-endian bytes and back. The writer appends to one growing byte array,
 * and the reader moves a position through another. Larger values are built from smaller ones, and
 * nothing in the data names a type, so reads must follow the order of the writes. Every read gets
 * its bytes through Take, which checks what is left before it advances. The first failure is kept
 * with its offset and makes the reads after it give zeros or empty strings.
 */
#include "platform/Archive.h"

#include <bit>
#include <cstring>
#include <limits>

namespace {

// Says that a longer length follows, so a length of exactly 255 can no longer use the one-byte
// form.
constexpr std::uint8_t kLongLength = 0xFF;
// The two values above this one are markers, so a 16-bit length has to stop here.
constexpr std::uint16_t kLongest16 = 0xFFFD;
// 0xFFFE after 0xFF marks a wide-character string, which this format never holds.
constexpr std::uint16_t kWideMarker = 0xFFFE;
constexpr std::uint16_t kLength32 = 0xFFFF;

} // namespace

void CArchiveWriter::WriteByte(std::uint8_t value)
{
    m_data.append(static_cast<char>(value));
}

void CArchiveWriter::WriteUInt16(std::uint16_t value)
{
    // Shifts fix the byte order whatever the machine's own order is: 0x1234 is stored as 34 12.
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    m_data.append(bytes, 2);
}

void CArchiveWriter::WriteUInt32(std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
    m_data.append(bytes, 4);
}

void CArchiveWriter::WriteInt32(std::int32_t value)
{
    WriteUInt32(static_cast<std::uint32_t>(value));
}

void CArchiveWriter::WriteFloat(float value)
{
    // The float's bit pattern is stored, not a converted number, so ReadFloat gets back the same
    // bits.
    WriteUInt32(std::bit_cast<std::uint32_t>(value));
}

void CArchiveWriter::WritePoint(CPoint point)
{
    WriteInt32(point.x);
    WriteInt32(point.y);
}

void CArchiveWriter::WriteRect(const CRect &rect)
{
    WriteInt32(rect.left);
    WriteInt32(rect.top);
    WriteInt32(rect.right);
    WriteInt32(rect.bottom);
}

void CArchiveWriter::WriteBytes(const void *data, std::size_t size)
{
    // An empty block may come with a null pointer, so nothing is passed on for size 0.
    if (size > 0)
        m_data.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
}

void CArchiveWriter::WriteString(const std::string &text)
{
    // Texts come from edit fields limited far below 4 GiB; a longer one is cut rather than written
    // with a length that would not match its bytes.
    const std::size_t length = std::min<std::size_t>(text.size(), std::numeric_limits<std::uint32_t>::max());
    // Length 254 is stored as FE, 255 as FF FF 00, 65533 as FF FD FF, and 65534 as FF FF FF FE FF
    // 00 00.
    if (length < kLongLength) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else if (length <= kLongest16) {
        WriteByte(kLongLength);
        WriteUInt16(static_cast<std::uint16_t>(length));
    } else {
        WriteByte(kLongLength);
        WriteUInt16(kLength32);
        WriteUInt32(static_cast<std::uint32_t>(length));
    }
    WriteBytes(text.data(), length);
}

CArchiveReader::CArchiveReader(QByteArray data) : m_data(std::move(data)) {}

void CArchiveReader::Fail(ArchiveError error)
{
    // Later failures only follow from the first, so they must not replace its cause or its offset.
    if (m_error != ArchiveError::None)
        return;
    m_error = error;
    m_errorOffset = m_pos;
}

// The pointer leads into m_data without a copy. On failure the position does not move.
const std::uint8_t *CArchiveReader::Take(std::size_t n)
{
    if (!Ok())
        return nullptr;
    // The position never exceeds the size, so this subtraction cannot wrap, whereas m_pos + n
    // could for a huge n.
    if (n > Size() - m_pos) {
        Fail(ArchiveError::UnexpectedEnd);
        // Data that ends early stops making sense where it ends, whichever value the end cuts
        // through: every such file is named at its size.
        m_errorOffset = Size();
        return nullptr;
    }
    const auto *p = reinterpret_cast<const std::uint8_t *>(m_data.constData()) + m_pos;
    m_pos += n;
    return p;
}

std::uint8_t CArchiveReader::ReadByte()
{
    const std::uint8_t *p = Take(1);
    return p ? p[0] : 0;
}

std::uint16_t CArchiveReader::ReadUInt16()
{
    const std::uint8_t *p = Take(2);
    return p ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0;
}

std::uint32_t CArchiveReader::ReadUInt32()
{
    const std::uint8_t *p = Take(4);
    if (!p)
        return 0;
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::int32_t CArchiveReader::ReadInt32()
{
    return static_cast<std::int32_t>(ReadUInt32());
}

float CArchiveReader::ReadFloat()
{
    return std::bit_cast<float>(ReadUInt32());
}

CPoint CArchiveReader::ReadPoint()
{
    CPoint p;
    // Separate statements fix the order, x before y as WritePoint stores them.
    p.x = ReadInt32();
    p.y = ReadInt32();
    return p;
}

CRect CArchiveReader::ReadRect()
{
    CRect r;
    r.left = ReadInt32();
    r.top = ReadInt32();
    r.right = ReadInt32();
    r.bottom = ReadInt32();
    return r;
}

void CArchiveReader::ReadBytes(void *dest, std::size_t size)
{
    // It is all or nothing: a block that is cut short is zeroed whole, not filled with the bytes
    // that were there.
    const std::uint8_t *p = Take(size);
    if (p)
        std::memcpy(dest, p, size);
    else if (size > 0)
        std::memset(dest, 0, size);
}

std::string CArchiveReader::ReadString()
{
    // Remembered so that a bad prefix is reported at its first byte, not after the three bytes
    // already read.
    const std::size_t start = m_pos;
    std::uint32_t length = ReadByte();
    if (length == kLongLength) {
        length = ReadUInt16();
        if (length == kWideMarker) {
            // The position must go back before Fail, which records it as the error's offset.
            m_pos = start;
            Fail(ArchiveError::BadStringLength);
            return {};
        }
        if (length == kLength32)
            length = ReadUInt32();
    }
    // A prefix that was cut off reads as 0; without this test it would pass for the length of an
    // empty string.
    if (!Ok())
        return {};
    // Checked before allocating, so a corrupt length never asks for gigabytes.
    const std::uint8_t *p = Take(length);
    if (!p) {
        return {};
    }
    return std::string(reinterpret_cast<const char *>(p), length);
}

std::optional<std::int32_t> CArchiveReader::TryReadInt32()
{
    // A stored zero and a failed read both give 0; only Ok() tells them apart.
    const std::int32_t v = ReadInt32();
    return Ok() ? std::optional(v) : std::nullopt;
}

std::optional<float> CArchiveReader::TryReadFloat()
{
    const float v = ReadFloat();
    return Ok() ? std::optional(v) : std::nullopt;
}

std::optional<std::string> CArchiveReader::TryReadString()
{
    std::string v = ReadString();
    return Ok() ? std::optional(std::move(v)) : std::nullopt;
}
