/*
 * Gathers an item's values in one database pass, feeding running statistics and keeping the values
 * themselves. The histogram is built afterwards, once the extremes and the last limits seen are
 * known.
 */
#include "ItemStats.h"

#include "ProcessStats.h"
#include "ResultsDb.h"

#include <algorithm>

SStatsResult ComputeItemStats(CResultsDb& db, const std::string& product, int item,
                              std::int64_t fromMs, std::int64_t toMs,
                              const std::atomic<bool>& cancel,
                              const std::function<void(int)>& progress) {
    constexpr int kBins = SStatsResult::kBins;
    SStatsResult result;
    std::int64_t total = 0;     // the parts in the range, known before the first value
    std::vector<double> values; // kept for the histogram, whose span is known at the end
    CProcessStats stats;
    std::optional<double> min, max;
    db.ForEachValue(
        product, item, fromMs, toMs,
        [&](const SItemValue& v) {
            stats.Add(v.dValue);
            values.push_back(v.dValue);
            // The limits of the newest value.
            min = v.bHasMin ? std::optional<double>(v.dMin) : std::nullopt;
            max = v.bHasMax ? std::optional<double>(v.dMax) : std::nullopt;
            // At 65,536 of 200,000 this reports 32. The 64-bit product keeps 100 times the count
            // from overflowing.
            if (values.size() % 65536 == 0 && progress)
                progress(static_cast<int>(100 * static_cast<std::int64_t>(values.size()) /
                                          std::max<std::int64_t>(1, total)));
            return !cancel.load();
        },
        &total);
    result.nCount = stats.Count();
    result.dMean = stats.Mean();
    result.dSigma = stats.Sigma();
    result.dCp = stats.Cp(min, max);
    result.dCpk = stats.Cpk(min, max);
    if (!values.empty()) {
        auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        double from = *lo, to = *hi;
        if (min)
            from = std::min(from, *min);
        if (max)
            to = std::max(to, *max);
        // Equal ends would give bins of zero width and a division by zero; values all at 5 without
        // limits span 5 to 6 instead.
        if (!(to > from))
            to = from + 1;
        result.dBinFrom = from;
        result.dBinWidth = (to - from) / kBins;
        result.bins.assign(kBins, 0);
        // With a span of 0 to 4 the width is 0.2: 1.1 falls in bin 5, while 4 itself computes to
        // 20 and is clamped into the last bin, 19.
        for (double v : values)
            ++result
                  .bins[std::clamp(static_cast<int>((v - from) / result.dBinWidth), 0, kBins - 1)];
    }
    return result;
}
