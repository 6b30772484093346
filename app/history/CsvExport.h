#pragma once
// CSV export of one product's parts in a time range: one line per part (time, operator,
// trigger, part verdict, per camera verdict, why the part or an item could not be judged, then
// value and verdict of each item), '.' as the decimal mark and never an exponent, UTF-8 with a
// byte-order mark (spreadsheets read the items' stored Chinese names in the header right only
// with it). A text cell a spreadsheet would take for a formula (starting with = + - @, TAB or
// CR) gets a leading apostrophe; numbers stay numbers. Written through a temporary file
// renamed at the end: a cancelled or failed export leaves no file (and an earlier file of that
// name as it was). Any thread that owns `db`.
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

// One text cell as written: quoted where it holds a separator, quote or line break, and with a
// leading apostrophe where a spreadsheet would read it as a formula.
std::string CsvTextCell(const std::string& text);
// A measured value as written: '.' as the decimal mark, at most 10 significant digits, never
// in exponent form ("0.00006599027923", "-1.25", "120").
std::string CsvNumber(double value);
// The name the save dialog suggests: station, product and the range's days, with characters a
// file name should not hold replaced ("st-04_M6x20_2027-01-01_2027-01-04.csv").
std::string SuggestedCsvName(const std::string& station, const std::string& product,
                             std::int64_t fromMs, std::int64_t toMs);
