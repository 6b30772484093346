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

    enum class StartResult { Started, AlreadyRunning, Failed };
    // Anything but Started means the process should end at once; Failed has already ended
    // the capture service it started.
    StartResult InitInstance();
    // Destroys the frame (views save their settings) and then the document.
    void ExitInstance();

    CMainFrame* MainFrame() const { return m_pFrame.get(); }
    CTorvaneDoc* Document() const { return m_pDoc.get(); }

private:
    std::unique_ptr<CTorvaneDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
};

inline constexpr const char* kMainWindowTitle = "zizudoreV2.00";
