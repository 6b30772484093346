/*
 * Turns the stations' messages into one tile per station and ranks the tiles by urgency. Take
 * checks topic and payload, then lets a status overwrite the tile's state, while parts and events
 * must first pass TakeStamped and are then appended to bounded lists. Age has to be called
 * regularly, since Take only adds to the hour of verdicts. Yield, signal state and rank are worked
 * out from the tile on each call, so no stored copy can go stale.
 */
#include "PlantBoard.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

bool SPlantTile::HasNoSignal() const {
    if (!bOnline)
        return false;
    for (const QString& s : cameraStates)
        if (s != QLatin1String("live"))
            return true;
    return false;
}

double SPlantTile::HourYield() const {
    if (hour.empty())
        return -1;
    const auto good =
        std::count_if(hour.begin(), hour.end(), [](const auto& p) { return p.second; });
    return 100.0 * static_cast<double>(good) / static_cast<double>(hour.size());
}

int SPlantTile::ProblemRank() const {
    if (!bOnline)
        return 4;
    if (HasNoSignal())
        return 3;
    if (nLastPartMs > 0 && !bLastPartOk)
        return 2;
    // 18 good parts of 20 give 90 % and rank 1; 19 of 20 give exactly 95 % and rank 0. The -1 for
    // no parts must not count as a low yield.
    const double y = HourYield();
    if (y >= 0 && y < 95)
        return 1;
    return 0;
}

bool CPlantBoard::TakeStamped(SPlantTile& tile, const QJsonObject& o) {
    const auto run = static_cast<std::int64_t>(o.value("run").toDouble());
    const auto seq = static_cast<std::int64_t>(o.value("seq").toDouble());
    // Parts and events share one counter per station. After run 7, seq 12, a second seq 12 of run
    // 7 is dropped, while run 8, seq 1 passes because a newer run may count from the start again.
    // A message with neither number reads as 0 and 0 and is dropped.
    if (run < tile.nRun || (run == tile.nRun && seq <= tile.nMaxSeq))
        return false; // a repeat after a reconnect, or an older run
    tile.nRun = run;
    tile.nMaxSeq = seq;
    return true;
}

bool CPlantBoard::Take(const QString& topic, const QByteArray& payload, std::int64_t nowMs) {
    if (payload.isEmpty()) // a cleared retained status
        return false;
    const QStringList levels = topic.split('/');
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (levels.size() != 3 || levels[0] != QLatin1String("torvane") || levels[1].isEmpty() ||
        error.error != QJsonParseError::NoError || !doc.isObject() ||
        doc.object().value("v").toInt() != 1) {
        ++m_nIgnored;
        return false;
    }
    const QJsonObject o = doc.object();
    const QString& kind = levels[2];
    if (kind != QLatin1String("status") && kind != QLatin1String("part") &&
        kind != QLatin1String("event")) {
        ++m_nIgnored;
        return false;
    }
    SPlantTile& tile = m_tiles[levels[1]];
    tile.strStation = levels[1];
    if (kind == QLatin1String("status")) {
        tile.bStatusSeen = true;
        tile.bOnline = o.value("online").toBool();
        // Going offline keeps the product, operator and cameras of the last online status.
        if (!tile.bOnline)
            return true;
        tile.strProduct = o.value("product").toString();
        tile.strOperator = o.value("operator").toString();
        tile.strVersion = o.value("version").toString();
        tile.bInspecting = o.value("inspecting").toBool();
        tile.cameraNames.clear();
        tile.cameraStates.clear();
        for (const QJsonValue& c : o.value("cameras").toArray()) {
            tile.cameraNames << c.toObject().value("name").toString();
            tile.cameraStates << c.toObject().value("state").toString();
        }
        return true;
    }
    if (!TakeStamped(tile, o))
        return false;
    std::deque<QJsonObject>& list = kind == QLatin1String("part") ? tile.parts : tile.events;
    list.push_back(o);
    if (list.size() > kKeep)
        list.pop_front();
    if (kind == QLatin1String("part")) {
        ++m_nParts;
        tile.nLastPartMs = nowMs;
        tile.bLastPartOk = o.value("ok").toBool();
        tile.hour.emplace_back(nowMs, tile.bLastPartOk);
        if (!tile.bStatusSeen)
            tile.bOnline = true; // parts flow before the retained status arrived
    }
    return true;
}

void CPlantBoard::Age(std::int64_t nowMs) {
    // Verdicts are stored in arrival order, so the loop can stop at the first recent one. A part
    // exactly one hour old stays.
    for (auto& [id, tile] : m_tiles)
        while (!tile.hour.empty() && tile.hour.front().first < nowMs - kHourMs)
            tile.hour.pop_front();
}

std::vector<const SPlantTile*> CPlantBoard::Sorted() const {
    std::vector<const SPlantTile*> out;
    out.reserve(m_tiles.size());
    for (const auto& [id, tile] : m_tiles)
        out.push_back(&tile);
    // The map yields stations by id, and the stable sort keeps that order within a rank. The
    // pointers lead to map nodes, which stay in place when stations are added.
    std::stable_sort(out.begin(), out.end(), [](const SPlantTile* a, const SPlantTile* b) {
        return a->ProblemRank() > b->ProblemRank();
    });
    return out;
}

const SPlantTile* CPlantBoard::Tile(const QString& station) const {
    const auto it = m_tiles.find(station);
    return it == m_tiles.end() ? nullptr : &it->second;
}
