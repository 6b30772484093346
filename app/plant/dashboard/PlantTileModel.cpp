/*
 * Holds the station ids and fits the row count to each new list at the tail, whichever ids moved.
 * Growing from 3 to 5 inserts rows 3 and 4. dataChanged then covers every row, as tiles must
 * repaint even when their ids stay the same.
 */
#include "PlantTileModel.h"

void CPlantTileModel::SetStations(const QStringList& ids) {
    const int had = static_cast<int>(m_ids.size());
    const int now = static_cast<int>(ids.size());
    if (now > had) {
        beginInsertRows(QModelIndex(), had, now - 1);
        m_ids = ids;
        endInsertRows();
    } else if (now < had) {
        beginRemoveRows(QModelIndex(), now, had - 1);
        m_ids = ids;
        endRemoveRows();
    } else {
        m_ids = ids;
    }
    if (now > 0)
        emit dataChanged(index(0), index(now - 1), {Qt::DisplayRole});
}

int CPlantTileModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size());
}

QVariant CPlantTileModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_ids.size())
        return {};
    return m_ids[index.row()];
}
