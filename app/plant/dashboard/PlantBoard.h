#pragma once
// What the dashboard knows of each station, built from the messages under torvane/+/…: one
// tile per station with its status, the verdicts of the last hour, its recent events and
// parts. Pure logic (the caller passes the time), so a test feeds it messages directly. One
// thread.
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

struct SPlantTile {
    QString strStation;
    bool bOnline = false;
    bool bStatusSeen = false;
    QString strProduct;
    QString strOperator;
    QString strVersion;
    bool bInspecting = false;
    QStringList cameraNames;
    QStringList cameraStates;     // "live", "no_signal", "service_down"
    std::int64_t nLastPartMs = 0; // 0 = no part seen
    bool bLastPartOk = false;
    std::deque<std::pair<std::int64_t, bool>> hour; // (time ms, ok) of the last hour
    std::deque<QJsonObject> events;                 // newest last, at most kKeep
    std::deque<QJsonObject> parts;
    std::int64_t nRun = 0;    // the newest run seen and the highest seq in it: repeats are
    std::int64_t nMaxSeq = 0; // dropped

    bool HasNoSignal() const;
    // Parts in the last hour; yield in percent, or -1 without parts.
    int HourParts() const { return static_cast<int>(hour.size()); }
    double HourYield() const;
    // Higher = more pressing: offline, camera without signal, last part bad, low yield.
    int ProblemRank() const;
};

class CPlantBoard {
public:
    static constexpr std::size_t kKeep = 50;
    static constexpr std::int64_t kHourMs = 3600000;

    // Takes one message; false when the topic or payload is not one of ours (the message is
    // then ignored and counted) or a repeat.
    bool Take(const QString& topic, const QByteArray& payload, std::int64_t nowMs);
    // Drops parts older than an hour from the yields.
    void Age(std::int64_t nowMs);

    // Problems first, then by station id.
    std::vector<const SPlantTile*> Sorted() const;
    const SPlantTile* Tile(const QString& station) const;
    std::size_t Count() const { return m_tiles.size(); }
    std::int64_t Ignored() const { return m_nIgnored; }
    std::int64_t Parts() const { return m_nParts; }

private:
    bool TakeStamped(SPlantTile& tile, const QJsonObject& o);
    std::map<QString, SPlantTile> m_tiles;
    std::int64_t m_nIgnored = 0;
    std::int64_t m_nParts = 0;
};
