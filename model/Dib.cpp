/*
 * Keeps a bitmap as raw BMP bytes and decodes header fields on demand. Create points into the
 * caller's block, while ReadBmp and Load fill two owned vectors and point into those; the rest
 * reads through m_pInfo, m_pColors and m_pBits and need not know which applies. Both parsing paths
 * count the colours first and build the palette last, because the palette needs that count and the
 * colour pointer set by ComputeSizes. ToImage decodes the pixels and Draw paints its result. A
 * parse that fails leaves the object cleared.
 */
#include "model/Dib.h"

#include "platform/Dc.h"

#include <QIODevice>
#include <cstring>
#include <limits>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr std::uint16_t kSignature = 0x4D42; // "BM"

// Built byte by byte, so neither alignment nor host byte order matters: 42 4D gives 0x4D42.
std::uint16_t ReadU16(const std::uint8_t *p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t *p)
{
    // The casts come before the shifts because a byte of 0x80 or more moved up 24 places would
    // reach the sign bit of an int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void PutU16(std::uint8_t *p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Shared by all CDib objects; while it is null, Report drops the message.
CDib::MessageHandler g_messageHandler = nullptr;

} // namespace

CDib::MessageHandler CDib::SetMessageHandler(MessageHandler handler)
{
    MessageHandler previous = g_messageHandler;
    g_messageHandler = handler;
    return previous;
}

void CDib::Report(const char *text)
{
    if (g_messageHandler != nullptr)
        g_messageHandler(text);
}

CDib::~CDib()
{
    Clear();
}

void CDib::Clear()
{
    // A block attached by Create is only forgotten here, since it belongs to the caller. m_dest
    // and m_src keep their values.
    m_hPalette.clear();
    m_ownedInfo.clear();
    m_ownedBits.clear();
    m_pBits = nullptr;
    m_pInfo = nullptr;
    m_pColors = nullptr;
    m_nImageSize = 0;
    m_nColors = 0;
}

CDib::InfoHeader CDib::Header() const
{
    InfoHeader h;
    // An empty object yields an all-zero header, so biSize is 0 and not 40.
    if (!m_pInfo)
        return h;
    const std::uint8_t *p = m_pInfo;
    h.biSize = ReadU32(p);
    h.biWidth = static_cast<std::int32_t>(ReadU32(p + 4));
    h.biHeight = static_cast<std::int32_t>(ReadU32(p + 8));
    h.biPlanes = ReadU16(p + 12);
    h.biBitCount = ReadU16(p + 14);
    h.biCompression = ReadU32(p + 16);
    h.biSizeImage = ReadU32(p + 20);
    h.biXPelsPerMeter = static_cast<std::int32_t>(ReadU32(p + 24));
    h.biYPelsPerMeter = static_cast<std::int32_t>(ReadU32(p + 28));
    h.biClrUsed = ReadU32(p + 32);
    h.biClrImportant = ReadU32(p + 36);
    return h;
}

// Pixel data size from the header; false for a header that is not 40 bytes or sizes that do
// not fit what is available after the header.
bool CDib::ComputeSizes(std::size_t nAvailable)
{
    const InfoHeader h = Header();
    if (h.biSize != kInfoHeaderSize)
        return false;
    if (h.biWidth < 0)
        return false;
    // A non-zero stored size is taken as it is, without comparing it with width and height;
    // ToImage makes that comparison before it reads rows.
    std::uint64_t size = h.biSizeImage;
    if (size == 0) {
        // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) /
        // 32 = 8 words, so 32 bytes a row.
        const std::uint64_t rowBits = static_cast<std::uint64_t>(h.biWidth) * h.biBitCount;
        const std::uint64_t words = (rowBits + 31) / 32;
        // A negative height marks top-down rows. It is widened before negation because the lowest
        // 32-bit value has no positive counterpart.
        const std::uint64_t height = static_cast<std::uint64_t>(h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight)
                                                                               : h.biHeight);
        size = 4 * height * words;
    }
    if (size > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) || size > nAvailable)
        return false;
    // Members change only after the checks have passed. m_pColors is set even when there are no
    // colours, and then nothing may be read through it.
    m_nImageSize = static_cast<int>(size);
    m_pColors = m_pInfo + kInfoHeaderSize;
    return true;
}

void CDib::ComputeColorCount(int nBitCount)
{
    const InfoHeader h = Header();
    // An explicit count wins over the depth, even at 24 bits, and is capped at 256, so the table
    // never exceeds 1024 bytes.
    if (h.biClrUsed != 0) {
        m_nColors = static_cast<int>(std::min<std::uint32_t>(h.biClrUsed, 256));
        return;
    }
    switch (nBitCount) {
    case 1: m_nColors = 2; break;
    case 4: m_nColors = 16; break;
    case 8: m_nColors = 256; break;
    case 16:
    case 24:
    case 32: m_nColors = 0; break;
    default: m_nColors = 0; break; // an unknown depth has no colour table we could trust
    }
}

