/*
 * Builds the JSON texts of the plant messages from plain structs, with no state of its own. The
 * status and the stamped messages start from a shared head, to which the stamped ones add run and
 * seq; each builder then fills in its fields and ends in Compact. Values that are absent or cannot
 * be measured become null instead of a made-up number, so the keys stay the same from message to
 * message.
 */
#include "PlantMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

static QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// The compact form has no line breaks, and those inside strings are escaped; CPlantQueue relies on
// this, as it stores one message per line.
static std::string Compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

static QJsonObject Head(const std::string& station, std::int64_t timeMs) {
    QJsonObject o;
    o["v"] = kPlantMessageVersion;
    o["station"] = Text(station);
    // JSON numbers are doubles here, exact for whole numbers up to 2^53; milliseconds since 1970
    // are far below that.
    o["time_ms"] = static_cast<double>(timeMs);
    return o;
}

static QJsonObject StampedHead(const SPlantStamp& stamp) {
    QJsonObject o = Head(stamp.strStation, stamp.nTimeMs);
    o["run"] = static_cast<double>(stamp.nRunMs);
    o["seq"] = static_cast<double>(stamp.nSeq);
    return o;
}

// JSON has no NaN or infinity; a value the engine could not measure goes out as null.
static QJsonValue Number(double d) {
    return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Null);
}

const char* ItemVerdictName(EItemVerdict verdict) {
    switch (verdict) {
    case EItemVerdict::kPass:
        return "pass";
    case EItemVerdict::kTooSmall:
        return "too_small";
    case EItemVerdict::kTooLarge:
        return "too_large";
    case EItemVerdict::kError:
        return "error";
    }
    // Reached only by a value outside the enum; it then reads as an error, not as a pass.
    return "error";
}

std::string StatusMessage(const std::string& station, std::int64_t timeMs, const SPlantStatus& s) {
    QJsonObject o = Head(station, timeMs);
    o["online"] = true;
    o["version"] = Text(s.strVersion);
    o["language"] = Text(s.strLanguage);
    o["product"] = Text(s.strProduct);
    o["operator"] = Text(s.strOperator);
    o["inspecting"] = s.bInspecting;
    QJsonArray cameras;
    for (const SPlantCamera& c : s.cameras) {
        QJsonObject cam;
        cam["name"] = Text(c.strName);
        cam["state"] = Text(c.strState);
        cam["fps"] = Number(c.dFps);
        cameras.append(cam);
    }
    o["cameras"] = cameras;
    return Compact(o);
}

// Carries no time: the text is handed to the broker when connecting and may be published much
// later, when a time in it would mislead.
std::string OfflineMessage(const std::string& station) {
    QJsonObject o;
    o["v"] = kPlantMessageVersion;
    o["station"] = Text(station);
    o["online"] = false;
    return Compact(o);
}

std::string PartMessage(const SPlantStamp& stamp, const SInspectedPart& p) {
    QJsonObject o = StampedHead(stamp);
    // The time kept with the part; "time_ms" in the head is when the message was stamped.
    o["part_time_ms"] = static_cast<double>(p.nTimeMs);
    o["product"] = Text(p.strProduct);
    o["operator"] = Text(p.strOperator);
    o["trigger"] = Text(p.strTrigger);
    o["frames"] = QJsonArray{static_cast<double>(p.nFrame[0]), static_cast<double>(p.nFrame[1])};
    o["part_numbers"] =
        QJsonArray{static_cast<double>(p.nPartNumber[0]), static_cast<double>(p.nPartNumber[1])};
    o["present"] = p.bPartPresent;
    o["timed_out"] = p.bTimedOut;
    o["ok"] = p.bPartOk;
    QJsonArray cams;
    // Always three entries in slot order, so a reader finds a camera by its position even if it
    // did not inspect.
    for (int i = 0; i < 3; ++i) {
        QJsonObject c;
        c["inspected"] = p.bCameraInspected[i];
        c["ok"] = p.bCameraOk[i];
        cams.append(c);
    }
    o["cameras"] = cams;
    o["inspect_ms"] = Number(p.dInspectMs);
    QJsonArray items;
    for (const SInspectedItem& it : p.items) {
        QJsonObject i;
        i["id"] = it.nItemId;
        i["name"] = Text(it.strName);
        i["camera"] = it.nCamera;
        // With an error verdict the value is null even if dValue holds a finite number, so a
        // leftover is not taken for a measurement.
        i["value"] =
            it.eVerdict == EItemVerdict::kError ? QJsonValue(QJsonValue::Null) : Number(it.dValue);
        // A limit that is not set is null, which keeps it apart from a real limit of 0.
        i["min"] = it.bHasMin ? Number(it.dMin) : QJsonValue(QJsonValue::Null);
        i["max"] = it.bHasMax ? Number(it.dMax) : QJsonValue(QJsonValue::Null);
        i["verdict"] = ItemVerdictName(it.eVerdict);
        i["reason"] = Text(it.strReason);
        items.append(i);
    }
    o["items"] = items;
    return Compact(o);
}

std::string EventMessage(const SPlantStamp& stamp, const std::string& kind,
                         const std::vector<SPlantField>& fields) {
    QJsonObject o = StampedHead(stamp);
    o["kind"] = Text(kind);
    QJsonObject details;
    // The names become keys: if one occurs twice, the later value replaces the earlier. A number
    // that is not finite becomes null.
    for (const SPlantField& f : fields)
        details[Text(f.strName)] = f.bNumber ? Number(f.dNumber) : QJsonValue(Text(f.strText));
    o["details"] = details;
    return Compact(o);
}

// Has the same outer shape as EventMessage, "kind" and "details", but is built by itself because
// its details hold a list of changes, which an SPlantField cannot carry.
std::string TeachSavedMessage(const SPlantStamp& stamp, const STeachSave& save) {
    QJsonObject o = StampedHead(stamp);
    o["kind"] = "teach_saved";
    QJsonObject details;
    details["operator"] = Text(save.strOperator);
    details["what"] = Text(save.strWhat);
    details["saved_ms"] = static_cast<double>(save.nTimeMs);
    QJsonArray changes;
    for (const STeachChange& c : save.changes) {
        QJsonObject ch;
        ch["file"] = Text(c.strFile);
        ch["section"] = Text(c.strSection);
        ch["key"] = Text(c.strKey);
        ch["old"] = Text(c.strOldValue);
        ch["new"] = Text(c.strNewValue);
        changes.append(ch);
    }
    details["changes"] = changes;
    o["details"] = details;
    return Compact(o);
}
