#pragma once
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CDC;
class QIODevice;

// One device-independent bitmap in memory: header, colour table, pixels and the palette built from
// the colour table, plus the source and destination rectangles of its next drawing. Blocks use it
// for their printed picture; it also reads and writes the BMP file format.
class CDib
{
public:
    struct Rect4
    {
        int x = 0;
        int y = 0;
        int cx = 0;
        int cy = 0;
    };

    // Fields of the 40-byte bitmap header, as stored (little-endian).
    struct InfoHeader
    {
        std::uint32_t biSize = 0;
        std::int32_t biWidth = 0;
        std::int32_t biHeight = 0;
        std::uint16_t biPlanes = 0;
        std::uint16_t biBitCount = 0;
        std::uint32_t biCompression = 0;
        std::uint32_t biSizeImage = 0;
        std::int32_t biXPelsPerMeter = 0;
        std::int32_t biYPelsPerMeter = 0;
        std::uint32_t biClrUsed = 0;
        std::uint32_t biClrImportant = 0;
    };

    CDib() = default;
    ~CDib();
    CDib(const CDib &) = delete;
    CDib &operator=(const CDib &) = delete;

    // Attaches a packed bitmap (header, colour table and pixels in one block, as a bitmap resource
    // holds it). The block stays the caller's and must outlive the attachment. On a header that is
    // not a 40-byte header, or a block too small for what the header describes, reports
    // "AllotDibMemory error" and returns false.
    bool Create(const std::uint8_t *pPacked, std::size_t nSize);

    // Makes the object own a 24-bit copy of the picture (a bitmap resource loaded as an image);
    // false for a null picture, which leaves the object cleared.
    bool Load(const QImage &picture);

    // Number of palette entries made current on the device, 0 without palette.
    int SetPalette(CDC *pDC) const;

    // Stretches m_src of the pixels over m_dest, ANDed with the destination; false without bitmap.
    bool Draw(CDC *pDC) const;

    // BMP file support; failures report "Read error" / "write error" and return false.
    bool ReadBmp(QIODevice &file);
    bool WriteBmp(QIODevice &file) const;
    bool Serialize(QIODevice &file, bool bLoading);

    void Clear();

    bool IsEmpty() const { return m_pInfo == nullptr; }
    InfoHeader Header() const;

    // The bitmap as a 32-bit image (rows top-down), null when empty or unsupported.
    QImage ToImage() const;

    // Where messages of this class go (a bitmap that cannot be read or written); none by default,
    // the application shows them in a plain message box. Returns the handler it replaces.
    using MessageHandler = void (*)(const char *);
    static MessageHandler SetMessageHandler(MessageHandler handler);

    const std::uint8_t *m_pBits = nullptr;   // first byte of the pixel data
    const std::uint8_t *m_pInfo = nullptr;   // the 40-byte header, followed by the colour table
    const std::uint8_t *m_pColors = nullptr; // colour table (blue, green, red, reserved)
    int m_nImageSize = 0;                    // pixel data size in bytes
    int m_nColors = 0;                       // colour table entries
    std::vector<std::uint32_t> m_hPalette;   // logical palette (0x00RRGGBB), empty without colour table
    Rect4 m_dest;                            // destination in device units
    Rect4 m_src;                             // source in pixels

private:
    bool ComputeSizes(std::size_t nAvailable);
    void ComputeColorCount(int nBitCount);
    void BuildPalette();
    static void Report(const char *text);

    std::vector<std::uint8_t> m_ownedInfo; // header and colour table read from a file
    std::vector<std::uint8_t> m_ownedBits; // pixels read from a file
};