void CDib::BuildPalette()
{
    // Needs m_pColors and m_nColors to be set and the table to lie inside the block. Entry bytes
    // 10 20 30 00 (hex) become 0x00302010.
    m_hPalette.clear();
    for (int i = 0; i < m_nColors; ++i) {
        const std::uint8_t *entry = m_pColors + 4 * i;
        m_hPalette.push_back((static_cast<std::uint32_t>(entry[2]) << 16) |
                             (static_cast<std::uint32_t>(entry[1]) << 8) | entry[0]);
    }
}

bool CDib::Create(const std::uint8_t *pPacked, std::size_t nSize)
{
    Clear();
    // The size test must stand before ReadU32, which reads four bytes of the block.
    if (!pPacked || nSize < static_cast<std::size_t>(kInfoHeaderSize) || ReadU32(pPacked) != kInfoHeaderSize) {
        Report("AllotDibMemory error");
        return false;
    }
    m_pInfo = pPacked;
    ComputeColorCount(Header().biBitCount);
    // With 8 bits and biClrUsed 0 this is 40 + 4 * 256 = 1064, the position of the first pixel
    // byte.
    const std::size_t nHeaderAndColors = kInfoHeaderSize + 4 * static_cast<std::size_t>(m_nColors);
    // The first test keeps the unsigned subtraction in the second from wrapping around.
    if (nHeaderAndColors > nSize || !ComputeSizes(nSize - nHeaderAndColors)) {
        Clear();
        Report("AllotDibMemory error");
        return false;
    }
    m_pBits = pPacked + nHeaderAndColors;
    BuildPalette();
    return true;
}

bool CDib::ReadBmp(QIODevice &file)
{
    Clear();
    std::uint8_t fileHeader[kFileHeaderSize];
    const auto fail = [this] {
        Clear();
        Report("Read error");
        return false;
    };
    if (file.read(reinterpret_cast<char *>(fileHeader), kFileHeaderSize) != kFileHeaderSize)
        return fail();
    if (ReadU16(fileHeader) != kSignature)
        return fail();
    const std::uint32_t offset = ReadU32(fileHeader + 10);
    // The header and colour table lie between the file header and the pixels: at least the
    // 40-byte header, at most a header and 256 colours.
    if (offset < kFileHeaderSize + kInfoHeaderSize || offset > kFileHeaderSize + kInfoHeaderSize + 4 * 256)
        return fail();
    // Takes everything up to the pixels, which may be more than the colour table needs; an offset
    // of 1078 gives 1064 bytes.
    m_ownedInfo.resize(offset - kFileHeaderSize);
    const auto nInfo = static_cast<qint64>(m_ownedInfo.size());
    if (file.read(reinterpret_cast<char *>(m_ownedInfo.data()), nInfo) != nInfo)
        return fail();
    // Header() reads through m_pInfo, so it must be set before the colours are counted.
    m_pInfo = m_ownedInfo.data();
    if (ReadU32(m_pInfo) != kInfoHeaderSize)
        return fail();
    ComputeColorCount(Header().biBitCount);
    // The header's colour count must fit in the bytes the offset left room for, or BuildPalette
    // would read past the vector.
    if (kInfoHeaderSize + 4 * static_cast<std::size_t>(m_nColors) > m_ownedInfo.size())
        return fail();
    // The pixels must be in the file.
    const qint64 remaining = file.isSequential() ? std::numeric_limits<int>::max() : file.size() - file.pos();
    // A sequential device cannot tell its size, so there only the int limit applies and missing
    // pixels show up as a short read below.
    if (remaining < 0 || !ComputeSizes(static_cast<std::size_t>(remaining)))
        return fail();
    m_ownedBits.resize(static_cast<std::size_t>(m_nImageSize));
    if (file.read(reinterpret_cast<char *>(m_ownedBits.data()), m_nImageSize) != m_nImageSize)
        return fail();
    m_pBits = m_ownedBits.data();
    BuildPalette();
    return true;
}

bool CDib::WriteBmp(QIODevice &file) const
{
    if (!m_pInfo) {
        Report("write error");
        return false;
    }
    // The offset is computed afresh from the colours in use, so extra bytes ReadBmp found between
    // table and pixels are not written back. Without colours the pixels start at 54.
    const std::uint32_t nInfo = kInfoHeaderSize + 4 * static_cast<std::uint32_t>(m_nColors);
    const std::uint32_t nOffset = kFileHeaderSize + nInfo;
    std::uint8_t fileHeader[kFileHeaderSize] = {};
    PutU16(fileHeader, kSignature);
    PutU32(fileHeader + 2, nOffset + static_cast<std::uint32_t>(m_nImageSize));
    PutU32(fileHeader + 10, nOffset);
    // Stops at the first write that falls short; what was already written stays in the device.
    const bool ok = file.write(reinterpret_cast<const char *>(fileHeader), kFileHeaderSize) == kFileHeaderSize &&
                    file.write(reinterpret_cast<const char *>(m_pInfo), nInfo) == nInfo &&
                    file.write(reinterpret_cast<const char *>(m_pBits), m_nImageSize) == m_nImageSize;
    if (!ok)
        Report("write error");
    return ok;
}

