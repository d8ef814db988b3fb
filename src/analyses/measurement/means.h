#pragma once
// Geometric and harmonic means of a column.
#include <vector>

#include "analyses/measurement/sorted_runs.h"

namespace meas {

// Geometric mean of positive finite values as exp(mean(ln x)), with the
// logarithm of the product taken from its binary exponent and mantissa
// (one logarithm per column instead of one per value).  False (g unchanged)
// when a value is not positive or not finite, or there are no values.
bool geometricMean(const std::vector<double>& v, long double& g);

// Harmonic mean n / sum(1/x).  False (h unchanged) when a value is 0 or not
// finite, or when the reciprocals add up to zero within the rounding of the
// values (2, 3, -1.2 has no harmonic mean, whatever the binary digits say).
bool harmonicMean(const std::vector<double>& v, long double& h);
// The same from the sorted runs of the values.
bool harmonicMean(const SortedRuns& runs, long double& h);

}  // namespace meas
