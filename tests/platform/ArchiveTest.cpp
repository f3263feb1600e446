/*
 * Pins down the bytes CArchiveWriter produces and how CArchiveReader takes them back, including
 * where and how a read fails. Values carry no type marks, so they must be read in the order they
 * were written. The reader keeps a position and its first error: once a read has failed, later
 * reads give zero or empty values and the error stays. WriteRecord and ReadRecord build on that,
 * so a whole record is read without checks in between and judged once at the end.
 */
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int v : values)
        data.append(static_cast<char>(v));
    return data;
}

// --- string length prefixes -------------------------------------------------------------------

struct PrefixCase
{
    std::size_t length;
    QByteArray prefix;
};

// Both parameterised tests take their cases from this fixture, so a length added to the list is
// checked for its round trip and for its truncations alike.
class ArchiveStringPrefix : public ::testing::TestWithParam<PrefixCase>
{
};

TEST_P(ArchiveStringPrefix, WritesPrefixAndReadsBack)
{
    const PrefixCase &c = GetParam();
    std::string text(c.length, 'x');
    // A changing letter pattern shows lost or shifted bytes that a run of one letter would hide.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);

    CArchiveWriter writer;
    writer.WriteString(text);
    ASSERT_EQ(writer.Size(), c.prefix.size() + c.length);
    EXPECT_EQ(writer.Data().left(c.prefix.size()), c.prefix);

    CArchiveReader reader(writer.Data());
    EXPECT_EQ(reader.ReadString(), text);
    EXPECT_TRUE(reader.Ok());
    EXPECT_TRUE(reader.AtEnd());
}

// Lengths up to 254 fit in one byte. From 255 to 65533 the prefix is 0xFF and two little-endian
// bytes: 300 is 0x012C, giving 0xFF 0x2C 0x01. From 65534 on it is three 0xFF bytes and a
// four-byte length, because 65534 in the shorter form would be 0xFF 0xFE 0xFF, which the reader
// takes for the wide string marker. The length also names the case, so each may be listed only
// once.
INSTANTIATE_TEST_SUITE_P(
    Forms, ArchiveStringPrefix,
    ::testing::Values(PrefixCase{0, Bytes({0x00})}, PrefixCase{3, Bytes({0x03})},
                      PrefixCase{14, Bytes({0x0E})}, PrefixCase{254, Bytes({0xFE})},
                      PrefixCase{255, Bytes({0xFF, 0xFF, 0x00})}, PrefixCase{300, Bytes({0xFF, 0x2C, 0x01})},
                      PrefixCase{65533, Bytes({0xFF, 0xFD, 0xFF})},
                      PrefixCase{65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
                      PrefixCase{70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})}),
    [](const auto &info) { return "Length" + std::to_string(info.param.length); });

// The text has 14 characters, hence 0x0E. The hex escape in the literal ends there because Z is no
// hex digit.
TEST(Archive, HeaderTextIsLengthByteThenBytes)
{
    CArchiveWriter writer;
    writer.WriteString("ZVRFBD Ver:1.1");
    EXPECT_EQ(writer.Data(), QByteArray("\x0EZVRFBD Ver:1.1"));
}

// The explicit length of 7 is needed: without it the string would end at the embedded zero, after
// four bytes.
TEST(Archive, StringBytesAreKeptExactly)
{
    // Double-byte characters, high bytes and embedded zeros pass untouched.
    const std::string text("\xD6\xD0\xCE\xC4\x00\xFF\x81", 7);
    CArchiveWriter writer;
    writer.WriteString(text);
    CArchiveReader reader(writer.Data());
    EXPECT_EQ(reader.ReadString(), text);
}

// The writer would store a length of 2 in one byte, but the reader does not insist on the shortest
// form.
TEST(Archive, LongPrefixWithShortLengthIsAccepted)
{
    CArchiveReader reader(Bytes({0xFF, 0x02, 0x00, 'h', 'i'}));
    EXPECT_EQ(reader.ReadString(), "hi");
    EXPECT_TRUE(reader.Ok());
}

TEST(Archive, WideStringMarkerIsAnError)
{
    CArchiveReader reader(Bytes({0xFF, 0xFE, 0xFF, 0x01, 'a', 0}));
    EXPECT_EQ(reader.ReadString(), "");
    EXPECT_EQ(reader.Error(), ArchiveError::BadStringLength);
    // A bad prefix is reported where it starts, unlike missing data, which is reported where the
    // data ends.
    EXPECT_EQ(reader.ErrorOffset(), 0u);
}

