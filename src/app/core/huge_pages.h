#pragma once
// Large buffers in 2 MB pages.  The first use of each 4 KB page of fresh
// memory costs the system a fault of its own, and on virtual machines that
// cost is large (writing 64 MB of fresh memory once took 300 ms here in 4 KB
// pages against under 10 ms in 2 MB pages).  A buffer about to be written
// in full is therefore asked for in huge pages.
#include <cstddef>

// Advises the system to back the whole 2 MB pages inside [p, p + bytes) with
// huge pages when they are first used.  Nothing for blocks below 4 MB or
// where the system has no such advice; the memory itself is not touched.
void adviseHugePages(void* p, std::size_t bytes);
