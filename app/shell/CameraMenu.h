#pragma once
// The camera views' pop-up menu. Each entry carries its command id as action data and sends it
// to the document; entries are enabled by the document's rules each time the menu opens.
#include <QString>

class QMenu;
class CTorvaneDoc;

void BuildCameraMenu(QMenu* menu, CTorvaneDoc* doc);
// The entry that switches to the other language build ("中文版本" in the English build,
// "English" in the Chinese one).
QString OtherLanguageEntry();
