#pragma once
// Process-wide values of the station program. GUI thread only.
#include "ViewGlobals.h"

class CMainFrame;

// The main frame while it exists (a close signal at any moment of the start reaches it).
extern CMainFrame* g_pMainFrame;

// Language code this build records on Exit: 0 Chinese, 1 English.
int BuildLanguageCode();
