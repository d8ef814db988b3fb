#pragma once
// A computation made off the window's thread can be told to stop: the window
// sets its flag (a newer press of a compute button, closing the window), and
// the computation's long loops look at it every few milliseconds and leave
// by throwing zstop::Stopped, giving back their memory as they unwind.
//
// The flag is the thread's own: a thread working for such a computation is
// given it for as long as it works for it (zstop::Scope), the threads it
// shares work out to get it too (runTogether), and code run anywhere else
// (the window's thread above all) never stops.
#include <atomic>

namespace zstop {

// What a computation told to stop throws.  Not a std::exception: it is no
// failure, and no message ever tells of it.
struct Stopped {};

using Flag = std::atomic<bool>;

// The flag of the computation this thread works for (null: none).
inline thread_local const Flag* t_flag = nullptr;

inline const Flag* current() { return t_flag; }

// Whether the computation this thread works for has been told to stop.
inline bool requested() { return t_flag && t_flag->load(std::memory_order_relaxed); }

// Throws Stopped when it has.
inline void check() {
  if (requested()) throw Stopped{};
}

// While it lives, this thread works for the computation of `flag`.
class Scope {
 public:
  explicit Scope(const Flag* flag) : before_(t_flag) { t_flag = flag; }
  ~Scope() { t_flag = before_; }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  const Flag* before_;
};

}  // namespace zstop
