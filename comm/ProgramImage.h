#pragma once
// The program image as the controller stores it: one record per function block ("DW" / "DRB"),
// one per driven operand ("OW" / "OR"), the user glyphs ("UW" / "UR"), the analog channels
// ("AW" / "AR"), the ID number and the password. Encoding reads a diagram and never changes it;
// decoding checks every field of a record before it builds anything from it.
#include "model/Item.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CItemList;
class CPinList;
class CPinInfo;
class COperandTable;

namespace comm {

// A request frame of the download with its command index.
struct CRecord
{
    int nIndex = 0;
    std::string frame;
};

// Why a block cannot be sent, or a record from the controller cannot be taken: a message of the
// language library, ready to show.
struct CRecordError
{
    int nStringId = 0;
    QString text;
};

// The references and values of one diagram's blocks, looked up in its pin and block lists.
class CRecordEncoder
{
public:
    CRecordEncoder(const CItemList &items, const CPinList &pins) : m_items(items), m_pins(pins) {}

    // The block's "DW" or "OW" record. Nothing (and no error) for blocks that have no record of
    // their own: inputs, constants, junctions, the D and d blocks and function blocks whose name
    // does not begin with "B". Nothing with an error for a value that does not fit its field or
    // a reference the controller cannot carry; the caller then writes nothing of the download.
    std::optional<CRecord> Encode(const CItemBase &item, CRecordError *pError) const;

    // Three characters naming the block that feeds input pin nPin of the block ("I01", "HHH";
    // spaces when the pin is open). A junction pair is followed to the block that feeds its
    // entry half, so only wires that exist count.
    std::string InputReference(const std::string &owner, int nPin) const;
    // The feeding block's name (after junctions), "" when the pin is open.
    std::string SourceName(const std::string &owner, int nPin) const;

    // The value reference of a preset pin: the analog input, timer or counter that feeds it.
    struct ValueRef
    {
        bool bConnected = false;
        std::string text; // "A01", "T0C", ...; empty when the source cannot be referred to
        int nNumber = 0;  // number of a timer or counter source
    };
    ValueRef ValueReference(const std::string &owner, int nPin) const;

private:
    const CPinInfo *InputPin(const std::string &owner, int nPin) const;
    const CPinInfo *FeedingOutput(const CPinInfo &input, int nDepth) const;

    const CItemList &m_items;
    const CPinList &m_pins;
};

// Limits the decoder checks numbers against; a count of 0 leaves only the 1..15 rule.
struct CRecordLimits
{
    int nTimers = 15, nCounters = 15, nRtcs = 15, nComparators = 15;
    int nQ = 15, nY = 15, nM = 15, nN = 15, nH = 15, nL = 15, nP = 15, nS = 15;
    std::array<int, 6> anLinkPoints{15, 15, 15, 15, 15, 15}; // I, X, Q, Y, M, N
    static CRecordLimits FromTable(const COperandTable &table);
};

// Whether a reference on an on/off input names something a block record read back can be
// connected to: a block place "B01".."B99" or an I, X, Q, Y, M or N point numbered 1..F.
bool IsReadableInputRef(const std::string &ref);

// The first function block whose number (or second number) is above the count the model has of
// its kind: the controller would take it and give back a record the read-back must refuse.
std::optional<CRecordError> CheckNumbersFitModel(const CItemList &items, const CRecordLimits &limits);

// A block built from a "DRB" reply; nullptr and an error when the record is not valid (name not
// "B" and two digits, unknown kind or mode, a number outside 1..the model's count, a value field
// that is not digits where the layout has digits).
std::unique_ptr<CItemBase> DecodeBlockRecord(const std::string &reply, const CRecordLimits &limits,
                                             CRecordError *pError);
// A block built from an "OR" reply of command index nIndex; nullptr without an error when the
// controller reports the operand not in use, with an error when the record is not valid.
std::unique_ptr<CItemBase> DecodeOperandRecord(const std::string &reply, int nIndex,
                                               const CRecordLimits &limits, CRecordError *pError);

// Glyphs: memory form (16 rows of 2 bytes, leftmost pixel in the high bit) and transfer form (two
// bands of 8 rows, one byte per column, row k in bit k; 64 upper-case hex characters).
using Glyph32 = std::array<std::uint8_t, 32>;
std::string EncodeGlyphHex(const Glyph32 &glyph);
// Lower-case or other characters count as 0, as the controller's form allows no other reading.
Glyph32 DecodeGlyphHex(const std::string &hex);
char NibbleToHexChar(int v);
int HexCharToNibble(char c);

// "UW" for glyph index 0..39 (slot index + 5).
std::string BuildGlyphWrite(int nGlyph, const Glyph32 &glyph);
std::string BuildGlyphRead(int nGlyph);
// "AW" for channel 0..3 from the project's analog settings (gains, offsets, sign flags); nothing
// with an error when a value does not fit its digits.
std::optional<std::string> BuildAnalogWrite(int nChannel, const std::array<int, 12> &settings,
                                            CRecordError *pError);
// Gain, offset and sign flag of an "AR" reply; nothing when its digits are not digits.
struct CAnalogChannel
{
    int nGain = 0;
    int nOffset = 0;
    int nSign = 0;
};
std::optional<CAnalogChannel> DecodeAnalogRead(const std::string &reply);

// A number character of a record: "1".."9", "A".."F" give 1..15, anything else 0.
int RecordNumberChar(char c);

} // namespace comm

namespace comm {

// Every request of a program write, in the order the controller takes them: block records in
// list order, operand records by kind (Q, M, N, Y, L, H, P, S), the 40 glyphs, the ID number, the
// four analog channels and the password. Nothing, with the error, when one record cannot be built:
// a download then writes nothing at all.
std::optional<std::vector<CRecord>> BuildProgramImage(const CItemList &items, const CPinList &pins,
                                                      const std::array<Glyph32, 40> &glyphs,
                                                      const std::array<int, 12> &analogSettings,
                                                      int nStationNo, int nPassword, CRecordError *pError);

} // namespace comm
