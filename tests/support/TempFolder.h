/*
 * Gives a test a scratch directory whose lifetime is that of an object, plus whole-file read and
 * write helpers that take plain path strings, such as those the folder's operator/ builds.
 */
#pragma once
// A temporary folder for one test, removed with everything in it at the end.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <string>

class CTempFolder {
public:
    CTempFolder() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "torvane-test-XXXXXX").string();
        // mkdtemp replaces the X's inside tmpl itself, so tmpl holds the real name when the slash
        // is added.
        m_path = mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
    }
    ~CTempFolder() {
        // With ec, file-system errors are not thrown out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    // The folder, ending in "/".
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& relative) const { return m_path + relative; }

private:
    std::string m_path;
};

// A file that cannot be opened reads as an empty string, just like an empty one.
inline std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void WriteFileText(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}
