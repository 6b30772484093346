/*
 * Runs prepared SQLite statements directly on the connection that Qt SQL has already opened.
 * SqliteHandle extracts the raw handle, the constructor compiles the SQL on it, and callers then
 * bind values and step with Next for rows or Run for writes. The outcome of the last prepare or
 * step stays in m_nCode, which Failed reads.
 */
#include "SqliteStatement.h"

#include <QSqlDriver>
#include <QVariant>
#include <cstring>

sqlite3* SqliteHandle(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The type name is checked because the cast below is only valid when the variant holds a
    // sqlite3*; its data is the stored pointer, hence the extra dereference.
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

CSqliteStatement::CSqliteStatement(sqlite3* db, const char* sql) : m_pDb(db) {
    m_nCode = db ? sqlite3_prepare_v2(db, sql, -1, &m_pStmt, nullptr) : SQLITE_MISUSE;
    if (m_nCode != SQLITE_OK) {
        sqlite3_finalize(m_pStmt);
        m_pStmt = nullptr;
    }
}

CSqliteStatement::~CSqliteStatement() {
    sqlite3_finalize(m_pStmt);
}

void CSqliteStatement::BindInt64(int index, std::int64_t value) {
    sqlite3_bind_int64(m_pStmt, index, value);
}

void CSqliteStatement::BindDouble(int index, double value) {
    sqlite3_bind_double(m_pStmt, index, value);
}

void CSqliteStatement::BindText(int index, const std::string& text) {
    sqlite3_bind_text(m_pStmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void CSqliteStatement::BindNull(int index) {
    sqlite3_bind_null(m_pStmt, index);
}

bool CSqliteStatement::Next() {
    if (!m_pStmt)
        return false;
    m_nCode = sqlite3_step(m_pStmt);
    return m_nCode == SQLITE_ROW;
}

bool CSqliteStatement::Run() {
    if (!m_pStmt)
        return false;
    m_nCode = sqlite3_step(m_pStmt);
    const bool done = m_nCode == SQLITE_DONE;
    // Reset makes the statement ready to run again but keeps its bindings. Its return value is not
    // stored, so Failed still reflects the step.
    sqlite3_reset(m_pStmt);
    return done;
}

void CSqliteStatement::Reset() {
    if (m_pStmt)
        sqlite3_reset(m_pStmt);
}

std::string CSqliteStatement::Error() const {
    if (!m_pDb)
        return "the part log is not open";
    return sqlite3_errmsg(m_pDb);
}
