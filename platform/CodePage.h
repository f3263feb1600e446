#pragma once
#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Texts of the diagram, the project file and the controller are byte strings in the project's
// code page, kept exactly as stored; they become QString only to be shown or edited.
namespace platform {

enum class CodePage
{
    Windows1252, // Western European, the English library's
    Gbk,         // Simplified Chinese (code page 936)
    Big5,        // Traditional Chinese (code page 950)
};

// Bytes that have no character in the code page become U+FFFD. Windows-1252's five unassigned
// bytes map to the C1 controls of the same value, so they survive a round trip.
QString ToUnicode(std::string_view bytes, CodePage codePage);
// Characters that the code page cannot hold become '?'.
std::string FromUnicode(const QString &text, CodePage codePage);

// The same with the project's code page.
QString ToUnicode(std::string_view bytes);
std::string FromUnicode(const QString &text);

// What a user typed, in the code page, or nullopt when a character has no place in it: an edit
// refuses such text instead of storing '?' in place of what was typed.
std::optional<std::string> FromUnicodeExact(const QString &text, CodePage codePage);
std::optional<std::string> FromUnicodeExact(const QString &text);
// The characters of text the code page cannot hold, each once, in order (for the refusal message).
QString CharactersNotInCodePage(const QString &text, CodePage codePage);

CodePage ProjectCodePage();
void SetProjectCodePage(CodePage codePage);

// The code page that goes with a language library ("FBDsrc_Simplified.dll" GBK,
// "FBDsrc_Traditional.dll" Big5, any other windows-1252).
CodePage DefaultCodePageForLibrary(const QString &libraryName);

// Names stored in the settings: "windows-1252", "GBK", "Big5" (case-insensitive on reading).
QString CodePageName(CodePage codePage);
std::optional<CodePage> CodePageFromName(const QString &name);

} // namespace platform
