#pragma once
// Reading of the two installation files that describe the controller models: the model type file
// ("Tarvik.typ", sixteen capacity counts per model) and the model description file (a "Total" line
// and eleven text pieces per model). Parsing is pure: it works on the file's bytes and either returns
// a whole result or nothing, so a damaged file never leaves a half-filled catalogue behind.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace modelfiles {

// Longest model name the type file may carry ("Mode" is one word of at most 19 characters).
inline constexpr int kMaxNameLength = 19;
// More models than this is not a model family but a damaged file.
inline constexpr int kMaxModels = 256;
// A capacity count above this cannot be named or stored by the rest of the program.
inline constexpr int kMaxCount = 255;
// Each description has this many pieces; a piece ends after a newline or at this many characters.
inline constexpr int kDescriptionPieces = 11;
inline constexpr int kPieceLength = 42;

// One record of the model type file, counts in the order of the file's keys.
struct TypeRecord
{
    std::string strName;
    int nInputs = 0;            // "Input"
    int nAnalogInputs = 0;      // "Analog input"
    int nOutputs = 0;           // "Output"
    int nMarkers = 0;           // "Marker"
    int nNMarkers = 0;          // "N Marker"
    int nX = 0;                 // "X"
    int nY = 0;                 // "Y"
    int nL = 0;                 // "L"
    int nH = 0;                 // "H"
    int nPwm = 0;               // "PWM"
    int nShift = 0;             // "Shift"
    int nRtc = 0;               // "RTC"
    int nTimers = 0;            // "Timer"
    int nCounters = 0;          // "Counter"
    int nAnalogComparators = 0; // "Comparator Analog"
    int nFastInputs = 0;        // "1KHz Input"
};

struct Descriptions
{
    int nTotal = 0;
    std::vector<std::string> texts; // one per model, pieces joined, newlines kept
};

// The description file: "Total=<n>" and then n descriptions of eleven pieces. Nothing when Total is
// missing, negative or absurd, or when the file ends before every model's description has begun.
std::optional<Descriptions> ParseDescriptions(std::string_view text);

// The first nTotal records of the model type file. Nothing when a record does not match the
// template, a name is empty or longer than kMaxNameLength, or a count is negative or absurd.
std::optional<std::vector<TypeRecord>> ParseTypeRecords(std::string_view text, int nTotal);

// Name of the description file that belongs to a language library ("" when none belongs to it).
QString GetSpecFileName(const QString &strLibrary);

// Whole-file read; nothing when the file cannot be opened.
std::optional<std::string> ReadWholeFile(const QString &path);

} // namespace modelfiles
