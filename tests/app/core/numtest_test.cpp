// The number test that decides which cell texts are numbers, and the readers
// of typed boxes built on it.  Expected values are the decimal literals
// themselves (IEEE-754 round-to-nearest of the literal as the compiler reads
// it, as any conforming strtod gives; glibc's strtod is the reference of the
// random test).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <clocale>
#include <cstring>
#include <cstdint>
#include <random>
#include <string>

#include "app/core/sheet_numtest.h"

namespace {

struct NumCase {
  const char* text;
  bool number;
  double value;
};

const NumCase kCases[] = {
    {"12", true, 12},
    {"  3.5\t", true, 3.5},
    {"-0.25", true, -0.25},
    {"1e-3", true, 0.001},
    {"1E+3", true, 1000},
    {"+7", true, 7},
    {".5", true, 0.5},
    {"5.", true, 5},
    {"-.5", true, -0.5},
    {"\r\n 42 \n", true, 42},
    {"0", true, 0},
    {"1.7976931348623157e308", true, 1.7976931348623157e308},
    {"1e-400", true, 0.0},          // too small for a double: reads as 0
    {"4.9e-324", true, 4.9e-324},   // smallest subnormal
    {"", false, 0},
    {"   ", false, 0},
    {"*", false, 0},
    {"1,000", false, 0},
    {"12kg", false, 0},
    {"3.5.1", false, 0},
    {"inf", false, 0},
    {"-inf", false, 0},
    {"nan", false, 0},
    {"NaN", false, 0},
    {"infinity", false, 0},
    {"0x1A", false, 0},
    {"1e", false, 0},
    {"1e+", false, 0},
    {"e5", false, 0},
    {".", false, 0},
    {"-", false, 0},
    {"+-1", false, 0},
    {"1 2", false, 0},
    {"1e400", false, 0},   // overflows a double
    {"-1e999", false, 0},
    {"１２", false, 0},    // full-width digits
    {"1d5", false, 0},
};

TEST(NumberTest, TableOfTexts) {
  for (const auto& c : kCases) {
    double v = -12345;
    const bool got = isNumberText(c.text, &v);
    EXPECT_EQ(got, c.number) << "text [" << c.text << "]";
    EXPECT_EQ(isNumberText(c.text), c.number) << "without value: [" << c.text << "]";
    if (c.number && got) EXPECT_EQ(v, c.value) << "text [" << c.text << "]";
  }
}

TEST(NumberTest, ValuesAgreeWithTheCLibraryBitForBit) {
  // Random literals of every shape the scanner accepts (short and long
  // mantissas, leading and trailing zeros, points anywhere, exponents near
  // the exact-power limits): the value must be the one glibc's correctly
  // rounded strtod gives for the same literal.
  std::mt19937_64 gen(20240611);
  std::uniform_int_distribution<int> digitsN(1, 20), digit(0, 9), expo(-40, 40), coin(0, 3);
  for (int k = 0; k < 200000; ++k) {
    std::string lit;
    if (coin(gen) == 0) lit += '-';
    const int nd = digitsN(gen);
    const int point = std::uniform_int_distribution<int>(-1, nd)(gen);   // -1: none
    for (int d = 0; d < nd; ++d) {
      if (d == point) lit += '.';
      lit += static_cast<char>('0' + digit(gen));
    }
    if (point == nd) lit += '.';
    if (coin(gen) != 0) lit += "e" + std::to_string(expo(gen));
    double v = 0;
    ASSERT_TRUE(isNumberText(lit, &v)) << lit;
    const double ref = std::strtod(lit.c_str(), nullptr);
    ASSERT_EQ(std::memcmp(&v, &ref, sizeof v), 0) << lit << ": " << v << " vs " << ref;
  }
}

TEST(NumberTest, NegativeNumbersForRedDrawing) {
  const struct {
    const char* text;
    bool red;
  } cases[] = {{"-0.5", true}, {"-2", true},  {"  -2  ", true}, {"-", false},
               {"-abc", false}, {"*", false}, {"0", false},     {"-0", false},
               {"5", false},    {"-1e-3", true}};
  for (const auto& c : cases) EXPECT_EQ(isNegativeNumberText(c.text), c.red) << c.text;
}

TEST(NumberTest, TrimRemovesOnlyControlAndBlank) {
  EXPECT_EQ(trim32s("\t a b \r\n"), "a b");
  EXPECT_EQ(trim32s("身高 "), "身高");
  EXPECT_EQ(trim32s(""), "");
}

// The typed-number reader over its grammar: what it accepts and the value in
// extended precision, the box left alone when it refuses.
struct ReadCase {
  const char* text;
  bool ok;
  long double value;
};

const ReadCase kReadCases[] = {
    // signs and points
    {"3.3", true, 3.3L},
    {"+3.3", true, 3.3L},
    {"-3.3", true, -3.3L},
    {"0.05", true, 0.05L},
    {".5", true, 0.5L},
    {"5.", true, 5.0L},
    {"-.5", true, -0.5L},
    {"+.5", true, 0.5L},
    {"-0", true, 0.0L},          // read as 0, never -0
    {"-0.0e5", true, 0.0L},
    {"45.30", true, 45.3L},
    {"0.1234567890123456789", true, 0.1234567890123456789L},   // all digits count
    // exponents
    {"1e5", true, 1e5L},
    {"1E5", true, 1e5L},
    {"2.5e-3", true, 2.5e-3L},
    {"2.5E+03", true, 2500.0L},
    {"1.7976931348623157e308", true, 1.7976931348623157e308L},
    {"1e-400", true, 1e-400L},   // below a double, still a number
    {"1e-4940", true, 1e-4940L}, // an extended subnormal
    {"1e-99999", true, 0.0L},    // below the extended range: 0
    {"1e400", false, 0},         // beyond a double
    {"-1e309", false, 0},
    {"1e", false, 0},
    {"1e+", false, 0},
    {"e5", false, 0},
    {"1e5.5", false, 0},
    // blanks and control characters around, not inside
    {" 3.3 ", true, 3.3L},
    {"\t3.3\r\n", true, 3.3L},
    {"\x01\x1f 3.3\x7f", false, 0},   // DEL (127) is no control character to trim
    {"\x01\x1f 3.3\x02", true, 3.3L},
    {"3 .3", false, 0},
    {"- 3", false, 0},
    {"3.3\xc2\xa0", false, 0},         // a no-break space is not trimmed
    {"\xe3\x80\x80" "3.3", false, 0},   // nor an ideographic space
    // not numbers
    {"", false, 0},
    {"   ", false, 0},
    {"\t\n", false, 0},
    {"0,05", false, 0},
    {"3,3", false, 0},
    {"1,000", false, 0},
    {"\xef\xbc\x93.\xef\xbc\x93", false, 0},   // full-width digits
    {"\xef\xbc\x91\xef\xbc\x92", false, 0},
    {"nan", false, 0},
    {"NaN", false, 0},
    {"inf", false, 0},
    {"-inf", false, 0},
    {"infinity", false, 0},
    {"0x10", false, 0},
    {"1.5.2", false, 0},
    {".", false, 0},
    {"+", false, 0},
    {"+-1", false, 0},
    {"12kg", false, 0},
    {"*", false, 0},
};

struct IntCase {
  const char* text;
  bool ok;
  long long value;
};

const IntCase kIntCases[] = {
    {"25", true, 25},
    {"+3", true, 3},
    {"-4", true, -4},
    {"0", true, 0},
    {"007", true, 7},
    {" \t25\r\n", true, 25},
    {"\x01 25 \x02", true, 25},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, -2147483648LL},
    {"9223372036854775807", true, 9223372036854775807LL},
    {"9223372036854775808", false, 0},
    {"10.5", false, 0},
    {"10.", false, 0},
    {"1e2", false, 0},
    {"2 5", false, 0},
    {"+-3", false, 0},
    {"-", false, 0},
    {"", false, 0},
    {"   ", false, 0},
    {"abc", false, 0},
    {"\xef\xbc\x95", false, 0},   // a full-width 5
    {"1,000", false, 0},
};

