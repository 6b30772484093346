#pragma once
// The launcher's window: never shown, titled "Dorvik" and reachable under that title. It starts
// the station build that the settings name, restarts the station on a language switch, opens
// the about box on its system command and ends the launcher on the close message.
#include <QDialog>

#include <string>
#include <sys/types.h>

class CLanguageSwitcher;
class CWindowEndpoint;

inline constexpr const char* kLauncherTitle = "Dorvik";
// The system-menu command message and the about box's command id (its low four bits are free).
inline constexpr unsigned kWmSysCommand = 0x0112;
inline constexpr long kIdmAboutBox = 0x0010;

class CLauncherDlg : public QDialog {
    Q_OBJECT
public:
    // `appFolder` ends in "/"; the builds are started from it.
    explicit CLauncherDlg(std::string appFolder, QWidget* parent = nullptr);
    ~CLauncherDlg() override;

    // Listens under "Dorvik"; false (reason on stderr) when the endpoint cannot be made.
    bool Listen();
    // Starts the build that ExecLanguage names. A build that cannot be started is reported
    // on stderr; the launcher keeps waiting.
    void StartConfiguredBuild();
    // Looks whether the station started last has ended (every 100 ms once started). Outside a
    // language switch: after a close (status 0) the launcher waits on, hidden, until Exit or a
    // close message ends it; a refused second start (status 0 while another station runs)
    // ends it quietly; a failure (exit status 1, a signal) ends it with exit status 1 after one
    // message naming the cause from the station's log.
    void CheckStation();
    // Handles one message addressed to the window (GUI thread).
    void OnWindowMessage(unsigned message, long wParam, long lParam);
    // Stops listening and ends the event loop.
    void EndLauncher();

    // Says `text` where someone can answer it (not on a headless platform) and in the log.
    static void Tell(const QString& text);

    // The window stays hidden whatever asks to show it.
    void setVisible(bool visible) override;

private:
    std::string m_strAppFolder;
    pid_t m_nWatched = -1; // the station CheckStation looks at
    pid_t m_nReaped = -1;  // the station whose end was handled already
    CWindowEndpoint* m_pEndpoint = nullptr;
    CLanguageSwitcher* m_pSwitcher = nullptr;
};
