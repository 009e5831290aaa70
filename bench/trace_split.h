// Where the time of a press goes: the latency trace's marks split by press, each point's p50
// in milliseconds from the press, printed beside what the X server showed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "latency_stats.h"
#include "platform/latency_trace.h"

namespace trelvo::bench {

/// press_ns: when each press was sent (trace::now_ns()); server_ms: when the server showed it.
inline void print_trace_split(std::vector<trace::Mark> marks,
                              const std::vector<std::int64_t>& press_ns,
                              const std::vector<double>& server_ms) {
    // Marks of different threads land in the order their slots were taken.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const trace::Mark& a, const trace::Mark& b) { return a.ns < b.ns; });
    std::map<trace::Point, std::vector<double>> offsets;
    std::size_t m = 0;
    for (std::size_t i = 0; i < press_ns.size(); ++i) {
        const std::int64_t begin = press_ns[i];
        const std::int64_t end = i + 1 < press_ns.size() ? press_ns[i + 1] : INT64_MAX;
        std::map<trace::Point, bool> seen;
        for (; m < marks.size() && marks[m].ns < end; ++m) {
            if (marks[m].ns < begin || seen[marks[m].point]) continue;
            seen[marks[m].point] = true;
            offsets[marks[m].point].push_back(double(marks[m].ns - begin) / 1e6);
        }
    }
    std::string line = "  trace of a press, p50 from the press:";
    char part[96];
    for (const auto& [point, ms] : offsets) {
        std::snprintf(part, sizeof part, " %s %.2f ms,", trace::name(point), percentile(ms, 50));
        line += part;
    }
    std::snprintf(part, sizeof part, " on the server %.2f ms", percentile(server_ms, 50));
    std::printf("%s%s\n", line.c_str(), part);
}

}  // namespace trelvo::bench
