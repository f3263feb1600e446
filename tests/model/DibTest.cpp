/*
 * Builds packed bitmaps byte by byte in memory and runs them through CDib: reading headers and
 * colour counts, writing and reading back a bitmap stream, refusing damaged input and drawing onto
 * a canvas. Packed lays out a well-formed picture, which the tests use as it is or spoil at chosen
 * offsets. The fixture routes the messages of CDib into one static log, emptied before each test,
 * so a test can check both the result and what was reported. The former handler is put back
 * afterwards.
 */
#include "model/Dib.h"
#include "platform/Dc.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Stores the low byte first, as bitmap headers require: 0x1234 becomes 34 12. The vector must
// already reach past at + 1.
void Put16(std::vector<std::uint8_t> &v, std::size_t at, std::uint16_t x)
{
    v[at] = static_cast<std::uint8_t>(x);
    v[at + 1] = static_cast<std::uint8_t>(x >> 8);
}

void Put32(std::vector<std::uint8_t> &v, std::size_t at, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(x >> (8 * i));
}

// A packed bitmap: header, colour table, pixels.
std::vector<std::uint8_t> Packed(int width, int height, int bits, std::uint32_t clrUsed, std::uint32_t sizeImage,
                                 int colours, std::size_t pixelBytes)
{
    // Zero-filled, so header fields not set below read 0, among them the compression field, which
    // means plain pixels. A 48 by 48 picture with 16 colours takes 40 + 64 + 1152 bytes.
    std::vector<std::uint8_t> v(40 + 4 * static_cast<std::size_t>(colours) + pixelBytes, 0);
    Put32(v, 0, 40);
    Put32(v, 4, static_cast<std::uint32_t>(width));
    Put32(v, 8, static_cast<std::uint32_t>(height));
    Put16(v, 12, 1);
    Put16(v, 14, static_cast<std::uint16_t>(bits));
    Put32(v, 20, sizeImage);
    Put32(v, 32, clrUsed);
    return v;
}

struct Messages
{
    // The handler is a plain function without a context argument, so the log has to be reachable
    // statically. Being shared by all tests, it needs clearing in SetUp.
    static std::vector<std::string> &Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    static void Record(const char *text) { Log().push_back(text); }
};

class DibTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Messages::Log().clear();
        // The handler is global to CDib, so the former one is kept for TearDown.
        m_previous = CDib::SetMessageHandler(&Messages::Record);
    }
    void TearDown() override { CDib::SetMessageHandler(m_previous); }
    CDib::MessageHandler m_previous = nullptr;
};

TEST_F(DibTest, ColourCountsAndPalettes)
{
    CDib dib;
    auto eight = Packed(4, 4, 8, 0, 0, 256, 16);
    ASSERT_TRUE(dib.Create(eight.data(), eight.size()));
    // The header gives no colour count, so it follows from the depth: 2 to the power 8 is 256. A
    // count in the header wins, as with 20 below, and 24-bit pixels have no table.
    EXPECT_EQ(dib.m_nColors, 256);
    EXPECT_EQ(dib.SetPalette(nullptr), 256);
    auto twenty = Packed(4, 4, 8, 20, 0, 20, 16);
    ASSERT_TRUE(dib.Create(twenty.data(), twenty.size()));
    EXPECT_EQ(dib.m_nColors, 20);
    auto rgb = Packed(4, 4, 24, 0, 0, 0, 48);
    ASSERT_TRUE(dib.Create(rgb.data(), rgb.size()));
    EXPECT_EQ(dib.m_nColors, 0);
    EXPECT_EQ(dib.SetPalette(nullptr), 0);
    EXPECT_TRUE(Messages::Log().empty());
}

TEST_F(DibTest, ImageSizeFromRowsWhenHeaderHasNone)
{
    CDib dib;
    // One row is 48 * 4 / 8 = 24 bytes, already a multiple of four, and 48 rows make 1152.
    auto four = Packed(48, 48, 4, 0, 0, 16, 1152);
    ASSERT_TRUE(dib.Create(four.data(), four.size()));
    EXPECT_EQ(dib.m_nColors, 16);
    EXPECT_EQ(dib.m_nImageSize, 1152);
    // The dib points into the caller's buffer, past the 40-byte header and 16 table entries of 4
    // bytes, so the buffer must outlive its use.
    EXPECT_EQ(dib.m_pBits, four.data() + 40 + 64);
}

TEST_F(DibTest, CreateRefusesBadHeaders)
{
    CDib dib;
    auto bad = Packed(4, 4, 24, 0, 0, 0, 48);
    Put32(bad, 0, 12);
    EXPECT_FALSE(dib.Create(bad.data(), bad.size()));
    // The header describes 1152 bytes of pixels but only 100 follow.
    auto shortPixels = Packed(48, 48, 4, 0, 0, 16, 100);
    EXPECT_FALSE(dib.Create(shortPixels.data(), shortPixels.size()));
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_EQ(Messages::Log(), (std::vector<std::string>{"AllotDibMemory error", "AllotDibMemory error"}));
    EXPECT_FALSE(dib.Draw(nullptr));
}

