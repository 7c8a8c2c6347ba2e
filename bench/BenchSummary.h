#pragma once
// Lines a benchmark program prints after all its runs: a case set beside its reference (the
// protocol floor, the plain loop, the shipped data) with the ratio, once every figure is in.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace BenchSummary {
inline std::vector<std::function<void()>> &Printers()
{
    static std::vector<std::function<void()>> printers;
    return printers;
}
// Registers f to run after the benchmarks; use from a static initializer.
inline bool Add(std::function<void()> f)
{
    Printers().push_back(std::move(f));
    return true;
}
// Figures of each run by name, for the summary.
inline std::map<std::string, std::vector<double>> &Figures()
{
    static std::map<std::string, std::vector<double>> figures;
    return figures;
}
// The median of the figures named name; 0 when there are none.
inline double Median(const std::string &name)
{
    const auto found = Figures().find(name);
    if (found == Figures().end() || found->second.empty())
        return 0;
    std::vector<double> v = found->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace BenchSummary
