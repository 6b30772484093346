#pragma once
// Tables of the accuracy tests: printed in the test's output and kept as Markdown in the build
// folder (inspection-accuracy/NAME.md), so the README's tables can be refreshed from a run
// (scripts/accuracy-tables).
#include <string>
#include <vector>

class CAccuracyTable {
public:
    CAccuracyTable(std::string title, std::vector<std::string> columns);
    void AddRow(std::vector<std::string> cells);
    // Fixed-width text on stdout, the title above.
    void Print() const;
    // A heading line and the table in Markdown.
    std::string Markdown() const;

private:
    std::string m_strTitle;
    std::vector<std::string> m_columns;
    std::vector<std::vector<std::string>> m_rows;
};

// A number with `decimals` decimals, "-" for NaN.
std::string Fixed(double value, int decimals);

// Writes the tables, one after another, as the Markdown file `name`.md of the accuracy folder
// (replacing it whole); returns false when it cannot be written.
bool WriteAccuracyFile(const std::string& name, const std::vector<CAccuracyTable>& tables);
