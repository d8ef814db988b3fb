#pragma once
// The one rule that decides whether a text is a number: a cell of the data
// sheet, or a value typed into a box of any page.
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

// The one reader of every typed box that takes a number.  The grammar is the
// sheet's number test above: characters of code 32 or less (blanks, tabs,
// line breaks, other control characters) are dropped from both ends, and what
// remains must be a complete decimal literal with a point, whatever the
// user's system locale: [+-]digits[.digits][(e|E)[+-]digits], ".5" and "5."
// included.  Refused: the empty text, "0,05" and any other comma, "inf",
// "nan", hexadecimal, full-width digits, inner blanks, and values beyond the
// double range ("1e400").  The value is read in extended precision (the
// correctly rounded value of the literal); one too small for a double reads
// as such, and -0 reads as 0.  `x` is left alone when the text is refused.
bool readNumber(std::string_view text, long double& x);

// The one reader of every typed box that takes a whole number: the same
// trimming, then an optional sign and decimal digits only ("12", "+3",
// "-7"; not "1.0", "1e3" or "12 3").  The int form refuses values beyond
// 32 bits, the long long form values beyond 64 bits.  `n` is left alone when
// the text is refused.
bool readInteger(std::string_view text, long long& n);
bool readInteger(std::string_view text, int& n);
