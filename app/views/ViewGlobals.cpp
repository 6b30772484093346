/*
 * Defines the views' shared globals, zero or null at start.
 */
#include "ViewGlobals.h"

int g_nScreenWidth = 0;
int g_nScreenHeight = 0;
CCDView1* g_pCCDView1 = nullptr;
CCDView2* g_pCCDView2 = nullptr;
CCDView3* g_pCCDView3 = nullptr;
CCDView4* g_pCCDView4 = nullptr;
