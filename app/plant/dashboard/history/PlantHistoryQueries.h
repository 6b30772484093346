#pragma once
// The plant view's questions to the plant database, as plain functions over one libpq
// connection: yields and capability come from the hourly rollup (never from raw parts), the
// station detail from the parts themselves by the station's time index. Every value reaches
// the server as a parameter. Each returns false with `problem` on a database error.
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVector>

#include <cstdint>

struct pg_conn;

struct SStationYield {
    QString strStation;
    std::int64_t nParts[3] = {0, 0, 0}; // last shift (8 h), day, week
    std::int64_t nOk[3] = {0, 0, 0};
};

struct SItemChoice {
    QString strProduct;
    int nItemNo = 0;
    QString strName;
};

struct STrendPoint {
    qint64 nHourMs = 0;
    double dMean = 0;
};

struct SStationCapability {
    QString strStation; // empty: all stations together
    std::int64_t nValues = 0;
    double dMean = 0, dSigma = 0;
    bool bHasCp = false, bHasCpk = false;
    double dCp = 0, dCpk = 0;
    QVector<STrendPoint> trend; // hourly means
};

struct SItemHistory {
    SItemChoice item;
    bool bHasLo = false, bHasHi = false;
    double dLo = 0, dHi = 0;
    QVector<SStationCapability> stations; // the last one is all stations together
};

struct SStoredPart {
    QDateTime time;
    qint64 nRun = 0, nSeq = 0;
    QString strProduct, strOperator;
    bool bOk = false;
    QString strItems; // "1=5.02 2=…", NG items marked
};

bool QueryYields(pg_conn* c, QVector<SStationYield>& out, QString& problem);
bool QueryItemChoices(pg_conn* c, QVector<SItemChoice>& out, QString& problem);
// The last `days` of one item of one product, per station and together.
bool QueryItemHistory(pg_conn* c, const SItemChoice& item, int days, SItemHistory& out,
                      QString& problem);
// The station's latest `limit` parts stored at or before `before`.
bool QueryStationParts(pg_conn* c, const QString& station, const QDateTime& before, int limit,
                       QVector<SStoredPart>& out, QString& problem);

// Cp and Cpk of n values with these sums against the limits (a side without a limit gives no
// Cp; Cpk from the sides there are). False when there are too few values or no spread.
bool Capability(std::int64_t n, double sum, double sumsq, bool hasLo, double lo, bool hasHi,
                double hi, SStationCapability& out);

Q_DECLARE_METATYPE(SItemHistory)
