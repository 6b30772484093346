#pragma once
// The status-bar clock text, e.g. "Date/Time: 2024-03-07 09:05:01" ("日期/时间: …" in the
// Chinese build).
#include <QDateTime>
#include <QString>

QString FormatClockText(const QDateTime& time);

// The date and time of a clock text without its label ("2024-03-07 09:05:01"), for the status
// strip, where room is short.
QString ClockDigits(const QString& clockText);