bool CDib::Serialize(QIODevice &file, bool bLoading)
{
    return bLoading ? ReadBmp(file) : WriteBmp(file);
}

QImage CDib::ToImage() const
{
    if (!m_pInfo || !m_pBits)
        return {};
    const InfoHeader h = Header();
    if (h.biCompression != 0 || h.biWidth <= 0 || h.biHeight == 0)
        return {};
    const int width = h.biWidth;
    const bool bottomUp = h.biHeight > 0;
    const int height = bottomUp ? h.biHeight : -h.biHeight;
    const int bits = h.biBitCount;
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    // m_nImageSize may come straight from the header, so the rows must be shown to fit before any
    // is read.
    if (stride * static_cast<std::size_t>(height) > static_cast<std::size_t>(m_nImageSize))
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *row = m_pBits + stride * static_cast<std::size_t>(bottomUp ? height - 1 - y : y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            std::uint32_t rgb = 0;
            // Stays -1 for depths that store colours directly, which skips the palette lookup
            // below.
            int index = -1;
            switch (bits) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
            // Even x takes the high half of the byte, odd x the low half.
            case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F; break;
            case 8: index = row[x]; break;
            case 24: rgb = (static_cast<std::uint32_t>(row[3 * x + 2]) << 16) | (row[3 * x + 1] << 8) | row[3 * x]; break;
            case 32: rgb = (static_cast<std::uint32_t>(row[4 * x + 2]) << 16) | (row[4 * x + 1] << 8) | row[4 * x]; break;
            // Other depths, 16 bits among them, can be attached and saved but give a null image.
            default: return {};
            }
            // An index beyond the palette paints black.
            if (index >= 0)
                rgb = index < static_cast<int>(m_hPalette.size()) ? m_hPalette[static_cast<std::size_t>(index)] : 0;
            out[x] = 0xFF000000u | rgb;
        }
    }
    return image;
}

bool CDib::Load(const QImage &picture)
{
    Clear();
    if (picture.isNull())
        return false;
    // The loop below reads scan lines as QRgb, which this format guarantees.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    const int height = rgb.height();
    const std::size_t stride = ((static_cast<std::size_t>(width) * 24 + 31) / 32) * 4;
    // The zero fill leaves compression and colour count at 0, which the readers here take as
    // uncompressed and without a table.
    m_ownedInfo.assign(kInfoHeaderSize, 0);
    std::uint8_t *h = m_ownedInfo.data();
    PutU32(h, kInfoHeaderSize);
    PutU32(h + 4, static_cast<std::uint32_t>(width));
    // Positive height, matching the bottom-up rows written below.
    PutU32(h + 8, static_cast<std::uint32_t>(height));
    PutU16(h + 12, 1);
    PutU16(h + 14, 24);
    PutU32(h + 20, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(height)));
    // Zeroing also sets the padding at the row ends, which the loop does not touch.
    m_ownedBits.assign(stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        // Rows bottom-up, pixels blue, green, red.
        std::uint8_t *row = m_ownedBits.data() + stride * static_cast<std::size_t>(height - 1 - y);
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(qBlue(in[x]));
            row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
            row[3 * x + 2] = static_cast<std::uint8_t>(qRed(in[x]));
        }
    }
    // The pointers stay valid only while the vectors are not resized.
    m_pInfo = m_ownedInfo.data();
    m_pColors = m_pInfo + kInfoHeaderSize;
    m_pBits = m_ownedBits.data();
    m_nImageSize = static_cast<int>(m_ownedBits.size());
    m_nColors = 0;
    return true;
}

int CDib::SetPalette(CDC *) const
{
    // Qt paints in true colour; the palette only tells how many entries a palette device realizes.
    return static_cast<int>(m_hPalette.size());
}

bool CDib::Draw(CDC *pDC) const
{
    if (!m_pInfo || !m_pBits)
        return false;
    // True means a bitmap is attached, not that anything was painted: a null device or a null
    // image also ends in true.
    if (pDC) {
        const QImage image = ToImage();
        if (!image.isNull())
            pDC->StretchBlt(m_dest.x, m_dest.y, m_dest.cx, m_dest.cy, image, m_src.x, m_src.y, m_src.cx, m_src.cy,
                            RasterOp::SrcAnd);
    }
    return true;
}
