/*
 * Collects result rows under a fixed set of columns and renders them twice, as aligned terminal
 * text and as Markdown. Cells arrive as finished strings, numbers usually through the formatter
 * here, so neither renderer knows about units or precision. The file writer joins the Markdown of
 * several tables and swaps the result in as a whole.
 */
#include "AccuracyReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

CAccuracyTable::CAccuracyTable(std::string title, std::vector<std::string> columns)
    : m_strTitle(std::move(title)), m_columns(std::move(columns)) {}

void CAccuracyTable::AddRow(std::vector<std::string> cells) {
    // Short rows gain empty cells and surplus cells are dropped, so Print can index each row by
    // column without a bounds check.
    cells.resize(m_columns.size());
    m_rows.push_back(std::move(cells));
}

namespace {

// Columns on a terminal: UTF-8 continuation bytes take no column, CJK characters take two.
std::size_t Columns(const std::string& text) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) {
            // The lead byte decides: "é" (C3 A9) counts 1, "断" (E6 96 AD) counts 2, so "断针" is 4
            // columns in 6 bytes.
            columns += c >= 0xE0 ? 2 : 1;
        }
    }
    return columns;
}

} // namespace

void CAccuracyTable::Print() const {
    std::vector<std::size_t> widths(m_columns.size());
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        widths[c] = Columns(m_columns[c]);
        for (const auto& row : m_rows) {
            widths[c] = std::max(widths[c], Columns(row[c]));
        }
    }
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // The widths cover the header and every row, so this unsigned subtraction cannot wrap.
            const std::string pad(widths[c] - Columns(cells[c]), ' ');
            text += c == 0 ? cells[c] + pad : "  " + pad + cells[c];
        }
        std::printf("%s\n", text.c_str());
    };
    std::printf("\n%s\n", m_strTitle.c_str());
    line(m_columns);
    for (const auto& row : m_rows) {
        line(row);
    }
    std::fflush(stdout);
}

std::string CAccuracyTable::Markdown() const {
    const auto line = [](const std::vector<std::string>& cells) {
        std::string text = "|";
        for (const std::string& cell : cells) {
            text += " " + cell + " |";
        }
        return text + "\n";
    };
    std::string text = "**" + m_strTitle + "**\n\n" + line(m_columns) + "|";
    // "---:" right-aligns all columns but the first, as Print does.
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        text += c == 0 ? "---|" : "---:|";
    }
    text += "\n";
    for (const auto& row : m_rows) {
        text += line(row);
    }
    return text + "\n";
}

std::string Fixed(double value, int decimals) {
    if (std::isnan(value)) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

bool WriteAccuracyFile(const std::string& name, const std::vector<CAccuracyTable>& tables) {
    namespace fs = std::filesystem;
    const fs::path folder(TORVANE_ACCURACY_DIR);
    std::error_code error;
    // A failure here is not checked; the stream then fails to open and the flush below reports it.
    fs::create_directories(folder, error);
    const fs::path path = folder / (name + ".md"), part = folder / (name + ".md.part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        for (const CAccuracyTable& table : tables) {
            out << table.Markdown();
        }
        if (!out.flush()) {
            return false;
        }
    }
    // The inner scope has closed the stream by now; rename also resets the error left by
    // create_directories.
    fs::rename(part, path, error);
    return !error;
}
