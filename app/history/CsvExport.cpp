/*
 * Streams one product's parts from the database into a CSV file, one row per part. The item names
 * are read once, before the header, and that list fixes the columns of both the header and every
 * row. Rows are built inside the ForEachPart callback, which also reports progress and stops the
 * read on a cancel. Each way out settles the QSaveFile: commit puts the new file in place,
 * anything else leaves the target path as it was.
 */
#include "CsvExport.h"

#include "ResultsDb.h"

#include <QDateTime>
#include <QSaveFile>
#include <QString>
#include <algorithm>

namespace {

// A field with quotes doubled, quoted when it holds a separator, quote or line break.
QByteArray Field(const std::string& text) {
    QByteArray field = QByteArray::fromStdString(text);
    if (field.contains(',') || field.contains('"') || field.contains('\n') ||
        field.contains('\r')) {
        // Inner quotes are doubled before the outer pair is added, or the outer pair would be
        // doubled too: 5" pin becomes "5"" pin".
        field.replace("\"", "\"\"");
        field = '"' + field + '"';
    }
    return field;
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

} // namespace

ECsvResult ExportCsv(CResultsDb& db, const std::string& product, std::int64_t fromMs,
                     std::int64_t toMs, const std::string& path,
                     const std::function<bool(std::int64_t, std::int64_t)>& progress,
                     std::string* error) {
    // Lets each failing step end in one return statement; the reason is dropped when the caller
    // passed no `error`.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why.toStdString();
        return ECsvResult::kFailed;
    };
    // Opened before the database is queried, so a path that cannot be written fails without
    // reading any part.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const std::int64_t total = db.CountParts(product, fromMs, toMs);
    const std::vector<SItemName> names = db.ItemNames(product);
    // Items A and B extend this to ...,CCD3,A,A OK,B,B OK. The suffix is joined before Field runs,
    // so a name that needs quoting stays one field: a,b gives "a,b OK".
    QByteArray line = "time,operator,trigger,part,CCD1,CCD2,CCD3";
    for (const SItemName& name : names)
        line += ',' + Field(name.strName) + ',' + Field(name.strName + " OK");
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
            // Three states per camera: OK, NG, or an empty cell when that camera did not inspect
            // the part.
            for (int c = 0; c < 3; ++c)
                line += part.bCameraInspected[c] ? (part.bCameraOk[c] ? ",OK" : ",NG") : ",";
            for (const SItemName& name : names) {
                // `ids` and `values` run in parallel: with ids {7, 3}, the item with id 3 is at
                // index 1, so its value is values[1].
                const auto it = std::find(ids.begin(), ids.end(), name.nItemId);
                // A part without this item still gets its two cells, empty, so later items stay
                // under their headings.
                if (it == ids.end()) {
                    line += ",,";
                    continue;
                }
                const SItemValue& v = values[static_cast<std::size_t>(it - ids.begin())];
                line += ',';
                // An item in error keeps its value cell empty and shows only the verdict: ",,ERR".
                if (v.eVerdict != EItemVerdict::kError)
                    line += QByteArray::number(v.dValue, 'g', 10); // always '.', never the locale's
                line += ',';
                line += VerdictText(v.eVerdict);
            }
            file.write(line + "\r\n");
            // With 600 parts the callback runs after 256 and 512. A cancel asked for between two
            // calls takes effect at the next one.
            if (++done % 256 == 0 && progress && !progress(done, total)) {
                cancelled = true;
                return false;
            }
            return true;
        });
    // Tested before `read`, so a stop the caller asked for is reported as cancelled whatever the
    // read returned.
    if (cancelled) {
        file.cancelWriting();
        return ECsvResult::kCancelled;
    }
    if (!read) {
        file.cancelWriting();
        return fail(db.LastError());
    }
    if (progress)
        progress(done, total);
    // The results of the single writes are not looked at; QSaveFile remembers a write error and
    // commit then returns false.
    if (!file.commit())
        return fail(file.errorString());
    return ECsvResult::kWritten;
}
