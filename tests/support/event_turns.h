#pragma once

#include <QObject>
#include <QTimer>
#include <ctime>

// Whether `f` returns without turning the event loop: a timer due at once,
// started before, has not fired when it returns.  Whatever the online client
// waits for (an answer, a timer) comes through the event loop, so a call that
// returns so has waited for nothing, however busy the machine is.
template <class F>
bool returnsWithoutATurn(F&& f) {
  QTimer probe;
  probe.setSingleShot(true);
  bool turned = false;
  QObject::connect(&probe, &QTimer::timeout, [&turned] { turned = true; });
  probe.start(0);
  f();
  return !turned;
}

// The calling thread's own processor time in ms: on the window's thread, what
// the window itself spent, whatever else the machine runs at the same time.
inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
