#pragma once
#include <cstdint>

namespace blowfish_tables {
// Initial P-array and S-boxes of Blowfish: the hexadecimal digits of pi
// after the point, P first, then the four S-boxes in order.
extern const std::uint32_t kP[18];
extern const std::uint32_t kS[4][256];
}  // namespace blowfish_tables
