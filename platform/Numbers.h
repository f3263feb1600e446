#pragma once
// Decimal numbers as the user types and reads them, as the project file and the controller's
// frames hold them: always with a point, whatever the desktop's locale. The C library's strtod,
// atof and printf follow the process's LC_NUMERIC, which a German desktop sets to a comma.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The leading number of a text as strtod reads it in the "C" locale: blanks first, a sign, digits
// with an optional point and exponent, "inf" and "nan"; 0 when the text starts with no number. A
// number too large for a double is infinite and one too small is 0, with its sign.
double ReadNumber(std::string_view text);

// A text the user typed for a number, read whole: blanks around it, a sign, digits with an
// optional point and exponent. Nothing when anything else is left over, when it names no finite
// number ("inf", "nan") or lies beyond a double's range: such a text is no value to store.
std::optional<double> ParseNumber(std::string_view text);

// printf's "%<width>.<decimals>f" in the "C" locale: rounded to the decimals, padded on the left
// with blanks to the width.
std::string FixedText(double value, int nDecimals, int nWidth = 0);

} // namespace platform
