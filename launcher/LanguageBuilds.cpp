/*
 * Maps language codes to executable names, leniently at start and strictly on a switch.
 */
#include "LanguageBuilds.h"

#include "SetupFile.h"

std::string StartBuildName(long languageCode) {
    return languageCode == 0 ? kChineseBuild : kEnglishBuild;
}

std::string SwitchBuildName(long languageCode) {
    if (languageCode == 0)
        return kChineseBuild;
    if (languageCode == 1)
        return kEnglishBuild;
    // Code 2 ends here, whereas StartBuildName(2) gives the English build.
    return std::string();
}

int ReadStartLanguage() {
    return ReadSettingInteger(setup::kExecLanguage);
}
