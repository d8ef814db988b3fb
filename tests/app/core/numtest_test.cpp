// The number test that decides which cell texts are numbers.  Expected values
// are the decimal literals themselves (IEEE-754 round-to-nearest of the
// literal, as any conforming strtod gives; glibc's strtod is the reference of
// the random test).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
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

}  // namespace
