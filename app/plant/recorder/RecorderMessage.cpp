#include "RecorderMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace {
constexpr int kMaxText = 1024;
constexpr int kMaxItems = 1000;
// Times the recorder takes: 2000-01-01 up to 2100-01-01 (ms since the epoch).
constexpr std::int64_t kEarliestMs = 946684800000LL, kLatestMs = 4102444800000LL;

// Refusal by exception keeps the field checks readable; it never leaves this file.
struct SRefusal {
    const char* reason;
};

bool HasNul(const QString& s) {
    return s.contains(QChar(0));
}

QString Text(const QJsonObject& o, const char* key, int maxLength = kMaxText) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        throw SRefusal{"wrong_type"};
    const QString s = v.toString();
    if (s.size() > maxLength || HasNul(s))
        throw SRefusal{"bad_text"};
    return s;
}

std::int64_t Integer(const QJsonValue& v, std::int64_t min, std::int64_t max) {
    if (!v.isDouble())
        throw SRefusal{"wrong_type"};
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(min) ||
        d > static_cast<double>(max))
        throw SRefusal{"out_of_range"};
    return static_cast<std::int64_t>(d);
}

std::int64_t Integer(const QJsonObject& o, const char* key, std::int64_t min, std::int64_t max) {
    return Integer(o.value(QLatin1String(key)), min, max);
}

bool Flag(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isBool())
        throw SRefusal{"wrong_type"};
    return v.toBool();
}

// A number or null; false for null.
bool OptionalNumber(const QJsonObject& o, const char* key, double& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isNull())
        return false;
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        throw SRefusal{"wrong_type"};
    out = v.toDouble();
    return true;
}

void Pair(const QJsonObject& o, const char* key, std::int64_t out[2]) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray() || v.toArray().size() != 2)
        throw SRefusal{"wrong_type"};
    for (int i = 0; i < 2; ++i)
        out[i] = Integer(v.toArray().at(i), 0, (1LL << 53));
}

int Verdict(const QString& s) {
    static const char* const names[] = {"pass", "too_small", "too_large", "error"};
    for (int i = 0; i < 4; ++i)
        if (s == QLatin1String(names[i]))
            return i;
    throw SRefusal{"out_of_range"};
}

SRecordedPart ReadPart(const QJsonObject& o) {
    SRecordedPart p;
    p.nSentMs = Integer(o, "time_ms", 0, kLatestMs);
    p.nRun = Integer(o, "run", 0, kLatestMs);
    p.nSeq = Integer(o, "seq", 1, (1LL << 53));
    p.nPartTimeMs = Integer(o, "part_time_ms", kEarliestMs, kLatestMs);
    p.strProduct = Text(o, "product", 256);
    p.strOperator = Text(o, "operator", 256);
    p.strTrigger = Text(o, "trigger", 256);
    Pair(o, "frames", p.frames);
    Pair(o, "part_numbers", p.partNumbers);
    p.bPresent = Flag(o, "present");
    p.bTimedOut = Flag(o, "timed_out");
    p.bOk = Flag(o, "ok");
    const QJsonValue cams = o.value(QLatin1String("cameras"));
    if (!cams.isArray() || cams.toArray().size() != 3)
        throw SRefusal{"wrong_type"};
    for (int i = 0; i < 3; ++i) {
        const QJsonValue c = cams.toArray().at(i);
        if (!c.isObject())
            throw SRefusal{"wrong_type"};
        if (Flag(c.toObject(), "inspected"))
            p.nCamerasInspected |= 1 << i;
        if (Flag(c.toObject(), "ok"))
            p.nCamerasOk |= 1 << i;
    }
    p.bHasInspectMs = OptionalNumber(o, "inspect_ms", p.dInspectMs);
    const QJsonValue items = o.value(QLatin1String("items"));
    if (!items.isArray() || items.toArray().size() > kMaxItems)
        throw SRefusal{"wrong_type"};
    for (const QJsonValue& v : items.toArray()) {
        if (!v.isObject())
            throw SRefusal{"wrong_type"};
        const QJsonObject io = v.toObject();
        SRecordedItem item;
        item.nItemNo = static_cast<int>(Integer(io, "id", 1, 32767));
        item.nCamera = static_cast<int>(Integer(io, "camera", 0, 2));
        item.strName = Text(io, "name", 256);
        item.bHasValue = OptionalNumber(io, "value", item.dValue);
        item.bHasLo = OptionalNumber(io, "min", item.dLo);
        item.bHasHi = OptionalNumber(io, "max", item.dHi);
        item.nVerdict = Verdict(Text(io, "verdict", 32));
        item.strReason = Text(io, "reason");
        for (const SRecordedItem& seen : p.items)
            if (seen.nItemNo == item.nItemNo)
                throw SRefusal{"duplicate_item"};
        p.items.push_back(std::move(item));
    }
    return p;
}

