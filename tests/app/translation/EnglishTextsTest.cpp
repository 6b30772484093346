// The English build shows English: no string literal of the station's or the launcher's code
// (comments aside) holds a CJK character, apart from the words that stay as they are everywhere
// (the other build's name, stored names and values). A tr() text is a literal, so this covers
// every translation source.
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using SFileText = std::pair<std::string, std::string>; // file below the project, literal

// Shown alike in both builds or never shown: the entry that names the other build, and stored
// words (item names as the item files, Results.db and plant messages keep them; the layout as
// setup.ini stores it).
const std::set<SFileText> kKept = {
    {"app/shell/CameraMenu.cpp", "中文版本"},  {"app/config/SetupKeys.h", "左右"},
    {"app/views/DisplayMode.cpp", "左右"},     {"app/views/DisplayMode.cpp", "单左"},
    {"app/views/DisplayMode.cpp", "单右"},     {"app/views/DisplayMode.cpp", "上下"},
    {"app/views/DisplayMode.cpp", "结果显示"},
};
const char* const kStoredItemNames[] = {"头径尺寸", "电镀", "真圆度", "表面检查1", "表面检查2",
                                        "针孔同心", "断针", "塞孔",   "头高",      "头宽",
                                        "头下长",   "总长", "牙外径", "牙品质",    "尾部形状"};
const char* const kFilesWithStoredItemNames[] = {
    "app/config/InspectionItem.cpp", "app/messages/ShownNames.cpp", "app/plant/sim/PlantSim.cpp"};


bool HasCjk(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
            (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate())
            return true;
    }
    return false;
}

// The string literals of a C++ source as written between their quotes (escapes kept), with
// comments, character literals and raw strings' delimiters understood.
std::vector<std::string> StringLiterals(const std::string& code) {
    std::vector<std::string> found;
    std::size_t i = 0;
    const std::size_t n = code.size();
    while (i < n) {
        if (code.compare(i, 2, "//") == 0) {
            i = code.find('\n', i);
            i = i == std::string::npos ? n : i;
        } else if (code.compare(i, 2, "/*") == 0) {
            i = code.find("*/", i + 2);
            i = i == std::string::npos ? n : i + 2;
        } else if (code[i] == 'R' && i + 1 < n && code[i + 1] == '"' &&
                   (i == 0 ||
                    !(std::isalnum(static_cast<unsigned char>(code[i - 1])) ||
                      code[i - 1] == '_') ||
                    code[i - 1] == '8' || code[i - 1] == 'u' || code[i - 1] == 'U' ||
                    code[i - 1] == 'L')) {
            const std::size_t open = code.find('(', i + 2);
            if (open == std::string::npos)
                break;
            const std::string end = ")" + code.substr(i + 2, open - i - 2) + "\"";
            const std::size_t close = code.find(end, open + 1);
            const std::size_t stop = close == std::string::npos ? n : close;
            found.push_back(code.substr(open + 1, stop - open - 1));
            i = close == std::string::npos ? n : close + end.size();
        } else if (code[i] == '"' || code[i] == '\'') {
            const char quote = code[i];
            std::size_t j = i + 1;
            while (j < n && code[j] != quote && code[j] != '\n')
                j += code[j] == '\\' ? 2 : 1;
            if (quote == '"')
                found.push_back(code.substr(i + 1, std::min(j, n) - i - 1));
            i = j + 1;
        } else {
            ++i;
        }
    }
    return found;
}

std::set<SFileText> CjkLiterals() {
    std::set<SFileText> found;
    const QString root = QStringLiteral(TORVANE_SOURCE_DIR);
    for (const char* folder : {"app", "launcher"}) {
        QDirIterator it(root + "/" + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const std::string relative = path.mid(root.size() + 1).toStdString();
            for (const std::string& literal : StringLiterals(file.readAll().toStdString()))
                if (HasCjk(QString::fromStdString(literal)))
                    found.insert({relative, literal});
        }
    }
    return found;
}

TEST(EnglishTexts, LiteralsSkipCommentsAndReadRawStrings) {
    const std::string code = "// \"注释\"\n/* \"块\" */ auto a = tr(\"OK\"); char c = '\"';\n"
                             "auto b = R\"x(原文 \"quoted\")x\"; auto d = \"esc\\\"ape\";";
    EXPECT_EQ(StringLiterals(code),
              (std::vector<std::string>{"OK", "原文 \"quoted\"", "esc\\\"ape"}));
}

TEST(EnglishTexts, NoLiteralHoldsCjkOutsideTheKeptWords) {
    const std::set<SFileText> found = CjkLiterals();
    ASSERT_FALSE(found.empty()) << "no sources read below " << TORVANE_SOURCE_DIR;
    for (const SFileText& f : found) {
        bool stored = false;
        for (const char* file : kFilesWithStoredItemNames)
            for (const char* name : kStoredItemNames)
                stored = stored || (f.first == file && f.second == name);
        if (stored || kKept.count(f))
            continue;
        ADD_FAILURE() << f.first << ": \"" << f.second
                      << "\" would show in Chinese in the English build: make it English through "
                         "tr() and give its Chinese in resources/torvane_zh.ts";
    }
}

} // namespace
