/*
 * Builds the operator's two-line message texts and turns system error numbers into short
 * translated phrases that can serve as the problem part.
 */
#include "OperatorMessage.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>

QString MessageWithDetail(const QString& text, const QString& subject, const QString& problem,
                          const QString& consequence) {
    // With subject "/dev/ttyS0" and problem "permission denied" this gives "/dev/ttyS0: permission
    // denied".
    QString detail = subject.isEmpty() ? problem : subject + QStringLiteral(": ") + problem;
    if (!consequence.isEmpty())
        detail += QStringLiteral(" — ") + consequence;
    return text + QLatin1Char('\n') + detail;
}

QString SystemErrorText(int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return QCoreApplication::translate("OperatorMessage", "not found");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("OperatorMessage", "permission denied");
    case EROFS:
        return QCoreApplication::translate("OperatorMessage", "read-only file system");
    case ENOSPC:
    case EDQUOT:
        return QCoreApplication::translate("OperatorMessage", "disk full");
    case EBUSY:
        return QCoreApplication::translate("OperatorMessage", "in use by another program");
    default:
        // strerror answers in the locale's own encoding, hence fromLocal8Bit; this text does not
        // pass through the program's translations.
        return QString::fromLocal8Bit(std::strerror(error));
    }
}
