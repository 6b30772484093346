#pragma once
// Operator texts of camera health, translated (context "CameraHealth").
#include "SlotHealth.h"

#include <QString>
#include <cstdint>

// The mark's text for camera `name` ("CCD1"); empty for kLive.
QString SignalMarkText(const QString& name, ESlotHealth health);

// The mark over a view whose video the operator stopped: "CCD1 — VIDEO STOPPED".
QString StoppedMarkText(const QString& name);

// One camera's part of the status strip: "CCD1 live 29.9 fps", "CCD1 NO SIGNAL", "CCD1 video
// stopped" (the picture is frozen), "CCD1 no camera" or "CCD1 no service" (no capture service;
// short, as the strip has little room and the band over the view says it in full).
QString CameraStateText(const QString& name, ESlotHealth health, bool stopped,
                        double framesPerSecond);

// One camera's part of the status bar: "CCD1 29.9 fps, 33 ms", or "CCD1 no frames" while no
// frame has been seen (ageMs < 0).
QString CameraRateText(const QString& name, double framesPerSecond, std::int64_t ageMs);
