#pragma once
// Capability figures of one item over a range: mean, sample standard deviation (n - 1),
// Cp = (max - min) / 6σ and Cpk = min(max - mean, mean - min) / 3σ. Plain C++, any thread.
#include <cmath>
#include <cstdint>
#include <optional>

class CProcessStats {
public:
    void Add(double value); // Welford's running sums: one pass, no list kept
    std::int64_t Count() const { return m_nCount; }
    double Mean() const { return m_dMean; }
    // NaN below two values.
    double Sigma() const;
    // Empty without both limits, with fewer than two values or σ = 0.
    std::optional<double> Cp(std::optional<double> min, std::optional<double> max) const;
    // Empty without any limit (one limit: that side alone), fewer than two values or σ = 0.
    std::optional<double> Cpk(std::optional<double> min, std::optional<double> max) const;

private:
    std::int64_t m_nCount = 0;
    double m_dMean = 0;
    double m_dM2 = 0;
};
