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
