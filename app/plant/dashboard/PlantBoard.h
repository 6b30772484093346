#pragma once
// What the dashboard knows of each station, built from the messages under torvane/+/…: one
// tile per station with its status, the verdicts of the last hour by minute (yield, the item
// failing most), its recent events and parts. Pure logic (the caller passes the time), so a
// test feeds it messages directly. One thread.
//
// Anyone allowed to publish on the broker reaches this board, so what it keeps is bounded: a
// message above kMaxMessageBytes, a station id that is not a short name of safe characters, a
// payload that breaks the message's form and a part or event whose run or seq cannot be real
// are refused and counted; at most kMaxStations are kept (new ids past that are refused), a
// station silent for ForgetAfter() is removed, each keeps its recent messages up to kKeep and
// kKeepBytes. A repeat is the same (run, seq) seen before, so no message can hide later ones.
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

// Station ids in the order people number them: "line2" before "line10" (runs of digits
// compared as numbers), otherwise as the plain text; ids that differ only in leading zeros
// keep the plain text's order, so the order is strict.
struct SStationIdLess {
    bool operator()(const QString& a, const QString& b) const;
};

struct SPlantMinute {
    std::int64_t nMinute = 0; // ms since the epoch / 60000
    int nParts = 0;
    int nOk = 0;
    std::vector<std::pair<QString, int>> failed; // item name, parts failing it
};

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
    std::int64_t nLastSeenMs = 0;     // the last message taken
    std::deque<SPlantMinute> minutes; // the last hour, oldest first
    std::deque<QJsonObject> events;   // newest last
    std::deque<QJsonObject> parts;
    std::deque<std::int64_t> keptBytes[2];                // payload size of each kept event, part
    std::int64_t nKeptBytes[2] = {0, 0};                  // their sums
    std::set<std::pair<std::int64_t, std::int64_t>> seen; // recent (run, seq)
    std::deque<std::pair<std::int64_t, std::int64_t>> seenOrder;

    bool HasNoSignal() const;
    // Parts in the last hour; yield in percent, or -1 without parts.
    int HourParts() const;
    double HourYield() const;
    // Yield in percent of each of the last `bins` spans of 60/bins minutes, oldest first; -1
    // for a span without parts.
    std::vector<double> YieldBins(std::int64_t nowMs, int bins) const;
    // The item failed by most parts in the last hour and their count; empty without one.
    std::pair<QString, int> TopFailing() const;
    // Higher = more pressing: offline, camera without signal, last part bad, low yield.
    int ProblemRank() const;
};

class CPlantBoard {
public:
    static constexpr std::size_t kKeep = 50;
    static constexpr std::int64_t kKeepBytes = 96 << 10; // per list and station
    static constexpr std::int64_t kHourMs = 3600000;
    static constexpr int kMaxMessageBytes = 64 << 10;
    static constexpr std::size_t kMaxStations = 1000;
    static constexpr std::size_t kRecentStamps = 512;

    // Takes one message; false when the topic or payload is not one of ours (the message is
    // then ignored and counted) or a repeat.
    bool Take(const QString& topic, const QByteArray& payload, std::int64_t nowMs);
    // Drops parts older than an hour from the yields, and stations silent for ForgetAfter().
    void Age(std::int64_t nowMs);

    void SetForgetAfter(std::int64_t ms) { m_nForgetMs = ms; }
    std::int64_t ForgetAfter() const { return m_nForgetMs; }

    // Problems first, then by station id; at most `limit`.
    std::vector<const SPlantTile*> Sorted(std::size_t limit = SIZE_MAX) const;
    const SPlantTile* Tile(const QString& station) const;
    std::size_t Count() const { return m_tiles.size(); }
    std::size_t OnlineCount() const;
    // Messages ignored: not ours, malformed, refused for their size, id, run or seq.
    std::int64_t Ignored() const { return m_nIgnored; }
    std::int64_t TooLarge() const { return m_nTooLarge; }
    std::int64_t Implausible() const { return m_nImplausible; }
    std::int64_t StationsRefused() const { return m_nStationsRefused; }
    std::int64_t Forgotten() const { return m_nForgotten; }
    std::int64_t Parts() const { return m_nParts; }

private:
    bool TakeStatus(SPlantTile& tile, const QJsonObject& o);
    bool TakeStamped(SPlantTile& tile, const QJsonObject& o, std::int64_t nowMs);
    void CountPart(SPlantTile& tile, const QJsonObject& o, std::int64_t nowMs);
    static void Keep(SPlantTile& tile, int list, const QJsonObject& o, std::int64_t bytes);

    std::map<QString, SPlantTile, SStationIdLess> m_tiles;
    std::int64_t m_nForgetMs = 8 * kHourMs;
    std::int64_t m_nIgnored = 0;
    std::int64_t m_nTooLarge = 0;
    std::int64_t m_nImplausible = 0;
    std::int64_t m_nStationsRefused = 0;
    std::int64_t m_nForgotten = 0;
    std::int64_t m_nParts = 0;
};
