#pragma once
// Work shared out over a few threads for the sheet's large columns and files.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

#include "app/core/stop.h"

// Runs work(k) for k = 0 .. count - 1: k = 0 here, the others on threads of
// their own, every thread joined before it returns.  When no more threads can
// be started the rest is done here.  An exception thrown by any work (no
// memory, or zstop::Stopped) is passed on here once all are done.  The
// threads work for the computation this one works for: told to stop, they
// stop with it.
template <class Work>
void runTogether(size_t count, const Work& work) {
  if (count <= 1) {
    for (size_t k = 0; k < count; ++k) work(k);
    return;
  }
  std::vector<std::exception_ptr> failed(count);
  const zstop::Flag* stop = zstop::current();
  auto guarded = [&](size_t k) {
    const zstop::Scope scope(stop);
    try {
      work(k);
    } catch (...) {
      failed[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  size_t started = 1;   // work 1 .. started - 1 runs on threads of its own
  try {
    threads.reserve(count - 1);
    for (; started < count; ++started) threads.emplace_back(guarded, started);
  } catch (...) {
    // No more threads: the rest is done here.
  }
  guarded(0);
  for (size_t k = started; k < count; ++k) guarded(k);
  for (auto& t : threads) t.join();
  for (auto& e : failed)
    if (e) std::rethrow_exception(e);
}

// Runs task(t) for t = 0 .. count - 1 on up to `threads` threads (this one
// among them), each taking the next task not yet taken: tasks of unequal
// length keep every thread busy.  Long tasks are best numbered first.  A
// computation told to stop takes no further task.
template <class Task>
void runShared(size_t threads, size_t count, const Task& task) {
  std::atomic<size_t> next{0};
  runTogether(std::min(threads, count), [&](size_t) {
    for (size_t t; (t = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
      zstop::check();
      task(t);
    }
  });
}
