/*
 * Puts a station's JSON events and parts into single display lines in the user's language. Event
 * joins the translated kind with whichever details are present; Part gives the verdict and then
 * only the items that did not pass. Missing fields read as empty, false or zero, so an incomplete
 * message still gives a line. Nothing is kept between calls.
 */
#include "PlantLines.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QStringList>

namespace {

QString Time(const QJsonObject& o, const char* key) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(o.value(key).toDouble()))
        .toString("HH:mm:ss.zzz");
}

} // namespace

QString CPlantLines::KindText(const QString& kind) {
    // QT_TR_NOOP only marks the texts for the translation tools; the lookup happens in tr() on
    // each call. The table can therefore be static and still follow a translator installed later.
    static const struct {
        const char* kind;
        const char* text;
    } kKinds[] = {
        {"target_lock", QT_TR_NOOP("Targets locked")},
        {"target_clear", QT_TR_NOOP("Targets cleared")},
        {"login", QT_TR_NOOP("Login")},
        {"logout", QT_TR_NOOP("Logout")},
        {"camera_lost", QT_TR_NOOP("Camera lost")},
        {"camera_back", QT_TR_NOOP("Camera live")},
        {"capture_service_restarted", QT_TR_NOOP("Capture service restarted")},
        {"teach_saved", QT_TR_NOOP("Teach saved")},
        {"statistics_reset", QT_TR_NOOP("Statistics reset")},
    };
    for (const auto& k : kKinds)
        if (kind == QLatin1String(k.kind))
            return tr(k.text);
    return kind; // a kind of a newer station, shown as it came
}

QString CPlantLines::StateText(const QString& state) {
    if (state == "no_signal")
        return tr("NO SIGNAL");
    if (state == "service_down")
        return tr("capture service down");
    return state;
}

QString CPlantLines::Event(const QJsonObject& event) {
    const QJsonObject details = event.value("details").toObject();
    QStringList parts{KindText(event.value("kind").toString())};
    if (details.contains("camera"))
        parts << details.value("camera").toString() + ' ' +
                     StateText(details.value("state").toString());
    if (details.contains("operator") && !details.value("operator").toString().isEmpty())
        parts << tr("operator %1").arg(details.value("operator").toString());
    if (details.contains("what"))
        parts << details.value("what").toString();
    for (const QJsonValue& c : details.value("changes").toArray()) {
        const QJsonObject change = c.toObject();
        // The five values go into one arg() call, which fills all places in a single pass. With
        // chained calls, a setting whose value contains "%4" would itself be replaced.
        parts << QStringLiteral("%1 [%2] %3: %4 → %5")
                     .arg(change.value("file").toString(), change.value("section").toString(),
                          change.value("key").toString(), change.value("old").toString(),
                          change.value("new").toString());
    }
    return Time(event, "time_ms") + "  " + parts.join(QStringLiteral(" · "));
}

QString CPlantLines::Part(const QJsonObject& part) {
    QString verdict = part.value("ok").toBool() ? tr("OK") : tr("NG");
    // The time-out is tested first and hides the missing part: with timed_out true and present
    // false the line says "NG (time-out)", not "(no part)".
    if (part.value("timed_out").toBool())
        verdict += ' ' + tr("(time-out)");
    else if (!part.value("present").toBool())
        verdict += ' ' + tr("(no part)");
    QStringList failed;
    for (const QJsonValue& i : part.value("items").toArray()) {
        const QJsonObject item = i.toObject();
        if (item.value("verdict").toString() == "pass")
            continue;
        // A failed item without a numeric value shows "error" in its place. Numbers get six
        // significant digits, so 12.345678 becomes 12.3457.
        const QJsonValue value = item.value("value");
        failed << item.value("name").toString() + ' ' +
                      (value.isDouble() ? QString::number(value.toDouble(), 'g', 6) : tr("error"));
    }
    QString line = Time(part, "part_time_ms") + "  " + verdict;
    if (!failed.isEmpty())
        line += "  " + failed.join(QStringLiteral(", "));
    return line;
}
