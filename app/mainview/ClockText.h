#pragma once
// The status-bar clock text, e.g. "日期/时间: 2024-03-07 09:05:01".
#include <QDateTime>
#include <QString>

QString FormatClockText(const QDateTime& time);
