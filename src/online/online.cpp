#include "online/online.h"

namespace {
std::unique_ptr<OnlineService>& current() {
  static std::unique_ptr<OnlineService> s = std::make_unique<OnlineService>();
  return s;
}
}  // namespace

OnlineService& onlineService() { return *current(); }

void setOnlineService(std::unique_ptr<OnlineService> s) {
  current() = s ? std::move(s) : std::make_unique<OnlineService>();
}

std::string helpQuery() {
  return std::string("select help from product_info where") + " soid=" + kProductNumber;
}

std::string hiddenCredits() {
  static const unsigned char stored[] = {
      32,  30,  69,  24,  20,  91,  14,  16,  23,  157, 202, 168, 146, 223, 150, 159, 251, 158, 156,
      248, 188, 90,  179, 128, 90,  150, 163, 203, 81,  109, 21,  3,   85,  31,  29,  67,  27,  81,
      210, 198, 241, 210, 245, 224, 208, 193, 245, 208, 198, 231, 210, 252, 232, 216, 198, 253, 209,
      254, 238, 223, 202, 211, 209, 243, 241, 209, 230, 248, 209, 245, 225, 210, 253, 203, 209, 254,
      254, 223, 221, 240, 208, 224, 245, 210, 246, 202, 210, 215, 215, 208, 193, 238, 223, 212, 208,
      209, 239, 232, 210, 194, 249, 211, 194, 255, 208, 218, 229, 208, 211, 199, 223, 250, 244, 212,
      250, 243};
  static const char key[] = "zq7";
  std::string s;
  s.reserve(sizeof stored);
  for (size_t i = 0; i < sizeof stored; ++i) s.push_back(static_cast<char>(stored[i] ^ key[i % 3]));
  return s;
}
