#pragma once
// Random samples for the data sheet: g groups of n values from one of six
// distributions, rounded to d decimals and written as text.
#include <cstdint>
#include <string>
#include <vector>

// The distributions by their code on the page.
enum class RandomLaw { Uniform = 1, Normal = 2, ChiSquare = 3, StudentT = 4, F = 5, Poisson = 6 };

// The texts of the option strip.
struct RandomRequest {
  int code = 1;                  // RandomLaw
  std::string count;             // n, values per group
  std::string param1, param2;    // the law's parameters (param2 unused by one-parameter laws)
  std::string decimals;          // d, 0..10
  std::string groups;            // g
};

// A request that passed every check.
struct RandomPlan {
  bool ok = false;
  std::string message;           // why it was refused
  RandomLaw law = RandomLaw::Uniform;
  int n = 0, g = 0, d = 0;
  long double a = 0, b = 0;      // min / max, mean / SD, df, df1 / df2, lambda
};

// Limits of one request.
inline constexpr int kMaxRandomGroups = 60000;
inline constexpr int kMaxRandomCount = 1000000;
inline constexpr long long kMaxRandomValues = 5000000;

// Checks every input; nothing is drawn.
RandomPlan checkRandomRequest(const RandomRequest& req);

// Draws the plan's values column by column, top to bottom, from a generator
// seeded with `seed`, and writes them as texts: cols[i][offset + j] is value
// j of group i (the first `offset` texts of each column stay empty).
// Returns false (cols then undefined) when a value falls outside the range
// of numbers (a uniform range or normal SD near the double limit).
bool drawRandomColumns(const RandomPlan& plan, std::uint32_t seed,
                       std::vector<std::vector<std::string>>& cols, int offset = 0);

// v rounded to d decimals (0..10) with ties to even, in the general number
// format (no trailing zeros, exponent form only for magnitudes below 1e-5 or
// beyond 15 digits).
std::string roundedText(double v, int d);
