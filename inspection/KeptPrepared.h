#pragma once
// What the engine prepares once and uses for many parts (a pattern's pyramid, the taught
// recess, a band's sample places), kept for the last few inputs: a part whose input matches a
// kept one takes that, so a product's preparation is done once, not per part. Thread-safe.
#include <opencv2/core.hpp>

#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// True when both pictures hold the same pixels (size, type and every byte of every row).
inline bool SamePixels(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type())
        return false;
    const size_t bytes = a.cols * a.elemSize();
    for (int y = 0; y < a.rows; ++y) {
        if (std::memcmp(a.ptr(y), b.ptr(y), bytes) != 0)
            return false;
    }
    return true;
}

template <typename T, std::size_t Kept = 4>
class CKeptPrepared {
public:
    // The newest kept entry that `same(entry)` accepts; otherwise `make()`'s, kept in front
    // (the oldest goes beyond Kept) unless `keep(entry)` refuses it. `make` runs unlocked.
    template <typename Same, typename Make, typename Keep>
    std::shared_ptr<const T> Find(Same same, Make make, Keep keep) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& entry : m_kept) {
                if (same(*entry))
                    return entry;
            }
        }
        std::shared_ptr<const T> prepared = make();
        if (!keep(*prepared))
            return prepared;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_kept.insert(m_kept.begin(), prepared);
        if (m_kept.size() > Kept)
            m_kept.pop_back();
        return prepared;
    }
    template <typename Same, typename Make>
    std::shared_ptr<const T> Find(Same same, Make make) {
        return Find(same, make, [](const T&) { return true; });
    }

private:
    std::mutex m_mutex;
    std::vector<std::shared_ptr<const T>> m_kept;
};
