/*
 * Gets large blocks on 2 MiB boundaries and asks the kernel for huge pages there; smaller ones
 * come from malloc.
 */
#include "app/core/huge_pages.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

void adviseHugePages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (p == nullptr || bytes < 2 * kHuge) return;
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
  // Start rounds up, end down, to stay inside the block: 3 to 9 MiB advises 4 to 8.
  const std::uintptr_t from = (a + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t to = (a + bytes) & ~(kHuge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

void* allocateLarge(std::size_t bytes) {
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  if (bytes == 0) bytes = 1;
  void* p = nullptr;
  if (bytes >= 2 * kHuge) {
    // aligned_alloc wants a multiple of the alignment: 5 MiB becomes 6.
    const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    p = std::aligned_alloc(kHuge, rounded);
    adviseHugePages(p, rounded);
  } else {
    p = std::malloc(bytes);
  }
  // Catches failure of either branch; adviseHugePages ignores null.
  if (!p) throw std::bad_alloc();
  return p;
}
