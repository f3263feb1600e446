#pragma once
#include "platform/Geometry.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>

// Little-endian reader and writer of the project file's primitive values. The reader never reads
// past its data: a short or malformed input puts it in a failed state that stays set, every
// later read returns a zero value, and the caller checks Ok() once after a record or a section.

enum class ArchiveError
{
    None,
    UnexpectedEnd,   // the data ends inside a value
    BadStringLength, // a string length prefix that no writer produces
};

class CArchiveWriter
{
public:
    void WriteByte(std::uint8_t value);
    void WriteInt32(std::int32_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteFloat(float value);
    void WritePoint(CPoint point);
    void WriteRect(const CRect &rect);
    // Raw bytes without a length (fixed-size fields such as glyph tables).
    void WriteBytes(const void *data, std::size_t size);
    // Length prefix (1 byte below 255, else 0xFF + u16 up to 65533, else 0xFF 0xFFFF + u32), then the
    // bytes as they are, without terminator.
    void WriteString(const std::string &text);

    const QByteArray &Data() const { return m_data; }
    std::size_t Size() const { return static_cast<std::size_t>(m_data.size()); }

private:
    QByteArray m_data;
};

class CArchiveReader
{
public:
    explicit CArchiveReader(QByteArray data);

    std::uint8_t ReadByte();
    std::int32_t ReadInt32();
    std::uint16_t ReadUInt16();
    std::uint32_t ReadUInt32();
    float ReadFloat();
    CPoint ReadPoint();
    CRect ReadRect();
    // Fills size bytes; on failure the destination is zero-filled.
    void ReadBytes(void *dest, std::size_t size);
    std::string ReadString();

    // The same reads as values that are empty when this read fails or the reader had failed before.
    std::optional<std::int32_t> TryReadInt32();
    std::optional<float> TryReadFloat();
    std::optional<std::string> TryReadString();

    bool Ok() const { return m_error == ArchiveError::None; }
    ArchiveError Error() const { return m_error; }
    // Where the data stops making sense (the first failure): the first byte of a value no writer
    // produces, or, for data that ends early, its size (the first byte that is missing).
    std::size_t ErrorOffset() const { return m_errorOffset; }
    std::size_t Position() const { return m_pos; }
    std::size_t Remaining() const { return Ok() ? Size() - m_pos : 0; }
    std::size_t Size() const { return static_cast<std::size_t>(m_data.size()); }
    bool AtEnd() const { return m_pos == Size(); }

    // Puts the reader in the failed state from outside, e.g. when a count read from the data cannot
    // fit in what remains.
    void Fail(ArchiveError error);

private:
    // Pointer to the next n bytes and advance, or null after failing.
    const std::uint8_t *Take(std::size_t n);

    QByteArray m_data;
    std::size_t m_pos = 0;
    ArchiveError m_error = ArchiveError::None;
    std::size_t m_errorOffset = 0;
};
