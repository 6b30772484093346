// The language code of the build under test.
#include "Globals.h"

int BuildLanguageCode() {
    return 1;
}
