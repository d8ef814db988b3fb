#pragma once
// Reading the typed values of the study-design pages.
#include <string>

namespace design {

// A decimal number (sign, digits, point, exponent), blanks and control
// characters around it allowed; read in extended precision.  Fails on the
// empty text, "inf", "nan", hexadecimal and values beyond the double range.
bool parseReal(const std::string& text, long double& x);
// A whole number with an optional sign that fits in 32 bits, the same way.
bool parseInt(const std::string& text, int& n);

}  // namespace design
