#pragma once
// The station program's life: single instance, capture service restart, document and main
// frame at start; frame then document at the end. GUI thread only.
#include <memory>

class CMainFrame;
class CTorvaneDoc;

class CTorvaneApp {
public:
    CTorvaneApp();
    ~CTorvaneApp();

    // False when the process should end at once (another copy runs, or start-up failed).
    bool InitInstance();
    // Destroys the frame (views save their settings) and then the document.
    void ExitInstance();

    CMainFrame* MainFrame() const { return m_pFrame.get(); }
    CTorvaneDoc* Document() const { return m_pDoc.get(); }

private:
    std::unique_ptr<CTorvaneDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
};

inline constexpr const char* kCaptureServiceName = "Lensway.exe";
inline constexpr const char* kMainWindowTitle = "zizudoreV2.00";
