/*
 * Writes one product's parts from a time range to a CSV file, one row per part, with a value and a
 * verdict column for each item. ExportCsv takes the item names first, since their order fixes the
 * columns, then builds each row in the callback it hands to ForEachPart. Text cells pass through
 * CsvTextCell and measured values through CsvNumber, so quoting and number format are decided in
 * one place each. The rows reach the target path only at the final commit.
 */
#include "CsvExport.h"

#include "ResultsDb.h"

#include <QDateTime>
#include <QLocale>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

QByteArray Field(const std::string& text) {
    return QByteArray::fromStdString(CsvTextCell(text));
}

const char* VerdictText(EItemVerdict verdict) {
    switch (verdict) {
    case EItemVerdict::kPass:
        return "OK";
    case EItemVerdict::kTooSmall:
        return "NG-";
    case EItemVerdict::kTooLarge:
        return "NG+";
    case EItemVerdict::kError:
        return "ERR";
    }
    return "";
}

// Why the part, or which of its items, could not be judged ("time-out", "头径尺寸: no edge").
std::string Reason(const SPartRow& part, const std::vector<SItemValue>& values,
                   const std::vector<int>& ids, const std::vector<SItemName>& names) {
    std::string reason;
    auto add = [&](const std::string& text) { reason += (reason.empty() ? "" : "; ") + text; };
    if (!part.bPresent)
        add("no part");
    if (part.bTimedOut)
        add("time-out");
    // values and ids run in parallel: ids[i] is the item that values[i] belongs to, so ids must be
    // at least as long as values.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].eVerdict != EItemVerdict::kError)
            continue;
        const auto name = std::find_if(names.begin(), names.end(),
                                       [&](const SItemName& n) { return n.nItemId == ids[i]; });
        // An item id without an entry in names still gets a readable label, such as "item 7".
        const std::string item =
            name != names.end() ? name->strName : "item " + std::to_string(ids[i]);
        add(item + ": " + (values[i].strReason.empty() ? "error" : values[i].strReason));
    }
    return reason;
}

} // namespace

std::string CsvTextCell(const std::string& text) {
    std::string cell = text;
    // A spreadsheet may run a cell that starts with one of these characters as a formula; the
    // apostrophe makes it text. It goes in before the quoting so that it ends up inside the
    // quotes: =A,"B" becomes "'=A,""B""".
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string::npos)
        cell.insert(cell.begin(), '\'');
    if (cell.find_first_of(",\"\n\r") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

std::string CsvNumber(double value) {
    // NaN and infinity become an empty cell.
    if (!std::isfinite(value))
        return std::string();
    // Rounded to 10 significant digits, then written out in full.
    const double rounded = QByteArray::number(value, 'g', 10).toDouble();
    // The shortest digits that read back as the same double, without an exponent:
    // 0.30000000000000004 is rounded to 0.3 above and written as 0.3.
    return QByteArray::number(rounded, 'f', QLocale::FloatingPointShortest).toStdString();
}

std::string SuggestedCsvName(const std::string& station, const std::string& product,
                             std::int64_t fromMs, std::int64_t toMs) {
    // Letters of any script stay; a slash, space or other sign becomes an underscore, so "A/B 1"
    // gives "A_B_1".
    auto safe = [](const std::string& text) {
        QString name = QString::fromStdString(text);
        for (QChar& c : name)
            if (!c.isLetterOrNumber() && c != '-' && c != '.')
                c = '_';
        return name.isEmpty() ? QStringLiteral("_") : name;
    };
    auto day = [](std::int64_t ms) {
        return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd"));
    };
    return QStringLiteral("%1_%2_%3_%4.csv")
        .arg(safe(station), safe(product), day(fromMs), day(toMs))
        .toStdString();
}

ECsvResult ExportCsv(CResultsDb& db, const std::string& product, std::int64_t fromMs,
                     std::int64_t toMs, const std::string& path,
                     const std::function<bool(std::int64_t, std::int64_t)>& progress,
                     std::string* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why.toStdString();
        return ECsvResult::kFailed;
    };
    // QSaveFile writes to a temporary file, so a failed or cancelled export leaves an existing
    // file at this path as it was.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // Only progress uses this count; the loop does not depend on it.
    const std::int64_t total = db.CountParts(product, fromMs, toMs);
    const std::vector<SItemName> names = db.ItemNames(product);
    QByteArray line = "\xEF\xBB\xBF"
                      "time,operator,trigger,part,CCD1,CCD2,CCD3,reason";
    for (const SItemName& name : names)
        line += ',' + Field(name.strName) + ',' + Field(name.strName + " OK");
    // Write results need no check here: QSaveFile remembers a failed write and commit then returns
    // false.
    file.write(line + "\r\n");
    std::int64_t done = 0;
    bool cancelled = false;
    const bool read = db.ForEachPart(
        product, fromMs, toMs,
        [&](const SPartRow& part, const std::vector<SItemValue>& values,
            const std::vector<int>& ids) {
            line = QDateTime::fromMSecsSinceEpoch(part.nTimeMs)
                       .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                       .toUtf8();
            line += ',' + Field(part.strOperator) + ',' + Field(part.strTrigger) + ',';
            line += part.bPartOk ? "OK" : "NG";
            // A camera that did not inspect leaves its cell empty: OK, not inspected, NG gives
            // ",OK,,NG".
            for (int c = 0; c < 3; ++c)
                line += part.bCameraInspected[c] ? (part.bCameraOk[c] ? ",OK" : ",NG") : ",";
            line += ',' + Field(Reason(part, values, ids, names));
            for (const SItemName& name : names) {
                const auto it = std::find(ids.begin(), ids.end(), name.nItemId);
                // The part has no value for this item; two empty cells keep the later columns
                // under their headers.
                if (it == ids.end()) {
                    line += ",,";
                    continue;
                }
                const SItemValue& v = values[static_cast<std::size_t>(it - ids.begin())];
                line += ',';
                // An item in error shows no number, only ERR: ",,ERR" against ",12.5,NG+" for one
                // too large.
                if (v.eVerdict != EItemVerdict::kError)
                    line += QByteArray::fromStdString(CsvNumber(v.dValue));
                line += ',';
                line += VerdictText(v.eVerdict);
            }
            file.write(line + "\r\n");
            // With 600 parts, progress is asked after 256 and 512; returning false there cancels.
            if (++done % 256 == 0 && progress && !progress(done, total)) {
                cancelled = true;
                return false;
            }
            return true;
        });
    // Tested before read, so that a stop asked for by the caller is not reported as a database
    // error.
    if (cancelled) {
        file.cancelWriting();
        return ECsvResult::kCancelled;
    }
    if (!read) {
        file.cancelWriting();
        return fail(db.LastError());
    }
    // Reports the final count, also for fewer than 256 parts; its answer is ignored, so it can't
    // cancel.
    if (progress)
        progress(done, total);
    if (!file.commit())
        return fail(file.errorString());
    return ECsvResult::kWritten;
}
