// The language code of the build under test: English unless a test plays the Chinese build.
#include "Globals.h"

int g_nTestLanguageCode = 1;

int BuildLanguageCode() {
    return g_nTestLanguageCode;
}
