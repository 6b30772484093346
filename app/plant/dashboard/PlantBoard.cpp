/*
 * Turns the messages of the stations into one tile per station and ranks the tiles by how urgent
 * they are. Take checks topic, size and JSON, then hands a status to TakeStatus, while parts and
 * events pass TakeStamped, which stops repeats, before Keep stores them and CountPart adds parts
 * to per-minute counts. The hourly figures are summed from those minutes. Age has to be called
 * regularly, since it alone removes old minutes and silent stations. The current time comes from
 * the caller as nowMs.
 */
#include "PlantBoard.h"

#include "PlantSettings.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
constexpr std::int64_t kMinuteMs = 60000;
// A run is the station's start in ms, never in the future (a day of clock difference allowed);
// seq counts from 1 and stays an exact double.
constexpr double kClockSlackMs = 86400000.0;
constexpr double kMaxSeq = 9007199254740992.0; // 2^53
constexpr int kMaxCameras = 8;
// Bounds the memory a minute can take; a name already listed goes on counting when the list is
// full.
constexpr std::size_t kMaxFailedNames = 32; // per minute

// Both limits are inclusive. Callers convert to int64 only after this check, so the conversion
// cannot overflow.
bool IsWhole(const QJsonValue& v, double low, double high) {
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    return std::isfinite(d) && d >= low && d <= high && d == std::floor(d);
}
} // namespace

// An offline station gives false whatever its last camera states were, since ProblemRank has a
// rank of its own for it.
bool SPlantTile::HasNoSignal() const {
    if (!bOnline)
        return false;
    for (const QString& s : cameraStates)
        if (s != QLatin1String("live"))
            return true;
    return false;
}

int SPlantTile::HourParts() const {
    int n = 0;
    for (const SPlantMinute& m : minutes)
        n += m.nParts;
    return n;
}

double SPlantTile::HourYield() const {
    int n = 0;
    int ok = 0;
    for (const SPlantMinute& m : minutes) {
        n += m.nParts;
        ok += m.nOk;
    }
    // -1 tells "no parts" apart from a yield of 0; 47 good of 50 give 94.0.
    return n == 0 ? -1 : 100.0 * ok / n;
}

std::vector<double> SPlantTile::YieldBins(std::int64_t nowMs, int bins) const {
    std::vector<int> n(static_cast<std::size_t>(bins)), ok(static_cast<std::size_t>(bins));
    const std::int64_t nowMinute = nowMs / kMinuteMs;
    for (const SPlantMinute& m : minutes) {
        const std::int64_t age = nowMinute - m.nMinute; // 0..59
        if (age < 0 || age >= 60)
            continue;
        // The newest minutes go into the last bin. With 12 bins, ages 0 to 4 fall into bin 11, age
        // 5 into bin 10 and age 59 into bin 0. The age check above keeps the index in range,
        // provided bins is at least 1.
        const auto bin = static_cast<std::size_t>(bins - 1 - age * bins / 60);
        n[bin] += m.nParts;
        ok[bin] += m.nOk;
    }
    std::vector<double> out;
    for (std::size_t i = 0; i < n.size(); ++i)
        out.push_back(n[i] == 0 ? -1.0 : 100.0 * ok[i] / n[i]);
    return out;
}

std::pair<QString, int> SPlantTile::TopFailing() const {
    std::map<QString, int> counts;
    for (const SPlantMinute& m : minutes)
        for (const auto& [name, count] : m.failed)
            counts[name] += count;
    std::pair<QString, int> top;
    // Strictly greater, so of equal counts the first name in map order wins. Without failures the
    // result is an empty name and 0.
    for (const auto& [name, count] : counts)
        if (count > top.second)
            top = {name, count};
    return top;
}

// The tests run from the worst case down and the first that applies decides: offline 4, a camera
// not live 3, last part bad 2, hourly yield under 95 % 1. A yield of -1 (no parts) does not count
// as low.
int SPlantTile::ProblemRank() const {
    if (!bOnline)
        return 4;
    if (HasNoSignal())
        return 3;
    if (nLastPartMs > 0 && !bLastPartOk)
        return 2;
    const double y = HourYield();
    if (y >= 0 && y < 95)
        return 1;
    return 0;
}

bool CPlantBoard::TakeStatus(SPlantTile& tile, const QJsonObject& o) {
    const QJsonValue online = o.value("online");
    if (!online.isBool())
        return false;
    // An offline message needs no other fields. The product, operator and cameras of the last
    // online status stay on the tile.
    if (!online.toBool()) {
        tile.bStatusSeen = true;
        tile.bOnline = false;
        return true;
    }
    const QJsonArray cameras = o.value("cameras").toArray();
    if (!o.value("product").isString() || !o.value("operator").isString() ||
        !o.value("cameras").isArray() || cameras.size() > kMaxCameras)
        return false;
    // Gathered in locals first: a bad camera entry refuses the whole status, and the tile must not
    // be left half changed.
    QStringList names;
    QStringList states;
    for (const QJsonValue& c : cameras) {
        const QJsonObject cam = c.toObject();
        if (!cam.value("name").isString() || !cam.value("state").isString())
            return false;
        names << cam.value("name").toString().left(16);
        states << cam.value("state").toString().left(16);
    }
    tile.bStatusSeen = true;
    tile.bOnline = true;
    tile.strProduct = o.value("product").toString().left(64);
    tile.strOperator = o.value("operator").toString().left(64);
    tile.strVersion = o.value("version").toString().left(16);
    tile.bInspecting = o.value("inspecting").toBool();
    tile.cameraNames = names;
    tile.cameraStates = states;
    return true;
}

