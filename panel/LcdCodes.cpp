/*
 * Maps characters to LCD codes by adding 247 to the character value; unsupported characters become
 * blanks.
 */
#include "panel/LcdCodes.h"

namespace lcd {

LcdCode CharToLcdCode(char ch)
{
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
        return static_cast<unsigned char>(ch) + 247;
    switch (ch) {
    case '-': return 292;
    case '.': return 293;
    case ':': return kColon;
    default: return kBlank;
    }
}

LcdCode HexCharToLcdCode(unsigned int ch)
{
    // The mask drops sign-extension bits: 0xFFFFFFE9 becomes 233, giving code 480.
    return static_cast<LcdCode>((ch & 0xFFu) + 247);
}

} // namespace lcd
