#include "app/ui/guard.h"

#include <new>
#include <stdexcept>

#include "app/core/stop.h"
#include "app/ui/msgbox.h"

namespace zguard {

namespace {

std::function<void()>& faultHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void setFaultHook(std::function<void()> hook) { faultHook() = std::move(hook); }

bool run(QWidget* parent, const std::function<void()>& fn, const std::function<void()>& failed) {
  const char* message = nullptr;
  try {
    if (faultHook()) faultHook()();
    fn();
    return true;
  } catch (const zstop::Stopped&) {
    if (failed) failed();
    return false;
  } catch (const std::bad_alloc&) {
    message = kOutOfMemory;
  } catch (const std::length_error&) {
    message = kOutOfMemory;
  } catch (...) {
    message = kUnexpected;
  }
  if (failed) failed();
  // The memory the computation held is free again by now: the message box
  // has room to show.
  zmsg::show(parent, QString::fromUtf8(message), zmsg::Kind::Error);
  return false;
}

}  // namespace zguard
