/*
 * Asks the plant database for yields, item names, item statistics and stored parts, and copies the
 * rows into plain structs. The query functions send their SQL through one helper that turns a
 * failure into a null result plus an error text, and small readers convert the text cells. Item
 * statistics are rebuilt from hourly counts, sums and sums of squares, which add up across hours
 * and stations where means and sigmas would not.
 */
#include "PlantHistoryQueries.h"

#include <libpq-fe.h>

#include <QMap>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Runs `sql` with text parameters; null on error, with the server's words in `problem`.
Result Run(pg_conn* c, const char* sql, const std::vector<std::string>& params, QString& problem) {
    // These pointers lead into the strings of `params`, which must stay unchanged until the call
    // below returns.
    std::vector<const char*> values;
    for (const std::string& p : params)
        values.push_back(p.c_str());
    // No parameter types are given, so the server infers them; hence the casts such as $2::int in
    // the SQL. The final 0 asks for text results, which the readers below parse.
    Result r(PQexecParams(c, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                          nullptr, 0),
             &PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
        problem = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        // `r` frees the failed result on return. The deleter is named again because a function
        // pointer deleter has no usable default.
        return Result(nullptr, &PQclear);
    }
    return r;
}

QString Text(const Result& r, int row, int column) {
    return QString::fromUtf8(PQgetvalue(r.get(), row, column));
}
// A NULL cell arrives as an empty string and reads as 0 here, as in Number(); where 0 and NULL
// differ, ask IsNull() first.
qint64 Integer(const Result& r, int row, int column) {
    return std::atoll(PQgetvalue(r.get(), row, column));
}
double Number(const Result& r, int row, int column) {
    return std::atof(PQgetvalue(r.get(), row, column));
}
bool IsNull(const Result& r, int row, int column) {
    return PQgetisnull(r.get(), row, column);
}
} // namespace

bool Capability(std::int64_t n, double sum, double sumsq, bool hasLo, double lo, bool hasHi,
                double hi, SStationCapability& out) {
    out.nValues = n;
    if (n < 2)
        return false;
    out.dMean = sum / static_cast<double>(n);
    const double variance =
        (sumsq - sum * sum / static_cast<double>(n)) / static_cast<double>(n - 1);
    // Rounding can push the variance of nearly equal values just below 0, where sqrt would give
    // NaN; that counts as no spread, and the return below keeps sigma 0 out of the divisions.
    out.dSigma = variance > 0 ? std::sqrt(variance) : 0;
    if (out.dSigma <= 0)
        return false;
    out.bHasCp = hasLo && hasHi;
    if (out.bHasCp)
        out.dCp = (hi - lo) / (6 * out.dSigma);
    out.bHasCpk = hasLo || hasHi;
    // Starting at infinity lets a single limit decide alone; without limits the infinity is
    // replaced by 0 below.
    double cpk = INFINITY;
    if (hasHi)
        cpk = std::min(cpk, (hi - out.dMean) / (3 * out.dSigma));
    if (hasLo)
        cpk = std::min(cpk, (out.dMean - lo) / (3 * out.dSigma));
    out.dCpk = out.bHasCpk ? cpk : 0;
    return true;
}

bool QueryYields(pg_conn* c, QVector<SStationYield>& out, QString& problem) {
    // The running hour counts as one of the hours: at 14:20 the shift window starts at 07:00 and
    // takes in eight hourly steps. A station with rows this week but none in the shift gets 0
    // through coalesce; one without rows all week is absent.
    const Result r = Run(c, R"(
        SELECT s.name,
               coalesce(sum(r.n) FILTER (WHERE r.hour >= date_trunc('hour', now()) - interval '7 hours'), 0),
               coalesce(sum(r.n_ok) FILTER (WHERE r.hour >= date_trunc('hour', now()) - interval '7 hours'), 0),
               coalesce(sum(r.n) FILTER (WHERE r.hour >= date_trunc('hour', now()) - interval '23 hours'), 0),
               coalesce(sum(r.n_ok) FILTER (WHERE r.hour >= date_trunc('hour', now()) - interval '23 hours'), 0),
               sum(r.n), sum(r.n_ok)
        FROM rollup_hourly r JOIN stations s USING (station_id)
        WHERE r.item_no = 0 AND r.hour >= date_trunc('hour', now()) - interval '167 hours'
        GROUP BY s.name ORDER BY s.name)",
                         {}, problem);
    if (!r)
        return false;
    // Cleared after the query has succeeded, so on an error the caller's list stays as it was.
    out.clear();
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        SStationYield y;
        y.strStation = Text(r, i, 0);
        // Columns 1 to 6 are pairs of parts and OK parts: k = 1 reads columns 3 and 4.
        for (int k = 0; k < 3; ++k) {
            y.nParts[k] = Integer(r, i, 1 + 2 * k);
            y.nOk[k] = Integer(r, i, 2 + 2 * k);
        }
        out.push_back(y);
    }
    return true;
}

bool QueryItemChoices(pg_conn* c, QVector<SItemChoice>& out, QString& problem) {
    const Result r = Run(c,
                         "SELECT p.name, i.item_no, i.name FROM item_names i "
                         "JOIN products p USING (product_id) ORDER BY p.name, i.item_no",
                         {}, problem);
    if (!r)
        return false;
    out.clear();
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out.push_back({Text(r, i, 0), static_cast<int>(Integer(r, i, 1)), Text(r, i, 2)});
    return true;
}

