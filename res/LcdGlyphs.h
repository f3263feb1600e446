#pragma once
// The glyph vocabulary of the emulated controller's LCD menus: the 89 Chinese characters of the
// 16 x 16 glyph table (read from CHS16.FON by their GB2312 codes) and, for each of the seven menu
// languages, the LCD codes of every menu label, weekday abbreviation and language name.
//
// LCD codes: printable ASCII c is c + 247; language 7 writes each Chinese character as the pair
// (LCD_LEAD_HZ, vocabulary index).

#include <array>
#include <cstdint>
#include <vector>

namespace lcd {

inline constexpr int kHzSlots = 96;      // 6 rows of 16
inline constexpr int kHzGlyphCount = 89; // rows of 16, 16, 16, 16, 16 and 9
inline constexpr int kLanguages = 7;     // 1..6 Latin script, 7 Chinese
inline constexpr int kChineseLanguage = 7;

struct HzGlyph
{
    const char *utf8;     // the character, for reading the table
    std::uint16_t gb2312; // its GB2312 code (first byte high); 0 for an empty slot
};

// Vocabulary slot i (0..95); slots 89..95 are empty.
const std::array<HzGlyph, kHzSlots> &HzVocabulary();
// Byte offset of a GB2312 character's glyph in CHS16.FON; -1 when the code is not in the font.
long FontOffset(std::uint16_t gb2312);

enum class Label
{
    Program,    // main-menu line 0; also option choice 2
    Parameters, // line 1
    Run,        // 3 cells
    Stop,       // 4 cells
    Clear,      // two words ("Clear Prog"); one word in language 7
    Write,
    Read,
    Station,
    Clock,
    Analog,
    Password,
    Language,
    Option,
    Accept,  // 3 cells
    Decline, // 4 cells
    OptionChoice1,
    OptionChoice2, // equals Program
    RunTitle,      // title of the run/stop page: run label with the program word
    StopTitle,
    On,
    Off,
    Seconds,
    Minutes,
    // The station and analog settings pages; each fits the cells before its value.
    StationId,   // 9 cells
    DeviceMode,  // 10 cells, and so on to KeepCounts
    Beep,
    KeyLock,
    Expansion,
    Backlight,
    KeepCounts,
    Gain,        // 5 cells
    Offset,      // 5 cells
};

// LCD codes of a label in menu language 1..7; empty for any other language.
std::vector<int> LabelCodes(Label label, int language);
// Two codes of a weekday abbreviation, weekday 0 (Sunday)..6; language 7 uses language 1's.
// Empty for any other weekday or language.
std::vector<int> WeekdayCodes(int weekday, int language);
// The name of menu language 1..7 in its own script; empty for any other value.
std::vector<int> LanguageNameCodes(int language);

} // namespace lcd
