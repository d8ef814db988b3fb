#pragma once
// The one rule that decides whether a cell text is a number.
#include <string>
#include <string_view>

// Strips characters of code 32 or less (blanks, tabs, control characters)
// from both ends.
std::string_view trim32(std::string_view s);
std::string trim32s(std::string_view s);

// True when `s`, without blanks and control characters at either end, is a
// complete decimal literal: [+-]digits[.digits][(e|E)[+-]digits], where
// ".5" and "5." are accepted.  "inf", "nan", hexadecimal, thousands
// separators ("1,000"), "*", empty text and values beyond the double range
// are not numbers.  Values too small for a double read as 0 (or subnormal).
// When `value` is given it receives the number.
bool isNumberText(std::string_view s, double* value = nullptr);

// True when `s` is a number below zero (drawn red on the data sheet).
bool isNegativeNumberText(std::string_view s);