TEST(Archive, HugeLengthFailsWithoutAllocating)
{
    // The prefix claims 0x7FFFFFFF bytes of text while one is left, so the outcome is the ordinary
    // end-of-data error.
    CArchiveReader reader(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}));
    EXPECT_EQ(reader.ReadString(), "");
    EXPECT_EQ(reader.Error(), ArchiveError::UnexpectedEnd);
}

// --- numbers ---------------------------------------------------------------------------------

TEST(Archive, NumbersAreLittleEndian)
{
    CArchiveWriter writer;
    writer.WriteInt32(0x01020304);
    writer.WriteInt32(-2);
    writer.WriteFloat(2.5f);
    writer.WritePoint({100, -50});
    writer.WriteRect({1, 2, 3, 4});
    // 2.5f is 0x40200000, so its low bytes come first as 00 00 20 40; -50 is 0xFFFFFFCE. Points
    // and rectangles are plain runs of four-byte integers with no padding.
    EXPECT_EQ(writer.Data(), Bytes({0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x20, 0x40,
                                    100,  0,    0,    0,    0xCE, 0xFF, 0xFF, 0xFF, 1,    0,    0,    0,
                                    2,    0,    0,    0,    3,    0,    0,    0,    4,    0,    0,    0}));

    CArchiveReader reader(writer.Data());
    EXPECT_EQ(reader.ReadInt32(), 0x01020304);
    EXPECT_EQ(reader.ReadInt32(), -2);
    EXPECT_EQ(reader.ReadFloat(), 2.5f);
    EXPECT_EQ(reader.ReadPoint(), CPoint(100, -50));
    EXPECT_EQ(reader.ReadRect(), CRect(1, 2, 3, 4));
    EXPECT_TRUE(reader.Ok());
    EXPECT_TRUE(reader.AtEnd());
}

TEST(Archive, RoundTripKeepsExtremesAndSpecialFloats)
{
    const std::vector<std::int32_t> ints{0, 1, -1, INT32_MAX, INT32_MIN};
    const std::vector<float> floats{0.0f, -0.0f, 1e-30f, 3.4e38f, -123.456f};
    CArchiveWriter writer;
    for (auto v : ints)
        writer.WriteInt32(v);
    for (auto v : floats)
        writer.WriteFloat(v);
    CArchiveReader reader(writer.Data());
    for (auto v : ints)
        EXPECT_EQ(reader.ReadInt32(), v);
    for (auto v : floats) {
        const float read = reader.ReadFloat();
        // Compared as bytes because -0.0f == 0.0f holds, and a lost sign would go unnoticed.
        EXPECT_EQ(std::memcmp(&read, &v, sizeof v), 0);
    }
    EXPECT_TRUE(reader.Ok());
}

// --- a record cut short at every byte ----------------------------------------------------------

// A record using every kind of field, as the project file does.
void WriteRecord(CArchiveWriter &w)
{
    w.WriteString("ZVRFBD Ver:1.1");
    w.WriteInt32(7);
    w.WriteFloat(1.0f);
    w.WritePoint({10, 20});
    w.WriteRect({1, 2, 30, 40});
    const std::uint8_t glyphs[5] = {1, 2, 3, 4, 5};
    w.WriteBytes(glyphs, sizeof glyphs);
    w.WriteString(std::string(300, 'c'));
    w.WriteByte(0x55);
}

struct Record
{
    std::string version;
    std::int32_t count = 0;
    float factor = 0;
    CPoint point;
    CRect rect;
    std::uint8_t glyphs[5] = {};
    std::string comment;
    std::uint8_t tail = 0;
};

// Must mirror WriteRecord field by field; a changed order or size there has to be repeated here.
Record ReadRecord(CArchiveReader &r)
{
    Record rec;
    rec.version = r.ReadString();
    rec.count = r.ReadInt32();
    rec.factor = r.ReadFloat();
    rec.point = r.ReadPoint();
    rec.rect = r.ReadRect();
    r.ReadBytes(rec.glyphs, sizeof rec.glyphs);
    rec.comment = r.ReadString();
    rec.tail = r.ReadByte();
    return rec;
}

