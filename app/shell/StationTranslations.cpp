/*
 * Installs Chinese texts for the station and for Qt's own dialogs when the language code is 0, and
 * does nothing for other codes. The two catalogues load independently: a missing one is reported
 * and the program goes on.
 */
#include "StationTranslations.h"

#include "AppUtil.h"
#include "Diagnostics.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

namespace {
const char kQtBaseFile[] = "qtbase_zh_CN.qm";
}

QString FindQtBaseTranslation() {
    const std::string appFolder = CAppUtil::GetAppFolder();
    // The application folder is joined without a slash, so it has to end in one; Qt's folder gets
    // its slash below.
    const QString beside = QString::fromStdString(appFolder) + QLatin1String(kQtBaseFile);
    if (!appFolder.empty() && QFileInfo::exists(beside))
        return beside;
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString ownFolder = qtFolder + QLatin1String("/") + kQtBaseFile;
    return QFileInfo::exists(ownFolder) ? ownFolder : QString();
}

bool InstallStationTranslations(int languageCode, QObject* owner, const QString& stationQm) {
    if (languageCode != 0)
        return true;
    if (!owner)
        owner = QCoreApplication::instance();
    auto* station = new QTranslator(owner);
    const bool bStation = station->load(stationQm);
    if (bStation)
        QCoreApplication::installTranslator(station);
    else
        Report("the Chinese texts are missing; English is shown\n");
    auto* base = new QTranslator(owner);
    const QString basePath = FindQtBaseTranslation();
    if (!basePath.isEmpty() && base->load(basePath))
        QCoreApplication::installTranslator(base);
    else
        Report("Qt's Chinese texts (%s) are missing; dialog buttons show English\n", kQtBaseFile);
    // Only the station's catalogue decides the result; missing Qt texts are reported but do not
    // count as a failure.
    return bStation;
}
