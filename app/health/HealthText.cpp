/*
 * Picks a translatable pattern for a camera's state and fills in its name and figures. Each
 * pattern is a whole phrase, so a translation can move the placeholders. The switches have no
 * default, which lets a compiler warn when a new health value is not handled.
 */
#include "HealthText.h"

#include <QCoreApplication>

QString SignalMarkText(const QString& name, ESlotHealth health) {
    switch (health) {
    case ESlotHealth::kLive:
        return QString();
    case ESlotHealth::kNoSignal:
        return QCoreApplication::translate("CameraHealth", "%1 — NO SIGNAL").arg(name);
    // Leaves the switch for the last return, which thus also serves a value outside the enum.
    case ESlotHealth::kServiceDown:
        break;
    case ESlotHealth::kNoCamera:
        return QCoreApplication::translate("CameraHealth", "%1 — no camera found").arg(name);
    case ESlotHealth::kFrameSectionHeld:
        return QCoreApplication::translate("CameraHealth",
                                           "%1 — frame section held by another user")
            .arg(name);
    case ESlotHealth::kStatusSectionHeld:
        return QCoreApplication::translate("CameraHealth",
                                           "%1 — status section held by another user")
            .arg(name);
    }
    return QCoreApplication::translate("CameraHealth", "%1 — capture service not running")
        .arg(name);
}

QString CameraRateText(const QString& name, double framesPerSecond, std::int64_t ageMs) {
    // Without a frame the rate means nothing and is left out.
    if (ageMs < 0)
        return QCoreApplication::translate("CameraHealth", "%1 no frames").arg(name);
    // Each arg() fills the lowest-numbered placeholder left, so the calls must stay in the order
    // name, rate, age: "CCD1", 29.94 and 33 give "CCD1 29.9 fps, 33 ms".
    return QCoreApplication::translate("CameraHealth", "%1 %2 fps, %3 ms")
        .arg(name)
        .arg(framesPerSecond, 0, 'f', 1)
        .arg(ageMs);
}

QString StoppedMarkText(const QString& name) {
    return QCoreApplication::translate("CameraHealth", "%1 — VIDEO STOPPED").arg(name);
}

QString CameraStateText(const QString& name, ESlotHealth health, bool stopped,
                        double framesPerSecond) {
    // Comes before the health: behind a frozen picture the service may still be live, and "live"
    // would mislead.
    if (stopped)
        return QCoreApplication::translate("CameraHealth", "%1 video stopped").arg(name);
    switch (health) {
    case ESlotHealth::kLive:
        return QCoreApplication::translate("CameraHealth", "%1 live %2 fps")
            .arg(name)
            .arg(framesPerSecond, 0, 'f', 1);
    case ESlotHealth::kNoSignal:
        return QCoreApplication::translate("CameraHealth", "%1 NO SIGNAL").arg(name);
    case ESlotHealth::kNoCamera:
        return QCoreApplication::translate("CameraHealth", "%1 no camera").arg(name);
    // Both kinds of held section share one short text here; SignalMarkText tells them apart.
    case ESlotHealth::kFrameSectionHeld:
    case ESlotHealth::kStatusSectionHeld:
        return QCoreApplication::translate("CameraHealth", "%1 section held by another user")
            .arg(name);
    case ESlotHealth::kServiceDown:
        break;
    }
    return QCoreApplication::translate("CameraHealth", "%1 no service").arg(name);
}
