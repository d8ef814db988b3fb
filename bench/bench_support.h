#pragma once
// Pieces the benchmark programs share: the offscreen application, the
// process's resident memory, and two correlated columns of typed-looking
// values.
#include <QApplication>
#include <cmath>
#include <fstream>
#include <random>
#include <string>

#include "numeric/colarr.h"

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
