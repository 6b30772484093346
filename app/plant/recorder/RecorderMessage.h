#pragma once
// Checks one message from a station (topic and payload, as docs/plant-messages.md describes
// them) and turns it into the rows the recorder stores. Anything that does not match - bad
// JSON, a wrong type, a field out of range, a station id that is not a plain name, a string
// holding a NUL - is refused whole with a short reason; nothing is stored of it.
// Pure functions, callable from any thread.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <vector>

// Payloads above this are refused without being parsed.
inline constexpr int kMaxPayloadBytes = 256 * 1024;

struct SRecordedItem {
    int nItemNo = 0;
    int nCamera = 0;
    bool bHasValue = false, bHasLo = false, bHasHi = false;
    double dValue = 0, dLo = 0, dHi = 0;
    int nVerdict = 0; // 0 pass, 1 too small, 2 too large, 3 error
    QString strName;
    QString strReason;
};

struct SRecordedPart {
    std::int64_t nRun = 0, nSeq = 0, nPartTimeMs = 0, nSentMs = 0;
    QString strProduct, strOperator, strTrigger;
    bool bOk = false, bPresent = false, bTimedOut = false;
    std::int64_t frames[2] = {0, 0}, partNumbers[2] = {0, 0};
    int nCamerasInspected = 0, nCamerasOk = 0; // bit n: camera n
    bool bHasInspectMs = false;
    double dInspectMs = 0;
    std::vector<SRecordedItem> items;
};

struct SRecordedEvent {
    std::int64_t nRun = 0, nSeq = 0, nTimeMs = 0;
    QString strKind;
    QJsonObject details; // checked against the kind's fields
};

struct SRecordedStatus {
    bool bOnline = false;
    std::int64_t nTimeMs = 0; // 0 for the offline message (it carries no time)
    QJsonObject status;
};

enum class ERecordKind { kRefused, kPart, kEvent, kStatus };

struct SRecord {
    ERecordKind eKind = ERecordKind::kRefused;
    QString strStation;
    QString strRefusal; // a short reason, e.g. "bad_json", when refused
    SRecordedPart part;
    SRecordedEvent event;
    SRecordedStatus status;
};

// A station id the recorder accepts: 1..64 letters, digits, '-', '_', '.', ':'.
bool IsPlainStationId(const QString& id);

// `oversized`: the payload was larger than kMaxPayloadBytes and not kept.
SRecord ReadStationMessage(const QByteArray& topic, const QByteArray& payload, bool oversized);
