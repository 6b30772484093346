#pragma once
// The camera views' process-wide values. GUI thread only.

class CCDView1;
class CCDView2;
class CCDView3;
class CCDView4;

// Screen size measured when the main frame built its client area.
extern int g_nScreenWidth;
extern int g_nScreenHeight;

// Each camera view stores itself here in its initial update; null before and after.
extern CCDView1* g_pCCDView1;
extern CCDView2* g_pCCDView2;
extern CCDView3* g_pCCDView3;
extern CCDView4* g_pCCDView4;
