/*
 * Turns menu texts into the numeric codes that the LCD draws, looking each text up in constant
 * tables by label, weekday or language. The lookup functions check their arguments, pick a string,
 * and hand it to one of two encoders: a byte-by-byte one for Latin text, and one that matches
 * UTF-8 characters against the vocabulary. That vocabulary is the link to the glyph font: the
 * index emitted for a character is its position in the table HzVocabulary returns, and the GB2312
 * code stored there gives the glyph's place in the font through FontOffset. Nothing here changes
 * at run time, and an empty vector reports a failed lookup.
 */
#include "res/LcdGlyphs.h"

#include "res/resource.h"

#include <cstring>
#include <string_view>

namespace lcd {

namespace {

// The fixed vocabulary, in slot order. Keep the rows: the table is read row by row.
const std::array<HzGlyph, kHzSlots> kVocabulary = {{
    // row 0
    {"程", 0xB3CC}, // 0
    {"序", 0xD0F2}, // 1
    {"参", 0xB2CE}, // 2
    {"数", 0xCAFD}, // 3
    {"运", 0xD4CB}, // 4
    {"行", 0xD0D0}, // 5
    {"停", 0xCDA3}, // 6
    {"止", 0xD6B9}, // 7
    {"清", 0xC7E5}, // 8
    {"除", 0xB3FD}, // 9
    {"写", 0xD0B4}, // 10
    {"入", 0xC8EB}, // 11
    {"读", 0xB6C1}, // 12
    {"取", 0xC8A1}, // 13
    {"站", 0xD5BE}, // 14
    {"号", 0xBAC5}, // 15
    // row 1
    {"时", 0xCAB1}, // 16
    {"钟", 0xD6D3}, // 17
    {"模", 0xC4A3}, // 18
    {"拟", 0xC4E2}, // 19
    {"量", 0xC1BF}, // 20
    {"密", 0xC3DC}, // 21
    {"码", 0xC2EB}, // 22
    {"语", 0xD3EF}, // 23
    {"言", 0xD1D4}, // 24
    {"选", 0xD1A1}, // 25
    {"项", 0xCFEE}, // 26
    {"是", 0xCAC7}, // 27
    {"否", 0xB7F1}, // 28
    {"开", 0xBFAA}, // 29
    {"关", 0xB9D8}, // 30
    {"秒", 0xC3EB}, // 31
    // row 2
    {"分", 0xB7D6}, // 32
    {"中", 0xD6D0}, // 33
    {"文", 0xCEC4}, // 34
    {"自", 0xD7D4}, // 35
    {"动", 0xB6AF}, // 36
    {"设", 0xC9E8}, // 37
    {"置", 0xD6C3}, // 38
    {"确", 0xC8B7}, // 39
    {"定", 0xB6A8}, // 40
    {"消", 0xCFFB}, // 41
    {"输", 0xCAE4}, // 42
    {"出", 0xB3F6}, // 43
    {"年", 0xC4EA}, // 44
    {"月", 0xD4C2}, // 45
    {"日", 0xC8D5}, // 46
    {"星", 0xD0C7}, // 47
    // row 3
    {"期", 0xC6DA}, // 48
    {"小", 0xD0A1}, // 49
    {"加", 0xBCD3}, // 50
    {"减", 0xBCF5}, // 51
    {"增", 0xD4F6}, // 52
    {"益", 0xD2E6}, // 53
    {"偏", 0xC6AB}, // 54
    {"移", 0xD2C6}, // 55
    {"通", 0xCDA8}, // 56
    {"道", 0xB5C0}, // 57
    {"地", 0xB5D8}, // 58
    {"址", 0xD6B7}, // 59
    {"保", 0xB1A3}, // 60
    {"存", 0xB4E6}, // 61
    {"错", 0xB4ED}, // 62
    {"误", 0xCEF3}, // 63
    // row 4
    {"锁", 0xCBF8}, // 64
    {"键", 0xBCFC}, // 65
    {"盘", 0xC5CC}, // 66
    {"显", 0xCFD4}, // 67
    {"示", 0xCABE}, // 68
    {"背", 0xB1B3}, // 69
    {"光", 0xB9E2}, // 70
    {"扩", 0xC0A9}, // 71
    {"展", 0xD5B9}, // 72
    {"式", 0xCABD}, // 73
    {"高", 0xB8DF}, // 74
    {"速", 0xCBD9}, // 75
    {"低", 0xB5CD}, // 76
    {"电", 0xB5E7}, // 77
    {"平", 0xC6BD}, // 78
    {"功", 0xB9A6}, // 79
    // row 5
    {"能", 0xC4DC}, // 80
    {"块", 0xBFE9}, // 81
    {"编", 0xB1E0}, // 82
    {"辑", 0xBCAD}, // 83
    {"监", 0xBCE0}, // 84
    {"控", 0xBFD8}, // 85
    {"网", 0xCDF8}, // 86
    {"络", 0xC2E7}, // 87
    {"连", 0xC1AC}, // 88
}};

// Label texts per language 1..6 (ASCII) and 7 (Chinese, every character from the vocabulary).
struct LabelTexts
{
    Label label;
    // Indexed by language - 1. Each row needs all seven texts: an omitted one would be a null
    // pointer, which the encoders dereference.
    const char *text[kLanguages];
};

// Fixed field widths: Run and Accept fit 3 cells, Stop and Decline 4, menu items 11.
const LabelTexts kLabels[] = {
    {Label::Program, {"Program", "Programm", "Programme", "Programa", "Programma", "Programa", "程序"}},
    {Label::Parameters,
     {"Parameter", "Parameter", "Parametre", "Parametro", "Parametri", "Parametro", "参数"}},
    {Label::Run, {"Run", "Ein", "Mar", "Mar", "Avv", "Exe", "开"}},
    {Label::Stop, {"Stop", "Aus", "Arr", "Paro", "Stop", "Para", "停止"}},
    {Label::Clear, {"Clear Prog", "Loesch Prg", "Eff Prog", "Borr Prog", "Canc Prog", "Apag Prog", "清除"}},
    {Label::Write, {"Write", "Schreiben", "Ecrire", "Escribir", "Scrivi", "Gravar", "写入"}},
    {Label::Read, {"Read", "Lesen", "Lire", "Leer", "Leggi", "Ler", "读取"}},
    {Label::Station, {"Station", "Station", "Station", "Estacion", "Stazione", "Estacao", "站号"}},
    {Label::Clock, {"Clock", "Uhr", "Horloge", "Reloj", "Orologio", "Relogio", "时钟"}},
    {Label::Analog, {"Analog", "Analog", "Analogique", "Analogico", "Analogico", "Analogico", "模拟量"}},
    {Label::Password, {"Password", "Passwort", "Mot passe", "Clave", "Password", "Senha", "密码"}},
    {Label::Language, {"Language", "Sprache", "Langue", "Idioma", "Lingua", "Idioma", "语言"}},
    {Label::Option, {"Option", "Option", "Option", "Opcion", "Opzione", "Opcao", "选项"}},
    {Label::Accept, {"Yes", "Ja", "Oui", "Si", "Si", "Sim", "是"}},
    {Label::Decline, {"No", "Nein", "Non", "No", "No", "Nao", "否"}},
    {Label::OptionChoice1, {"Auto", "Auto", "Auto", "Auto", "Auto", "Auto", "自动"}},
    {Label::OptionChoice2, {"Program", "Programm", "Programme", "Programa", "Programma", "Programa", "程序"}},
    {Label::RunTitle, {"Run Prog", "Ein Prg", "Mar Prog", "Mar Prog", "Avv Prog", "Exe Prog", "运行程序"}},
    {Label::StopTitle,
     {"Stop Prog", "Aus Prg", "Arr Prog", "Paro Prog", "Stop Prog", "Para Prog", "停止程序"}},
    {Label::On, {"On", "Ein", "Mar", "Enc", "On", "Lig", "开"}},
    {Label::Off, {"Off", "Aus", "Arr", "Apa", "Off", "Des", "关"}},
    {Label::Seconds, {"Sec", "Sek", "Sec", "Seg", "Sec", "Seg", "秒"}},
    {Label::Minutes, {"Min", "Min", "Min", "Min", "Min", "Min", "分"}},
    {Label::StationId, {"ID", "ID", "ID", "ID", "ID", "ID", "站号"}},
    {Label::DeviceMode, {"MODE", "MODUS", "MODE", "MODO", "MODO", "MODO", "模式"}},
    {Label::Beep, {"BEEP", "TON", "BIP", "PITIDO", "BIP", "BIP", "BEEP"}},
    {Label::KeyLock, {"KEY", "TASTE", "TOUCHE", "TECLA", "TASTO", "TECLA", "键盘"}},
    {Label::Expansion, {"EXP", "ERW", "EXT", "EXP", "ESP", "EXP", "扩展"}},
    {Label::Backlight, {"LIGHT", "LICHT", "LUMIERE", "LUZ", "LUCE", "LUZ", "背光"}},
    {Label::KeepCounts, {"KEEP", "HALTEN", "GARDER", "MANTENER", "MANTIENI", "MANTER", "保存"}},
    {Label::Gain, {"GAIN", "VERST", "GAIN", "GAN", "GUAD", "GANHO", "增益"}},
    {Label::Offset, {"OFFS", "OFFS", "DECAL", "DESV", "OFFS", "DESV", "偏移"}},
};

// Rows are languages 1..6 and columns run from Sunday. Each entry is exactly two ASCII letters, so
// every abbreviation gives two codes.
const char *const kWeekdays[6][7] = {
    {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"}, {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
    {"Di", "Lu", "Ma", "Me", "Je", "Ve", "Sa"}, {"Do", "Lu", "Ma", "Mi", "Ju", "Vi", "Sa"},
    {"Do", "Lu", "Ma", "Me", "Gi", "Ve", "Sa"}, {"Do", "Se", "Te", "Qa", "Qi", "Sx", "Sa"},
};

// The Latin names are spelled without accents because AsciiCodes works on single bytes: a UTF-8
// accented letter would become two codes, both above 373, the code of the last printable
// character.
const char *const kLanguageNames[kLanguages] = {"English",  "Deutsch",   "Francais", "Espanol",
                                                "Italiano", "Portugues", "中文"};

// ASCII text -> LCD codes, one per character.
std::vector<int> AsciiCodes(const char *text)
{
    // Plain char may be signed, so each byte is widened through unsigned char before the shift.
    // For example 'A' is 65 and becomes 312, and a space becomes 279, which is IDB_LCD_BLANK.
    std::vector<int> codes;
    for (const char *p = text; *p; ++p)
        codes.push_back(static_cast<unsigned char>(*p) + 247);
    return codes;
}

// Chinese text -> lead code and vocabulary index per character; a word the vocabulary has no
// characters for stays in Latin letters.
std::vector<int> HzCodes(const char *text)
{
    // As an example, "中文" gives 1216, 33, 1216, 34: two codes per character, so the length of the
    // result is not the number of characters.
    std::vector<int> codes;
    std::string_view rest(text);
    while (!rest.empty()) {
        // In UTF-8 a byte below 0x80 is a complete ASCII character, while the bytes of a Chinese
        // character are all 0x80 or above. That lets one text mix both, and "BEEP" passes through
        // letter by letter.
        if (static_cast<unsigned char>(rest.front()) < 0x80) {
            codes.push_back(static_cast<unsigned char>(rest.front()) + 247);
            rest.remove_prefix(1);
            continue;
        }
        bool found = false;
        // The bound is the 89 filled slots, not kHzSlots: slots 89..95 hold a null utf8, from
        // which a string_view must not be built.
        for (int i = 0; i < kHzGlyphCount; ++i) {
            const std::string_view glyph(kVocabulary[static_cast<std::size_t>(i)].utf8);
            // substr shortens itself at the end of the text, so the comparison cannot read past
            // it.
            if (rest.substr(0, glyph.size()) == glyph) {
                codes.push_back(LCD_LEAD_HZ);
                codes.push_back(i);
                rest.remove_prefix(glyph.size());
                found = true;
                break;
            }
        }
        // Codes already collected are dropped too, so a label comes out whole or empty. Leaving
        // here also ends the loop, since an unmatched character is never removed from rest.
        if (!found)
            return {}; // a character outside the vocabulary: the tests keep this from happening
    }
    return codes;
}

std::vector<int> Codes(const char *text, int language)
{
    return language == kChineseLanguage ? HzCodes(text) : AsciiCodes(text);
}

} // namespace

const std::array<HzGlyph, kHzSlots> &HzVocabulary()
{
    return kVocabulary;
}

// GB2312 characters lie in 94 rows of 94, with both bytes running from 0xA1 to 0xFE, and a 16 x 16
// glyph at one bit per pixel takes 32 bytes. For 程, 0xB3CC, the row is 18 and the column 43, so
// the offset is (94 * 18 + 43) * 32 = 55520.
long FontOffset(std::uint16_t gb2312)
{
    const int hi = gb2312 >> 8;
    const int lo = gb2312 & 0xFF;
    // The code 0 of an empty vocabulary slot fails this test as well and yields -1.
    if (hi < 0xA1 || hi > 0xFE || lo < 0xA1 || lo > 0xFE)
        return -1;
    return (94L * (hi - 0xA1) + (lo - 0xA1)) * 32L;
}

std::vector<int> LabelCodes(Label label, int language)
{
    if (language < 1 || language > kLanguages)
        return {};
    // Rows are found by their label value, so their order in the table need not follow the enum.
    for (const auto &entry : kLabels)
        if (entry.label == label)
            return Codes(entry.text[language - 1], language);
    // Reached when a label has no row in kLabels.
    return {};
}

std::vector<int> WeekdayCodes(int weekday, int language)
{
    if (weekday < 0 || weekday > 6 || language < 1 || language > kLanguages)
        return {};
    // The weekday table has six rows, so language 7 has to be redirected to the English row;
    // language - 1 would index past the end.
    const int row = language == kChineseLanguage ? 0 : language - 1;
    return AsciiCodes(kWeekdays[row][weekday]);
}

std::vector<int> LanguageNameCodes(int language)
{
    if (language < 1 || language > kLanguages)
        return {};
    return Codes(kLanguageNames[language - 1], language);
}

} // namespace lcd
