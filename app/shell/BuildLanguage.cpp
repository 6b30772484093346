// Compiled into each language build with its own TORVANE_LANGUAGE_CODE.
#include "Globals.h"

int BuildLanguageCode() {
    return TORVANE_LANGUAGE_CODE;
}
