/*
 * Builds the status-bar clock text from a translated pattern and cuts the label off again by the
 * position of its first colon.
 */
#include "ClockText.h"

#include <QCoreApplication>

namespace {
QString TwoDigits(int value) {
    return value < 10 ? QString("0%1").arg(value) : QString::number(value);
}
} // namespace

QString FormatClockText(const QDateTime& time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    return QCoreApplication::translate("ClockText", "Date/Time: %1-%2-%3 %4:%5:%6")
        .arg(date.year())
        .arg(TwoDigits(date.month()), TwoDigits(date.day()), TwoDigits(clock.hour()),
             TwoDigits(clock.minute()), TwoDigits(clock.second()));
}

QString ClockDigits(const QString& clockText) {
    const int colon = clockText.indexOf(QLatin1Char(':'));
    // The label ends at the first colon; the time's own colons come after the date's blank.
    const int blank = clockText.indexOf(QLatin1Char(' '));
    // A text without a label, "2024-03-07 09:05:01", has its blank at index 10 and its first colon
    // at 13, so it comes back whole.
    if (colon < 0 || (blank >= 0 && blank < colon))
        return clockText.trimmed();
    return clockText.mid(colon + 1).trimmed();
}
