/*
 * Holds the main frame pointer, null before construction and after destruction.
 */
#include "Globals.h"

CMainFrame* g_pMainFrame = nullptr;
