// The number test that decides which cell texts are numbers.  Expected values
// are the decimal literals themselves (IEEE-754 round-to-nearest of the
// literal, as any conforming strtod gives).
#include <gtest/gtest.h>

#include <cmath>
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
