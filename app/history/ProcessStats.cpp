/*
 * Takes values one at a time, keeps only their count, mean and sum of squared deviations, and
 * works out spread and capability from those on request.
 */
#include "ProcessStats.h"

#include <algorithm>
#include <limits>

void CProcessStats::Add(double value) {
    ++m_nCount;
    const double delta = value - m_dMean;
    m_dMean += delta / static_cast<double>(m_nCount);
    // The values 2 and 4 give mean 3 and a sum of 2, so sigma is the root of 2/1, about 1.41.
    m_dM2 += delta * (value - m_dMean);
}

double CProcessStats::Sigma() const {
    if (m_nCount < 2)
        return std::numeric_limits<double>::quiet_NaN();
    return std::sqrt(m_dM2 / static_cast<double>(m_nCount - 1));
}

std::optional<double> CProcessStats::Cp(std::optional<double> min,
                                        std::optional<double> max) const {
    const double sigma = Sigma();
    // Written as !(sigma > 0) so that NaN is refused too.
    if (!min || !max || !(sigma > 0))
        return std::nullopt;
    return (*max - *min) / (6 * sigma);
}

std::optional<double> CProcessStats::Cpk(std::optional<double> min,
                                         std::optional<double> max) const {
    const double sigma = Sigma();
    if ((!min && !max) || !(sigma > 0))
        return std::nullopt;
    double cpk = std::numeric_limits<double>::infinity();
    if (max)
        cpk = std::min(cpk, (*max - m_dMean) / (3 * sigma));
    if (min)
        cpk = std::min(cpk, (m_dMean - *min) / (3 * sigma));
    return cpk;
}
