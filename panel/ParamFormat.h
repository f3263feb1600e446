#pragma once
// Number texts of the parameter screens.
#include <string>

namespace panel {

// value + 0.001 with six decimals, the fraction cut to nDecimals, the integer part padded with "0"
// to nIntWidth (never cut): (0.29, 2, 2) gives "00.29", (5, 4, 0) "0005".
std::string FormatFixed(float value, int nIntWidth, int nDecimals);
// A time kept in units of time base nFromBase (0 hundredths, 1 tenths, 2 seconds, 3 minutes) shown
// in the layout of nToBase with its digits unchanged and the point moved.
std::string FormatTimerValue(float value, int nFromBase, int nToBase);

} // namespace panel