bool CPlantBoard::TakeStamped(SPlantTile& tile, const QJsonObject& o, std::int64_t nowMs) {
    const QJsonValue run = o.value("run");
    const QJsonValue seq = o.value("seq");
    if (!IsWhole(run, 1, static_cast<double>(nowMs) + kClockSlackMs) || !IsWhole(seq, 1, kMaxSeq)) {
        ++m_nImplausible;
        ++m_nIgnored;
        return false;
    }
    const std::pair<std::int64_t, std::int64_t> stamp{static_cast<std::int64_t>(run.toDouble()),
                                                      static_cast<std::int64_t>(seq.toDouble())};
    // Parts and events share this set, so a station must not use the same run and seq for one of
    // each.
    if (!tile.seen.insert(stamp).second)
        return false; // a repeat after a reconnect
    tile.seenOrder.push_back(stamp);
    // The deque remembers the order of arrival so that the oldest stamp can leave the set. A
    // repeat is recognised only while its stamp is among the last kRecentStamps.
    if (tile.seenOrder.size() > kRecentStamps) {
        tile.seen.erase(tile.seenOrder.front());
        tile.seenOrder.pop_front();
    }
    return true;
}

// `list` is 1 for parts and 0 for events, and also indexes the byte counts. Sizes sit in a deque
// parallel to the messages, so both must be pushed and popped together.
void CPlantBoard::Keep(SPlantTile& tile, int list, const QJsonObject& o, std::int64_t bytes) {
    std::deque<QJsonObject>& kept = list == 1 ? tile.parts : tile.events;
    std::deque<std::int64_t>& sizes = tile.keptBytes[list];
    std::int64_t& total = tile.nKeptBytes[list];
    kept.push_back(o);
    sizes.push_back(bytes);
    total += bytes;
    // The newest message stays even if it alone exceeds kKeepBytes.
    while (kept.size() > 1 && (kept.size() > kKeep || total > kKeepBytes)) {
        total -= sizes.front();
        sizes.pop_front();
        kept.pop_front();
    }
}

void CPlantBoard::CountPart(SPlantTile& tile, const QJsonObject& o, std::int64_t nowMs) {
    ++m_nParts;
    // "Last" goes by arrival: a part delivered late after an outage still becomes the last part.
    tile.nLastPartMs = nowMs;
    tile.bLastPartOk = o.value("ok").toBool();
    // Counted in the minute the part was made (it may come late, after an outage), or when
    // it came if its time is not of the last hour.
    std::int64_t madeMs = nowMs;
    const QJsonValue made = o.value("part_time_ms");
    // The lower limit lies one minute inside the hour, so that the minute chosen is one that Age
    // would keep at the same nowMs.
    if (IsWhole(made, static_cast<double>(nowMs - kHourMs + kMinuteMs), static_cast<double>(nowMs)))
        madeMs = static_cast<std::int64_t>(made.toDouble());
    const std::int64_t minute = madeMs / kMinuteMs;
    // Searches from the newest end and keeps the minutes in ascending order, which Age relies on.
    // With minutes 10 and 12 present, a part of minute 11 is inserted between them, and one of
    // minute 12 finds the existing entry.
    auto at = tile.minutes.end();
    while (at != tile.minutes.begin() && std::prev(at)->nMinute > minute)
        --at;
    if (at == tile.minutes.begin() || std::prev(at)->nMinute != minute)
        at = tile.minutes.insert(at, {minute, 0, 0, {}});
    else
        --at;
    SPlantMinute& m = *at;
    ++m.nParts;
    m.nOk += tile.bLastPartOk ? 1 : 0;
    for (const QJsonValue& i : o.value("items").toArray()) {
        const QJsonObject item = i.toObject();
        // Anything but "pass" counts as a failure, a missing verdict included.
        if (item.value("verdict").toString() == QLatin1String("pass"))
            continue;
        const QString name = item.value("name").toString().left(32);
        auto it = std::find_if(m.failed.begin(), m.failed.end(),
                               [&](const auto& f) { return f.first == name; });
        if (it != m.failed.end())
            ++it->second;
        else if (m.failed.size() < kMaxFailedNames)
            m.failed.emplace_back(name, 1);
    }
    if (!tile.bStatusSeen)
        tile.bOnline = true; // parts flow before the retained status arrived
}

