#pragma once
// CSV export of one product's parts in a time range: one line per part (time, operator,
// trigger, part verdict, per camera verdict, then value and verdict of each item), '.' as the
// decimal mark, UTF-8 with the items' stored (Chinese) names in the header. Written through a
// temporary file renamed at the end: a cancelled or failed export leaves no file (and an
// earlier file of that name as it was). Any thread that owns `db`.
#include <cstdint>
#include <functional>
#include <string>

class CResultsDb;

enum class ECsvResult { kWritten, kCancelled, kFailed };

// progress(done, total) is called every few hundred parts; returning false cancels.
ECsvResult ExportCsv(CResultsDb& db, const std::string& product, std::int64_t fromMs,
                     std::int64_t toMs, const std::string& path,
                     const std::function<bool(std::int64_t, std::int64_t)>& progress,
                     std::string* error = nullptr);
