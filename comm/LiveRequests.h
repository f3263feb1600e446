#pragma once
// Requests of the monitoring polls and of the live writes, and the pure readings of their
// replies. Each builder returns the whole frame (head with the ID number in force now, data,
// checksum, ETX) of its command index's length; none of them talks to the port.
#include "comm/ProgramImage.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class CItemBase;
class CCounter;

namespace comm {

// ---- monitoring reads ---------------------------------------------------------------------------

// Command index of the "CR" read of an area: B 45, P 46, M N H 47, Q L S 48, I X Y 49; -1 for a
// letter that is no area.
int AreaReadIndex(char area);
// "CR" + area + "FF"; empty for a letter that is no area.
std::string BuildAreaRead(char area);
// "BRT0" + number character: the timer's current value (bSecond: index 39, the second number of
// a two-time timer).
std::string BuildTimerValueRead(int nNumber, bool bSecond = false);
// "BRC0" + number character: index 41 for a mode-7 counter (long reply), else 40.
std::string BuildCounterValueRead(int nNumber, bool bLong);
// "BRG01": the eight analog inputs; "BRP01": the running PWM step.
std::string BuildAnalogValuesRead();
std::string BuildPwmStepRead();

// Number of points an area reply carries (I X Y 12, M N H 15, Q L S 8, P 1), 0 for others.
int AreaPointCount(char area);
// State of point n (1..count) of an area reply: its character minus "0"; -1 when the reply is too
// short or the character is not a digit.
int AreaPointState(const std::string &reply, char area, int n);
// Block states from a "CR" "B" reply: element n for block n (1..100); every hex character of
// bytes 7..31 gives the next four blocks, any other character is skipped.
std::array<int, 101> DecodeBlockStates(const std::string &reply);
// Digits at reply[at .. at + n): their value, -1 when one is not a digit.
long long ReplyDigits(const std::string &reply, std::size_t at, std::size_t n);

// A "BR" timer value reply (bytes 8..11) in seconds (or minutes) by the time base: hundredths for
// base 0, tenths for base 1, whole units otherwise; nothing when the digits are not there.
std::optional<float> TimerValueOf(const std::string &reply, int nTimeBase);
// A "BR" counter value reply into the counter's live values, which it shows while online: the
// short form (ETX at byte 15) carries the count at bytes 7..12, the long form the current fixed
// time in hundredths at 7..10 (mode 7) and the count at 11..16. False, with nothing stored, when
// the digits are not there.
bool ApplyCounterValue(CCounter &counter, const std::string &reply);

// ---- the status poll's parameter reads -----------------------------------------------------------

// One parameter of a timer, counter or comparator that the status poll keeps current: the input
// pin that can feed it (with the field width the pin's value is given in) and where its digits
// lie in the block's "DRB" reply.
struct CStatusValue
{
    int nPin = 0;
    int nWidth = 0;
    std::size_t at = 0;
    std::size_t len = 0;
};
// The parameters of a block by kind and mode; empty for other kinds (clock switches are read
// whole, as the program read takes their records).
std::vector<CStatusValue> StatusValuesOf(const CItemBase &block);
// Stores value k of StatusValuesOf(block), given in the field's unit (hundredths, time-base
// units or counts), into the block's parameter.
void StoreStatusValue(CItemBase &block, std::size_t k, long long nValue);
// Block number of a function block's name: the numeric value of its last two characters, -1
// when they are not digits.
int BlockNumberOfName(const std::string &name);

// ---- live writes ----------------------------------------------------------------------------------

// "CW": operand name (first three characters, e.g. "M0A") and "1" for any non-zero value.
std::string BuildBitWrite(const std::string &name, int nValue);

// What the parameter editor says about the edited preset: the pin, and for a timer whose preset
// becomes a value reference, the source's block type (20 timer, 21 counter, 3 analog input) and
// number.
struct CParamSource
{
    int nPin = 0;
    int nSourceType = 0;
    int nSourceNumber = 0;
    int bSourceFlag = 0;
};

// "PW" of a timer, counter, clock switch or comparator (command index 51, 53, 55, 56, 57, 58 by
// kind and mode); the references of counters and comparators come from the diagram through the
// encoder. Nothing, with the message, for a block of another kind or a value that does not fit
// its field or a number the controller cannot carry.
std::optional<CRecord> BuildParamWrite(const CRecordEncoder &encoder, const CItemBase &block,
                                       const CParamSource &source, CRecordError *pError);

// ---- the clock --------------------------------------------------------------------------------------

// The fields of a "BRR01" reply that lie in range into the clock globals: weekday 0..6, hour
// 0..23, minute 0..59, year 0..99, month 1..12, day 1..31; a field out of range leaves its global
// as it was. True when every field was taken.
bool TakeClockReply(const std::string &reply);

} // namespace comm
