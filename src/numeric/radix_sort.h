#pragma once
// Linear-time sorts of finite doubles by their bit patterns (stable radix
// sorts on 16-bit digits): the same order of values as a comparison sort,
// with -0 counted as 0.  For the large columns of the rank statistics.
#include <cstdint>
#include <vector>

// Ascending copy of `v` (-0 comes out as 0).
std::vector<double> radixSorted(const std::vector<double>& v);

// Reorders `order` (indices into `key`) so that key[order[i]] ascend; indices
// with equal keys keep their order (so sorting by a second key and then by a
// first sorts by both).
void radixOrderBy(const std::vector<double>& key, std::vector<uint32_t>& order);
