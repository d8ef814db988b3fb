#pragma once
// Large buffers in 2 MB pages.  The first use of each 4 KB page of fresh
// memory costs the system a fault of its own, and on virtual machines that
// cost is large (writing 64 MB of fresh memory once took 300 ms here in 4 KB
// pages against under 10 ms in 2 MB pages).  A buffer about to be written
// in full is therefore asked for in huge pages.
#include <cstddef>
#include <cstdlib>
#include <memory>

// Advises the system to back the whole 2 MB pages inside [p, p + bytes) with
// huge pages when they are first used.  Nothing for blocks below 4 MB or
// where the system has no such advice; the memory itself is not touched.
void adviseHugePages(void* p, std::size_t bytes);

// Room for `count` values of T (a type without a destructor), not
// initialised, in huge pages when it is 4 MB or more: for a buffer about to
// be written in full.  Throws std::bad_alloc when there is no memory.
void* allocateLarge(std::size_t bytes);
struct FreeLarge {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using LargeArray = std::unique_ptr<T[], FreeLarge>;
template <class T>
LargeArray<T> largeArray(std::size_t count) {
  return LargeArray<T>(static_cast<T*>(allocateLarge(count * sizeof(T))));
}
