#pragma once
// Pieces the benchmark programs share: the offscreen application, the
// process's resident memory, and two correlated columns of typed-looking
// values.
#include <QApplication>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "numeric/colarr.h"
#include "numeric/decimal_text.h"

// One turn of the event loop as the running program takes it: the posted
// events, then the objects handed to deleteLater().  Outside exec() a bare
// processEvents() leaves those waiting, so the chart library's items of a
// removed axis or series would pile up from one chart to the next and slow
// every later paint and resize, as they never do in the program.
inline void serveEvents(int maxMs = 0) {
  if (maxMs > 0) QApplication::processEvents(QEventLoop::AllEvents, maxMs);
  else QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The lines "name milliseconds" a peer's timing script (Python, R) prints,
// read without the system locale; a line without a number is left out.
inline std::map<std::string, double> readPeerTimings(const std::string& cmd) {
  std::map<std::string, double> t;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return t;
  std::string out;
  char buf[4096];
  for (size_t k; (k = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, k);
  pclose(p);
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const std::string_view line(out.data() + at, end - at);
    at = end + 1;
    const size_t sp = line.find(' ');
    long double ms = 0;
    if (sp == std::string_view::npos) {
      if (dtext::toLongDouble(line, ms)) t[""] = static_cast<double>(ms);
    } else if (dtext::toLongDouble(line.substr(sp + 1), ms)) {
      t[std::string(line.substr(0, sp))] = static_cast<double>(ms);
    }
  }
  return t;
}

// The application, offscreen (on the display when BENCH_ON_SCREEN is set),
// made on first use.  It lives until the process ends: destroying it among
// the static objects would crash at exit.
inline QApplication* benchApp() {
  static QApplication* a = [] {
    if (qEnvironmentVariableIsEmpty("BENCH_ON_SCREEN")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return a;
}

// The process's resident memory in KB (0 when unknown).
inline long rssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Two correlated columns of n values (r about 0.6), with two and three
// decimals as typed data: many tied values.
inline Tcolarr correlatedPairs(int n) {
  std::mt19937 gen(7);
  std::normal_distribution<double> d(0, 1);
  Tcolarr arr(2);
  for (int g = 0; g < 2; ++g) {
    arr[g].col = g + 1;
    arr[g].n = arr[g].nonempty = n;
    arr[g].v.resize(n);
  }
  for (int i = 0; i < n; ++i) {
    const double x = d(gen);
    arr[0].v[i] = std::round(x * 100) / 100;
    arr[1].v[i] = std::round((0.6 * x + 0.8 * d(gen)) * 1000) / 1000;
  }
  return arr;
}
