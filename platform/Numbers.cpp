#include "platform/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace platform {

namespace {

bool IsCBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether the exponent of a number that from_chars found out of range is negative: such a number
// is too small rather than too large.
bool HasNegativeExponent(std::string_view number)
{
    const std::size_t e = number.find_first_of("eE");
    return e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
}

} // namespace

double ReadNumber(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && IsCBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // from_chars takes no plus sign and reads a minus itself: a second sign is no number.
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        return 0.0;
    const char *const first = text.data() + at;
    const char *const last = text.data() + text.size();
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        const std::string_view number(first, static_cast<std::size_t>(result.ptr - first));
        value = HasNegativeExponent(number) ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

std::optional<double> ParseNumber(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsCBlank(text[first]))
        ++first;
    while (last > first && IsCBlank(text[last - 1]))
        --last;
    std::string_view number = text.substr(first, last - first);
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    // from_chars reads "inf", "nan" and a second sign as well; a number the user types starts
    // with a digit or its point.
    if (number.empty() || !(number.front() == '.' || (number.front() >= '0' && number.front() <= '9')))
        return std::nullopt;
    double value = 0.0;
    const std::from_chars_result result =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::string FixedText(double value, int nDecimals, int nWidth)
{
    // Wide enough for "%.*f" of the largest double (309 digits) with the decimals a caller asks.
    char buffer[400];
    const int decimals = nDecimals < 0 ? 0 : nDecimals > 60 ? 60 : nDecimals;
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text = result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
    if (nWidth > static_cast<int>(text.size()))
        text.insert(0, static_cast<std::size_t>(nWidth) - text.size(), ' ');
    return text;
}

} // namespace platform
