#pragma once
// The grid's rows: the ids of the stations shown, in the board's order. A refresh changes only
// the rows that came or went at the end and repaints the rest in place, so the view lays out
// nothing again when a station arrives (its items all have the tile's size).
#include <QAbstractListModel>
#include <QStringList>

#include <vector>

class CPlantTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void SetStations(const QStringList& ids);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList m_ids;
};
