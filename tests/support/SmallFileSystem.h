#pragma once
// A small tmpfs mounted over a folder for one test (in the test's own mount namespace, as the
// test scripts give it), to make a full or read-only file system for real; unmounted at the
// end. Needs root: Mounted() is false otherwise (and the test should skip).
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class CSmallFileSystem {
public:
    CSmallFileSystem(const std::string& folder, std::size_t bytes) : m_strFolder(folder) {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        m_bMounted =
            geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~CSmallFileSystem() {
        if (m_bMounted)
            umount2(m_strFolder.c_str(), MNT_DETACH);
    }
    CSmallFileSystem(const CSmallFileSystem&) = delete;
    CSmallFileSystem& operator=(const CSmallFileSystem&) = delete;

    bool Mounted() const { return m_bMounted; }
    bool MakeReadOnly(bool readOnly = true) {
        return mount(nullptr, m_strFolder.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0),
                     "mode=0755") == 0;
    }
    // Takes all the room left with one file (removed with the mount).
    void Fill() const {
        const std::string path = m_strFolder + "/filler";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return;
        static const char block[4096] = {};
        while (std::fwrite(block, 1, sizeof(block), file) == sizeof(block)) {
        }
        std::fclose(file);
    }

private:
    std::string m_strFolder;
    bool m_bMounted = false;
};
