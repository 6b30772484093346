#pragma once
// One line of the station window's lists, as a plant engineer reads it: the time, what happened
// and its details in words (an event), or the verdict and the failed items (a part).
#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

class CPlantLines {
    Q_DECLARE_TR_FUNCTIONS(CPlantLines)

public:
    static QString Event(const QJsonObject& event);
    static QString Part(const QJsonObject& part);

private:
    static QString KindText(const QString& kind);
    static QString StateText(const QString& state);
};