bool QueryItemHistory(pg_conn* c, const SItemChoice& item, int days, SItemHistory& out,
                      QString& problem) {
    out = {};
    out.item = item;
    const std::vector<std::string> key = {item.strProduct.toStdString(),
                                          std::to_string(item.nItemNo), std::to_string(days)};
    // The comparison with $3 is there because both statements share `key`, and the server rejects
    // a statement that is sent more parameters than it uses.
    const Result limits =
        Run(c,
            "SELECT i.lo, i.hi FROM item_names i JOIN products p USING (product_id) "
            "WHERE p.name = $1 AND i.item_no = $2::int AND $3::int > 0",
            key, problem);
    if (!limits)
        return false;
    if (PQntuples(limits.get()) == 1) {
        // The flags are needed because 0 can be a real limit, while NULL means no limit on that
        // side. No matching row leaves both flags false.
        out.bHasLo = !IsNull(limits, 0, 0);
        out.bHasHi = !IsNull(limits, 0, 1);
        out.dLo = out.bHasLo ? Number(limits, 0, 0) : 0;
        out.dHi = out.bHasHi ? Number(limits, 0, 1) : 0;
    }
    const Result r = Run(c, R"(
        SELECT s.name, (extract(epoch FROM r.hour) * 1000)::bigint, r.n_values, r.sum, r.sumsq
        FROM rollup_hourly r JOIN stations s USING (station_id) JOIN products p USING (product_id)
        WHERE p.name = $1 AND r.item_no = $2::int
          AND r.hour >= date_trunc('hour', now()) - make_interval(days => $3::int)
        ORDER BY s.name, r.hour)",
                         key, problem);
    if (!r)
        return false;
    struct SSums {
        std::int64_t n = 0;
        double sum = 0, sumsq = 0;
        QVector<STrendPoint> trend;
    };
    QMap<QString, SSums> byStation;
    SSums all;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        SSums& s = byStation[Text(r, i, 0)];
        const std::int64_t n = Integer(r, i, 2);
        const double sum = Number(r, i, 3), sumsq = Number(r, i, 4);
        // Example: hours with n 2, sum 20 and n 8, sum 88 give 108 / 10 = 10.8, while averaging
        // the hourly means 10 and 11 would give 10.5.
        for (SSums* t : {&s, &all}) {
            t->n += n;
            t->sum += sum;
            t->sumsq += sumsq;
        }
        if (n > 0)
            s.trend.push_back({Integer(r, i, 1), sum / static_cast<double>(n)});
    }
    // The result of Capability() is not needed: a station with too few values still gets its
    // entry, with the Cp and Cpk flags false.
    const auto add = [&](const QString& name, const SSums& s) {
        SStationCapability cap;
        cap.strStation = name;
        Capability(s.n, s.sum, s.sumsq, out.bHasLo, out.dLo, out.bHasHi, out.dHi, cap);
        cap.trend = s.trend;
        out.stations.push_back(cap);
    };
    for (auto it = byStation.begin(); it != byStation.end(); ++it)
        add(it.key(), it.value());
    add(QString(), all);
    return true;
}

bool QueryStationParts(pg_conn* c, const QString& station, const QDateTime& before, int limit,
                       QVector<SStoredPart>& out, QString& problem) {
    // The inner select builds one text per part: item 3 with value 7.12346 and a non-zero verdict
    // becomes "3=7.1235!", a NULL value "-". The time bound is inclusive, which the caller must
    // allow for when paging.
    const Result r = Run(
        c, R"(
        SELECT (extract(epoch FROM p.part_time) * 1000)::bigint, p.run, p.seq, pr.name, p.operator, p.ok,
               (SELECT string_agg(v.item_no || '=' || coalesce(trim_scale(round(v.value::numeric, 4))::text, '-')
                                  || CASE WHEN v.verdict <> 0 THEN '!' ELSE '' END, ' ' ORDER BY v.item_no)
                FROM item_values v
                WHERE v.station_id = p.station_id AND v.run = p.run AND v.seq = p.seq
                  AND v.part_time = p.part_time)
        FROM parts p JOIN stations s USING (station_id) JOIN products pr USING (product_id)
        WHERE s.name = $1 AND p.part_time <= to_timestamp($2::bigint / 1000.0)
        ORDER BY p.part_time DESC LIMIT $3::int)",
        {station.toStdString(), std::to_string(before.toMSecsSinceEpoch()), std::to_string(limit)},
        problem);
    if (!r)
        return false;
    out.clear();
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        SStoredPart p;
        p.time = QDateTime::fromMSecsSinceEpoch(Integer(r, i, 0));
        p.nRun = Integer(r, i, 1);
        p.nSeq = Integer(r, i, 2);
        p.strProduct = Text(r, i, 3);
        p.strOperator = Text(r, i, 4);
        // In text format the server sends booleans as "t" and "f".
        p.bOk = Text(r, i, 5) == QLatin1String("t");
        p.strItems = Text(r, i, 6);
        out.push_back(p);
    }
    return true;
}
