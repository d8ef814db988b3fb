#pragma once
// Reading the typed values of the calculator pages.
#include <cstdint>
#include <string>

namespace counts {

// A whole number with an optional sign, blanks around it allowed.
bool parseInt64(const std::string& s, int64_t& out);
// A 32-bit whole number, the same way.
bool parseInt32(const std::string& s, int& out);
// A finite decimal number ("12", "-0.5", "1e3"), blanks around it allowed.
bool parseNumber(const std::string& s, long double& out);

}  // namespace counts
