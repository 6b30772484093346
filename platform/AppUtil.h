#pragma once
// Application folder and small file-system services. No state apart from the test override.
// Paths use "/"; every folder string returned ends in "/".
#include <string>

class CAppUtil {
public:
    // Folder of the running executable (from /proc/self/exe), ending in "/". Empty when it
    // cannot be known (no /proc): the reason goes to standard error, and callers must not
    // fall back to the current folder.
    static std::string GetAppFolder();
    // Makes GetAppFolder answer the given folder instead (tests build temporary application
    // folders). An empty string restores the real folder.
    static void OverrideAppFolder(const std::string& folder);

    // Creates every missing level of the path; failures are ignored. A relative path is
    // refused (reported on standard error): it would mean the current folder.
    static void CreateFolderPath(const std::string& path);
    // True if the folder holds an entry named exactly (case-sensitively) like `name`.
    // The empty folder means the root folder "/".
    static bool FolderContains(const std::string& folder, const std::string& name);
    // Looks for the file in its own folder part (none: the root folder; a relative one: below
    // the application folder), then the application folder, then the system-wide data
    // folders. Always answers a full path: where the file was found, else the argument itself
    // when absolute, else the application folder followed by the argument. Empty when the
    // application folder is unknown and nothing was found, or the argument names no file.
    static std::string LocateFile(const std::string& path);

    enum class SingleInstance {
        Alone,          // we hold the lock now, for the life of the process
        AlreadyRunning, // another process holds it
        Unchecked       // no lock can be made (no private runtime folder); reason on stderr
    };
    // Takes the station's single-instance lock and keeps it for the life of the process (the
    // kernel drops it when we die). Asking again after Alone answers Alone.
    static SingleInstance CheckSingleInstance();
    // True unless CheckSingleInstance answers Alone: a lock that cannot be made is reported
    // on standard error and stops the station too, rather than letting two run unchecked.
    static bool IsAlreadyRunning();
};

// The system-wide folders LocateFile searches after the application folder.
inline constexpr const char* kSystemDataFolders[] = {"/usr/local/share/Torvane/",
                                                     "/usr/share/Torvane/"};