// Every string anywhere in `v` is checked; details are stored as JSON.
void CheckStrings(const QJsonValue& v, int depth = 0) {
    if (depth > 8)
        throw SRefusal{"too_deep"};
    if (v.isString() && (HasNul(v.toString()) || v.toString().size() > 64 * 1024))
        throw SRefusal{"bad_text"};
    if (v.isArray())
        for (const QJsonValue& e : v.toArray())
            CheckStrings(e, depth + 1);
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (HasNul(it.key()))
                throw SRefusal{"bad_text"};
            CheckStrings(it.value(), depth + 1);
        }
    }
}

SRecordedEvent ReadEvent(const QJsonObject& o) {
    static const char* const kinds[] = {"target_lock",
                                        "target_clear",
                                        "login",
                                        "logout",
                                        "camera_lost",
                                        "camera_back",
                                        "capture_service_restarted",
                                        "teach_saved",
                                        "statistics_reset"};
    SRecordedEvent e;
    e.nTimeMs = Integer(o, "time_ms", kEarliestMs, kLatestMs);
    e.nRun = Integer(o, "run", 0, kLatestMs);
    e.nSeq = Integer(o, "seq", 1, (1LL << 53));
    e.strKind = Text(o, "kind", 64);
    bool known = false;
    for (const char* k : kinds)
        known = known || e.strKind == QLatin1String(k);
    if (!known)
        throw SRefusal{"out_of_range"};
    const QJsonValue d = o.value(QLatin1String("details"));
    if (!d.isObject())
        throw SRefusal{"wrong_type"};
    e.details = d.toObject();
    CheckStrings(d);
    for (const char* key : {"operator", "camera", "state", "what"})
        if (e.details.contains(QLatin1String(key)))
            Text(e.details, key);
    if (e.details.contains(QLatin1String("saved_ms")))
        Integer(e.details, "saved_ms", 0, kLatestMs);
    if (e.details.contains(QLatin1String("changes"))) {
        const QJsonValue changes = e.details.value(QLatin1String("changes"));
        if (!changes.isArray())
            throw SRefusal{"wrong_type"};
        for (const QJsonValue& c : changes.toArray()) {
            if (!c.isObject())
                throw SRefusal{"wrong_type"};
            for (const char* key : {"file", "section", "key", "old", "new"})
                Text(c.toObject(), key);
        }
    }
    return e;
}

SRecordedStatus ReadStatus(const QJsonObject& o) {
    SRecordedStatus s;
    s.bOnline = Flag(o, "online");
    if (s.bOnline) {
        s.nTimeMs = Integer(o, "time_ms", kEarliestMs, kLatestMs);
        for (const char* key : {"version", "language", "product", "operator"})
            Text(o, key);
        Flag(o, "inspecting");
        if (!o.value(QLatin1String("cameras")).isArray())
            throw SRefusal{"wrong_type"};
    }
    CheckStrings(o);
    s.status = o;
    return s;
}
} // namespace

bool IsPlainStationId(const QString& id) {
    if (id.isEmpty() || id.size() > 64)
        return false;
    for (const QChar c : id)
        if (!c.isLetterOrNumber() && c != '-' && c != '_' && c != '.' && c != ':')
            return false;
    return true;
}

SRecord ReadStationMessage(const QByteArray& topic, const QByteArray& payload, bool oversized) {
    SRecord r;
    try {
        if (oversized || payload.size() > kMaxPayloadBytes)
            throw SRefusal{"too_large"};
        const QList<QByteArray> levels = topic.split('/');
        if (levels.size() != 3 || levels[0] != "torvane")
            throw SRefusal{"bad_topic"};
        r.strStation = QString::fromUtf8(levels[1]);
        if (!IsPlainStationId(r.strStation))
            throw SRefusal{"bad_station_id"};
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            throw SRefusal{"bad_json"};
        const QJsonObject o = doc.object();
        if (o.value(QLatin1String("v")) != QJsonValue(1))
            throw SRefusal{"unknown_version"};
        if (o.value(QLatin1String("station")).toString() != r.strStation)
            throw SRefusal{"station_mismatch"};
        if (levels[2] == "part") {
            r.part = ReadPart(o);
            r.eKind = ERecordKind::kPart;
        } else if (levels[2] == "event") {
            r.event = ReadEvent(o);
            r.eKind = ERecordKind::kEvent;
        } else if (levels[2] == "status") {
            r.status = ReadStatus(o);
            r.eKind = ERecordKind::kStatus;
        } else {
            throw SRefusal{"bad_topic"};
        }
    } catch (const SRefusal& refusal) {
        r.eKind = ERecordKind::kRefused;
        r.strRefusal = QLatin1String(refusal.reason);
    }
    return r;
}
