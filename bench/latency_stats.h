// Percentiles of latencies measured in milliseconds, for the benchmarks that time presses.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace trelvo::bench {

inline double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p / 100.0 * double(v.size())));
    return v[i];
}

}  // namespace trelvo::bench
