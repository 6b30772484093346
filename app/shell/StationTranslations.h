#pragma once
// The Chinese build's texts: the station's own translation (built into Torvane_C.exe) and Qt's
// base translation, so dialog buttons and file dialogs speak Chinese too. GUI thread, once,
// before the first window.
#include <QString>

class QObject;

// Installs both translations into the application for language code 0; nothing for any other
// code. The translators are children of `owner` (the application when null) and leave the
// application with it. Says on stderr what could not be loaded (English is then shown for it)
// and returns false when the station's own texts are missing.
bool InstallStationTranslations(int languageCode, QObject* owner = nullptr,
                                const QString& stationQm = QStringLiteral(":/i18n/torvane_zh.qm"));

// Where Qt's base translation is looked for: beside the program first (an installed
// application folder), then Qt's own translations folder.
QString FindQtBaseTranslation();