bool CPlantBoard::Take(const QString& topic, const QByteArray& payload, std::int64_t nowMs) {
    if (payload.isEmpty()) // a cleared retained status
        return false;
    // Checked before parsing, so an oversized payload costs no JSON work.
    if (payload.size() > kMaxMessageBytes) {
        ++m_nTooLarge;
        ++m_nIgnored;
        return false;
    }
    const QStringList levels = topic.split('/');
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    // value(2) gives an empty string when the topic has fewer levels, so it may run before the
    // size test. That test stands first in the condition because levels[0] and levels[1] need it.
    const QString kind = levels.value(2);
    if (levels.size() != 3 || levels[0] != QLatin1String("torvane") ||
        !IsValidStationId(levels[1].toStdString()) || error.error != QJsonParseError::NoError ||
        !doc.isObject() || doc.object().value("v").toInt() != 1 ||
        doc.object().value("station").toString() != levels[1] ||
        (kind != QLatin1String("status") && kind != QLatin1String("part") &&
         kind != QLatin1String("event"))) {
        ++m_nIgnored;
        return false;
    }
    auto found = m_tiles.find(levels[1]);
    // The limit stops only new stations; known ones are still updated when the board is full.
    if (found == m_tiles.end() && m_tiles.size() >= kMaxStations) {
        ++m_nStationsRefused;
        ++m_nIgnored;
        return false;
    }
    const QJsonObject o = doc.object();
    SPlantTile scratch; // a refused first message makes no tile
    SPlantTile& tile = found != m_tiles.end() ? found->second : scratch;
    bool taken = false;
    if (kind == QLatin1String("status")) {
        taken = TakeStatus(tile, o);
        if (!taken)
            ++m_nIgnored;
    } else if (TakeStamped(tile, o, nowMs)) {
        taken = true;
        const bool part = kind == QLatin1String("part");
        Keep(tile, part ? 1 : 0, o, payload.size());
        if (part)
            CountPart(tile, o, nowMs);
    }
    // Reached by refused messages and by repeats. Neither renews nLastSeenMs, so they do not keep
    // a station from being forgotten.
    if (!taken)
        return false;
    tile.strStation = levels[1];
    tile.nLastSeenMs = nowMs;
    if (found == m_tiles.end())
        m_tiles.emplace(levels[1], std::move(scratch));
    return true;
}

void CPlantBoard::Age(std::int64_t nowMs) {
    const std::int64_t firstMinute = (nowMs - kHourMs) / kMinuteMs;
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        SPlantTile& tile = it->second;
        if (nowMs - tile.nLastSeenMs > m_nForgetMs) {
            // erase returns the next tile, hence the continue past the ++it below.
            it = m_tiles.erase(it);
            ++m_nForgotten;
            continue;
        }
        while (!tile.minutes.empty() && tile.minutes.front().nMinute <= firstMinute)
            tile.minutes.pop_front();
        ++it;
    }
}

// Orders ids as people read them, comparing runs of digits as numbers: "press2" comes before
// "press10".
bool SStationIdLess::operator()(const QString& a, const QString& b) const {
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare digit by digit. Nothing is converted, so long runs cannot overflow.
            while (i < a.size() && a[i] == u'0')
                ++i;
            while (j < b.size() && b[j] == u'0')
                ++j;
            qsizetype ei = i, ej = j;
            while (ei < a.size() && digit(a[ei]))
                ++ei;
            while (ej < b.size() && digit(b[ej]))
                ++ej;
            if (ei - i != ej - j)
                return ei - i < ej - j;
            const int runs = QStringView(a).mid(i, ei - i).compare(QStringView(b).mid(j, ej - j));
            if (runs != 0)
                return runs < 0;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One id is used up: the shorter comes first, "press" before "press2".
    if (i < a.size() || j < b.size())
        return j < b.size();
    // Ids that differ only in leading zeros, such as "press02" and "press2", get here. The plain
    // comparison keeps them apart, where a map would otherwise take them for one key.
    return a < b;
}

std::vector<const SPlantTile*> CPlantBoard::Sorted(std::size_t limit) const {
    std::vector<const SPlantTile*> out;
    out.reserve(m_tiles.size());
    for (const auto& [id, tile] : m_tiles)
        out.push_back(&tile);
    const auto order = [](const SPlantTile* a, const SPlantTile* b) {
        return a->ProblemRank() > b->ProblemRank();
    };
    // Stable, so tiles of equal rank keep the map's order. Sorting comes before the cut so that a
    // limit removes the least urgent ones. The pointers lead into m_tiles and must not be used
    // after Age has forgotten their station.
    std::stable_sort(out.begin(), out.end(), order);
    if (limit < out.size())
        out.resize(limit);
    return out;
}

std::size_t CPlantBoard::OnlineCount() const {
    std::size_t n = 0;
    for (const auto& [id, tile] : m_tiles)
        n += tile.bOnline ? 1 : 0;
    return n;
}

const SPlantTile* CPlantBoard::Tile(const QString& station) const {
    const auto it = m_tiles.find(station);
    return it == m_tiles.end() ? nullptr : &it->second;
}
