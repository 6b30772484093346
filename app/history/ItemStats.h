#pragma once
// The history window's figures of one item over a range: count, mean, σ, Cp and Cpk against
// the newest value's limits, and a histogram of the values (kBins bins spanning the values and
// the limits). Any thread; one pass over the item's values in the part log.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CResultsDb;

struct SStatsResult {
    static constexpr int kBins = 20;
    std::int64_t nCount = 0;
    double dMean = 0;
    double dSigma = 0;
    std::optional<double> dCp, dCpk;
    std::vector<int> bins; // empty without values
    double dBinFrom = 0, dBinWidth = 0;
};

// `progress` gets percents now and then; `cancel` set stops the pass (the result then covers
// the values read so far).
SStatsResult ComputeItemStats(CResultsDb& db, const std::string& product, int item,
                              std::int64_t fromMs, std::int64_t toMs,
                              const std::atomic<bool>& cancel,
                              const std::function<void(int)>& progress);
