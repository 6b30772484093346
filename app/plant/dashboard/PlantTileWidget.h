#pragma once
// One station's tile: name and online state, product, operator, yield of the last hour, the
// last verdict, camera health (NO SIGNAL in red) and the time since the last part. A click
// asks for the station's details.
#include <QFrame>

class QLabel;
struct SPlantTile;

class CPlantTileWidget : public QFrame {
    Q_OBJECT
public:
    explicit CPlantTileWidget(QWidget* parent = nullptr);
    void Show(const SPlantTile& tile, std::int64_t nowMs);
    const QString& Station() const { return m_strStation; }
    // The texts shown, line by line (tests read them).
    QString Text() const;

signals:
    void Clicked(const QString& station);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_strStation;
    QLabel* m_pTitle;
    QLabel* m_pBody;
    QLabel* m_pCameras;
};