TEST(Archive, RecordRoundTrips)
{
    CArchiveWriter w;
    WriteRecord(w);
    CArchiveReader r(w.Data());
    const Record rec = ReadRecord(r);
    ASSERT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(rec.version, "ZVRFBD Ver:1.1");
    EXPECT_EQ(rec.count, 7);
    EXPECT_EQ(rec.factor, 1.0f);
    EXPECT_EQ(rec.point, CPoint(10, 20));
    EXPECT_EQ(rec.rect, CRect(1, 2, 30, 40));
    EXPECT_EQ(rec.glyphs[4], 5);
    EXPECT_EQ(rec.comment, std::string(300, 'c'));
    EXPECT_EQ(rec.tail, 0x55);
}

TEST(Archive, EveryTruncationIsAnErrorNeverAnOverread)
{
    CArchiveWriter w;
    WriteRecord(w);
    const QByteArray full = w.Data();
    // The record is 356 bytes long. The loop stops before the full size, since the uncut record
    // reads without error; at 355 just the last byte is missing.
    for (qsizetype cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        // A detached copy of exactly cut bytes, so the sanitizer sees any read past it.
        CArchiveReader r(QByteArray(full.constData(), cut));
        const Record rec = ReadRecord(r);
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.Error(), ArchiveError::UnexpectedEnd);
        EXPECT_EQ(r.ErrorOffset(), static_cast<std::size_t>(cut)) << "named where the data ends";
        // The tail is the record's last byte, so every cut loses it and it must read as zero.
        EXPECT_EQ(rec.tail, 0);
        // Holds even when a cut leaves part of a field: at 17, two bytes of the count are there,
        // yet none remain after the failure.
        EXPECT_EQ(r.Remaining(), 0u);
    }
}

// Each length form cut inside its prefix and one byte short of its text: the reader fails where
// the data ends and returns nothing, whatever the form.
TEST_P(ArchiveStringPrefix, CutInsidePrefixOrTextFails)
{
    const PrefixCase &c = GetParam();
    CArchiveWriter writer;
    // Puts the string at offset 4, which shows that error offsets count from the start of the data
    // and not from the string.
    writer.WriteInt32(42);
    writer.WriteString(std::string(c.length, 'q'));
    const QByteArray full = writer.Data();
    std::vector<qsizetype> cuts;
    // For length 300 this gives cuts at 4, 5 and 6, and the text cut below adds 306 of 307 bytes.
    for (qsizetype n = 0; n < c.prefix.size(); ++n)
        cuts.push_back(4 + n);
    // An empty string has no text to shorten; its cut would be 4 again, already in the list.
    if (c.length > 0)
        cuts.push_back(full.size() - 1);
    for (qsizetype cut : cuts) {
        SCOPED_TRACE(cut);
        CArchiveReader reader(QByteArray(full.constData(), cut));
        EXPECT_EQ(reader.ReadInt32(), 42);
        // ReadString would give an empty string here, which is also a valid value; the optional
        // tells the two apart.
        EXPECT_FALSE(reader.TryReadString().has_value());
        EXPECT_EQ(reader.Error(), ArchiveError::UnexpectedEnd);
        EXPECT_EQ(reader.ErrorOffset(), static_cast<std::size_t>(cut));
    }
}

TEST(Archive, FailureIsStickyAndTryReadsAreEmpty)
{
    CArchiveReader r(Bytes({1, 0}));
    EXPECT_FALSE(r.TryReadInt32().has_value());
    EXPECT_EQ(r.ErrorOffset(), 2u) << "the data ends at its size";
    // Two bytes are there, but after a failure nothing is read any more.
    EXPECT_EQ(r.ReadByte(), 0);
    EXPECT_FALSE(r.TryReadString().has_value());
    EXPECT_FALSE(r.TryReadFloat().has_value());
    EXPECT_FALSE(r.Ok());
}

TEST(Archive, FailFromOutsideStopsReading)
{
    CArchiveReader r(Bytes({5, 0, 0, 0, 9, 0, 0, 0}));
    EXPECT_EQ(r.ReadInt32(), 5);
    // The caller's error is recorded at the current position, 4. The second number is complete,
    // but it is no longer read and the error is not replaced.
    r.Fail(ArchiveError::BadStringLength);
    EXPECT_EQ(r.ReadInt32(), 0);
    EXPECT_EQ(r.Error(), ArchiveError::BadStringLength);
    EXPECT_EQ(r.ErrorOffset(), 4u);
}

} // namespace
