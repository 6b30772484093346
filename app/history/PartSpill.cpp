/*
 * Stores waiting parts as lines of JSON and reads them back. WritePartSpill makes each line with
 * PartLine, and ReadPartSpill hands each line to ReadPart, so the keys used on both sides must
 * stay the same. A line that cannot be read costs only that line, and an optional field that is
 * missing gets a default. The paths are derived from the database path alone and the runtime
 * folder, which is how the next start finds the files.
 */
#include "PartSpill.h"

#include "RuntimeDir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// Doubles as JSON numbers; NaN and infinities (an item not measured) as null.
QJsonValue Number(double value) {
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue();
}

QJsonObject ItemObject(const SInspectedItem& item) {
    return {{"id", item.nItemId},
            {"name", Text(item.strName)},
            {"camera", item.nCamera},
            {"value", Number(item.dValue)},
            {"has_min", item.bHasMin},
            {"has_max", item.bHasMax},
            {"min", Number(item.dMin)},
            {"max", Number(item.dMax)},
            {"verdict", static_cast<int>(item.eVerdict)},
            {"reason", Text(item.strReason)}};
}

QJsonArray Pair(const bool (&flags)[3]) {
    return {flags[0], flags[1], flags[2]};
}

QByteArray PartLine(const SInspectedPart& part) {
    QJsonArray items;
    for (const SInspectedItem& item : part.items)
        items.append(ItemObject(item));
    const QJsonObject o{
        {"time_ms", static_cast<qint64>(part.nTimeMs)},
        {"product", Text(part.strProduct)},
        {"operator", Text(part.strOperator)},
        {"trigger", Text(part.strTrigger)},
        {"frames",
         QJsonArray{static_cast<qint64>(part.nFrame[0]), static_cast<qint64>(part.nFrame[1])}},
        {"parts", QJsonArray{static_cast<qint64>(part.nPartNumber[0]),
                             static_cast<qint64>(part.nPartNumber[1])}},
        {"present", part.bPartPresent},
        {"timed_out", part.bTimedOut},
        {"ok", part.bPartOk},
        {"camera_ok", Pair(part.bCameraOk)},
        {"camera_inspected", Pair(part.bCameraInspected)},
        {"inspect_ms", part.dInspectMs},
        {"items", items},
    };
    // Compact JSON escapes line breaks inside strings, so a part is exactly one line and the
    // reader can split the file at line ends.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// Reverses Number(): null or a missing value becomes NaN, so an item that was not measured does
// not come back as a measured 0.
double NumberOf(const QJsonValue& v) {
    return v.isDouble() ? v.toDouble() : std::nan("");
}

bool ReadPart(const QByteArray& line, SInspectedPart& part) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    // Without these three fields a line is no part. The tests come before `part` is touched, so a
    // rejected line leaves it unchanged.
    if (!o["time_ms"].isDouble() || !o["product"].isString() || !o["items"].isArray())
        return false;
    part = SInspectedPart{};
    part.nTimeMs = o["time_ms"].toInteger();
    part.strProduct = o["product"].toString().toStdString();
    part.strOperator = o["operator"].toString().toStdString();
    part.strTrigger = o["trigger"].toString().toStdString();
    for (int i = 0; i < 2; ++i) {
        // A missing array or element reads as an undefined value, which toInteger() turns into 0.
        part.nFrame[i] = o["frames"][i].toInteger();
        part.nPartNumber[i] = o["parts"][i].toInteger();
    }
    // When absent, this flag and camera_ok count as true, the other flags as false.
    part.bPartPresent = o["present"].toBool(true);
    part.bTimedOut = o["timed_out"].toBool();
    part.bPartOk = o["ok"].toBool();
    for (int c = 0; c < 3; ++c) {
        part.bCameraOk[c] = o["camera_ok"][c].toBool(true);
        part.bCameraInspected[c] = o["camera_inspected"][c].toBool();
    }
    part.dInspectMs = o["inspect_ms"].toDouble();
    for (const QJsonValue& v : o["items"].toArray()) {
        const QJsonObject i = v.toObject();
        SInspectedItem item;
        item.nItemId = i["id"].toInt();
        item.strName = i["name"].toString().toStdString();
        // A part has flags for three cameras, so a stored 5 becomes 2 and -1 becomes 0.
        item.nCamera = std::clamp(i["camera"].toInt(), 0, 2);
        item.dValue = NumberOf(i["value"]);
        item.bHasMin = i["has_min"].toBool();
        item.bHasMax = i["has_max"].toBool();
        item.dMin = NumberOf(i["min"]);
        item.dMax = NumberOf(i["max"]);
        // Keeps the cast within 0 to 3: a stored 7 becomes 3.
        item.eVerdict = static_cast<EItemVerdict>(std::clamp(i["verdict"].toInt(), 0, 3));
        item.strReason = i["reason"].toString().toStdString();
        part.items.push_back(std::move(item));
    }
    return true;
}

} // namespace

std::string PartSpillPath(const std::string& dbPath) {
    return dbPath + ".waiting";
}

std::vector<std::string> PartSpillPaths(const std::string& dbPath) {
    std::vector<std::string> paths{PartSpillPath(dbPath)};
    if (const std::optional<std::string> runtime = GetRuntimeFolder()) {
        char name[64];
        // The hash of the database path keeps logs that share the runtime folder apart. With a
        // 64-bit size_t the name takes 14 + 16 + 6 = 36 characters, which fits the buffer.
        std::snprintf(name, sizeof(name), "parts-waiting-%016zx.jsonl",
                      std::hash<std::string>()(dbPath));
        // No separator is added, so the folder has to end with one.
        paths.push_back(*runtime + name);
    }
    return paths;
}

bool WritePartSpill(const std::string& path, const std::deque<SInspectedPart>& parts,
                    std::string* error) {
    // QSaveFile writes to a temporary file and replaces the target in commit(); returning before
    // that discards the new data and leaves the earlier file in place.
    QSaveFile file(Text(path));
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString().toStdString();
        return false;
    }
    // Set before the first part is written, so the content is at no time readable by other users.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const SInspectedPart& part : parts)
        if (file.write(PartLine(part)) < 0)
            break;
    // A failed write only ends the loop above; QSaveFile remembers the error and commit() then
    // returns false.
    if (!file.commit()) {
        if (error)
            *error = file.errorString().toStdString();
        return false;
    }
    return true;
}

std::vector<SInspectedPart> ReadPartSpill(const std::string& path, int* unreadable) {
    std::vector<SInspectedPart> parts;
    // Reset first, so the count is valid even when the file cannot be opened.
    if (unreadable)
        *unreadable = 0;
    QFile file(Text(path));
    if (!file.open(QIODevice::ReadOnly))
        return parts;
    while (!file.atEnd()) {
        // Limits one read to 16 MiB (16,777,216 bytes), however long a line in a damaged file is.
        const QByteArray line = file.readLine(16 * 1024 * 1024);
        if (line.trimmed().isEmpty())
            continue;
        SInspectedPart part;
        if (ReadPart(line, part))
            parts.push_back(std::move(part));
        else if (unreadable)
            ++*unreadable;
    }
    return parts;
}
