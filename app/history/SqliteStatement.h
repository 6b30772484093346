#pragma once
// A prepared statement on the SQLite handle under a Qt SQL connection, finalized with the
// object. For the part log's paths that touch a row per part or per value (a batch written, a
// day of one item's values read), where Qt SQL's cost per row and column is most of the time.
// Belongs to the thread of the connection it was prepared on.
#include <QSqlDatabase>
#include <cstdint>
#include <sqlite3.h>
#include <string>

// The handle of an open QSQLITE connection; null for one that is closed or of another driver.
sqlite3* SqliteHandle(const QSqlDatabase& db);

class CSqliteStatement {
public:
    // An invalid statement (IsValid false) when `sql` does not prepare; Error says why.
    CSqliteStatement(sqlite3* db, const char* sql);
    ~CSqliteStatement();
    CSqliteStatement(const CSqliteStatement&) = delete;
    CSqliteStatement& operator=(const CSqliteStatement&) = delete;

    bool IsValid() const { return m_pStmt != nullptr; }
    // Parameters are numbered from 1; the values are copied.
    void BindInt64(int index, std::int64_t value);
    void BindDouble(int index, double value);
    void BindText(int index, const std::string& text);
    void BindNull(int index);
    // The next row (true) or the end or an error (false; Failed tells them apart).
    bool Next();
    // Runs a statement that returns no rows to its end and resets it for the next bindings.
    bool Run();
    void Reset();
    bool Failed() const {
        return m_nCode != SQLITE_OK && m_nCode != SQLITE_ROW && m_nCode != SQLITE_DONE;
    }
    std::string Error() const;

    bool IsNull(int column) const { return sqlite3_column_type(m_pStmt, column) == SQLITE_NULL; }
    std::int64_t Int64(int column) const { return sqlite3_column_int64(m_pStmt, column); }
    int Int(int column) const { return sqlite3_column_int(m_pStmt, column); }
    double Double(int column) const { return sqlite3_column_double(m_pStmt, column); }
    std::string Text(int column) const {
        const unsigned char* text = sqlite3_column_text(m_pStmt, column);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  static_cast<std::size_t>(sqlite3_column_bytes(m_pStmt, column)))
                    : std::string();
    }

private:
    sqlite3* m_pDb = nullptr;
    sqlite3_stmt* m_pStmt = nullptr;
    int m_nCode = SQLITE_OK;
};
