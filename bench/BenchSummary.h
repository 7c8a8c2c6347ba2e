#pragma once
// Lines a benchmark program prints after all its runs: a case set beside its reference (the
// protocol floor, the plain loop, the shipped data) with the ratio, once every figure is in.
#include <algorithm>
#include <cstdio>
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
// Prints "what: NAME x ms, REFERENCE y ms: ratio x/y" after the runs, from the benchmarks' own
// times (the median of their repetitions; needs the main of rz4m_bench_main).
inline bool AddRatio(const char *what, std::string name, std::string reference)
{
    return Add([=] {
        const double a = Median("time " + name), b = Median("time " + reference);
        if (a > 0 && b > 0)
            std::printf("%s: %s %.3f ms, %s %.3f ms: ratio %.3f\n", what, name.c_str(), a, reference.c_str(), b, a / b);
    });
}
} // namespace BenchSummary