TEST_F(DibTest, WriteAndReadBackSixteenColours)
{
    auto packed = Packed(48, 48, 4, 0, 0, 16, 1152);
    // A running pattern instead of zeros, so pixels read back from a wrong offset do not compare
    // equal.
    for (std::size_t i = 40 + 64; i < packed.size(); ++i)
        packed[i] = static_cast<std::uint8_t>(i);
    CDib dib;
    ASSERT_TRUE(dib.Create(packed.data(), packed.size()));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(dib.WriteBmp(buffer));
    const QByteArray bytes = buffer.data();
    // The pixels start after 14 bytes of file header, 40 of bitmap header and 64 of colour table,
    // 118 together.
    ASSERT_EQ(bytes.size(), 118 + 1152);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    std::uint32_t offset = 0;
    std::uint32_t total = 0;
    // Copied out bytewise, because the fields at offsets 10 and 2 are not aligned for a 32-bit
    // read.
    std::memcpy(&offset, bytes.constData() + 10, 4);
    std::memcpy(&total, bytes.constData() + 2, 4);
    EXPECT_EQ(offset, 118u);
    EXPECT_EQ(total, 118u + 1152u);

    // Writing left the position at the end; reading has to start from the signature.
    buffer.seek(0);
    CDib back;
    ASSERT_TRUE(back.ReadBmp(buffer));
    EXPECT_EQ(back.m_nColors, 16);
    EXPECT_EQ(back.m_nImageSize, 1152);
    EXPECT_EQ(std::memcmp(back.m_pBits, packed.data() + 104, 1152), 0);
    EXPECT_TRUE(Messages::Log().empty());
}

struct DamagedCase
{
    const char *name;
    std::size_t cut;      // bytes kept, 0 for all
    int patchAt;          // byte to overwrite, -1 for none
    std::uint32_t value;  // 32-bit value written there
};

// Takes the message log from DibTest and the cases from the parameter interface.
class DamagedBmpTest : public DibTest, public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(DamagedBmpTest, ReadErrorAndNothingKept)
{
    auto packed = Packed(48, 48, 4, 0, 0, 16, 1152);
    CDib dib;
    ASSERT_TRUE(dib.Create(packed.data(), packed.size()));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(dib.WriteBmp(out));
    QByteArray bytes = out.data();
    const DamagedCase &c = GetParam();
    // The patch writes four bytes without a length check, so a case that cuts the stream must
    // leave enough room for its patch or have none.
    if (c.cut)
        bytes.truncate(static_cast<int>(c.cut));
    if (c.patchAt >= 0)
        std::memcpy(bytes.data() + c.patchAt, &c.value, 4);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    CDib back;
    EXPECT_FALSE(back.ReadBmp(in));
    EXPECT_TRUE(back.IsEmpty());
    // Exactly one message is expected, whichever stage of reading fails.
    EXPECT_EQ(Messages::Log(), std::vector<std::string>{"Read error"});
}

// The intact stream has 1270 bytes. A cut at 10 ends inside the 14-byte file header, and one at
// 1000 inside the pixels. Offsets 10, 14 and 34 hold the pixel offset, the header size and the
// image size.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedBmpTest,
    ::testing::Values(DamagedCase{"ShortHeader", 10, -1, 0}, DamagedCase{"Signature", 0, 0, 0x00004141},
                      DamagedCase{"OffsetBelowHeader", 0, 10, 20}, DamagedCase{"OffsetHuge", 0, 10, 0x7FFFFFFF},
                      DamagedCase{"HeaderSize", 0, 14, 12}, DamagedCase{"PixelsCut", 1000, -1, 0},
                      DamagedCase{"ImageSizeBeyondFile", 0, 34, 100000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DibTest, DrawStretchesWithAnd)
{
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    CDib dib;
    ASSERT_TRUE(dib.Load(picture));
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(qRgb(255, 0, 0));
    {
        QPainter painter(&canvas);
        CDC dc(painter);
        // Two source pixels stretch over twenty, so each covers a 10 by 10 square: (2, 2) falls in
        // the black one and (15, 15) in a white one. Combining with AND turns red black under
        // black and keeps it under white.
        dib.m_dest = {0, 0, 20, 20};
        dib.m_src = {0, 0, 2, 2};
        EXPECT_TRUE(dib.Draw(&dc));
    }
    EXPECT_EQ(QColor(canvas.pixel(2, 2)), QColor(0, 0, 0));    // black picture pixel
    EXPECT_EQ(QColor(canvas.pixel(15, 15)), QColor(255, 0, 0)); // white leaves the background
    dib.Clear();
    EXPECT_FALSE(dib.Draw(nullptr));
}

} // namespace