void checkReaders(const char* where) {
  for (const auto& c : kReadCases) {
    long double x = 42;
    EXPECT_EQ(readNumber(c.text, x), c.ok) << where << " [" << c.text << "]";
    if (c.ok) {
      EXPECT_EQ(x, c.value) << where << " [" << c.text << "]";
      EXPECT_FALSE(x == 0 && std::signbit(x)) << where << " -0 from [" << c.text << "]";
    } else {
      EXPECT_EQ(x, 42) << where << " changed by [" << c.text << "]";
    }
  }
  for (const auto& c : kIntCases) {
    long long n = 42;
    EXPECT_EQ(readInteger(c.text, n), c.ok) << where << " [" << c.text << "]";
    EXPECT_EQ(n, c.ok ? c.value : 42) << where << " [" << c.text << "]";
    // the 32-bit form takes the same texts within its range
    int m = 42;
    const bool fits = c.ok && c.value >= INT32_MIN && c.value <= INT32_MAX;
    EXPECT_EQ(readInteger(c.text, m), fits) << where << " int [" << c.text << "]";
    EXPECT_EQ(m, fits ? static_cast<int>(c.value) : 42) << where << " int [" << c.text << "]";
  }
}

TEST(TypedNumberReader, TableOfTexts) { checkReaders("C locale"); }

// A comma-decimal system locale changes nothing: "3.3" is still 3.3 and
// "0,05" still refused.
TEST(TypedNumberReader, SameUnderACommaLocale) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
      << "the de_DE.UTF-8 locale is missing (scripts/test generates it)";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  checkReaders("de_DE.UTF-8");
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
