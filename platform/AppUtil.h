#pragma once
// Application folder and small file-system services. No state apart from the test override.
// Paths use "/"; every folder string returned ends in "/".
#include <string>

class CAppUtil {
public:
    // Folder of the running executable (from /proc/self/exe), ending in "/".
    static std::string GetAppFolder();
    // Makes GetAppFolder answer the given folder instead (tests build temporary application
    // folders). An empty string restores the real folder.
    static void OverrideAppFolder(const std::string& folder);

    // Creates every missing level of the path; failures are ignored.
    static void CreateFolderPath(const std::string& path);
    // True if the folder holds an entry named exactly (case-sensitively) like `name`.
    // The empty folder means the root folder "/".
    static bool FolderContains(const std::string& folder, const std::string& name);
    // Looks for the file in its own folder part, then the application folder, then the
    // system-wide data folders; returns the path where found or the argument unchanged.
    static std::string LocateFile(const std::string& path);

    // True if another process holds the station's single-instance lock. Otherwise takes the
    // lock and keeps it for the life of the process (the kernel drops it when we die).
    // A lock that cannot be made at all (no private runtime folder) is reported on standard
    // error and does not stop the station.
    static bool IsAlreadyRunning();
};

// The system-wide folders LocateFile searches after the application folder.
inline constexpr const char* kSystemDataFolders[] = {"/usr/local/share/Torvane/",
                                                     "/usr/share/Torvane/"};
