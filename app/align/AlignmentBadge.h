#pragma once
// The alignment figures in a corner of a camera view: "Δx +3.2 px  Δy −1.0 px  ∠ +0.8°",
// green within tolerance, red outside, "—" without an estimate. A child widget of the view,
// so it keeps its size at every zoom; it follows its parent's corner when the parent is
// resized and lets mouse events through to the view. GUI thread only.
#include "AlignTolerance.h"

#include <QLabel>

class CAlignmentBadge : public QLabel {
    Q_OBJECT
public:
    enum class EState { kNone, kWithin, kOutside };

    explicit CAlignmentBadge(QWidget* parent, Qt::Corner corner = Qt::BottomLeftCorner);

    void SetTolerance(const SAlignTolerance& tolerance);
    // The estimate in the axes the operator sees (see AsSeenFlipped); invalid shows "—".
    void ShowEstimate(const SAlignment& seen);
    void ShowNone();

    EState State() const { return m_eState; }
    // The figures as shown, e.g. "Δx +3.2 px  Δy −1.0 px  ∠ +0.8°" (a minus sign, not a hyphen).
    static QString FiguresText(const SAlignment& seen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    void PlaceInCorner();

    Qt::Corner m_eCorner;
    SAlignTolerance m_tolerance;
    SAlignment m_shown;
    EState m_eState = EState::kNone;
};
