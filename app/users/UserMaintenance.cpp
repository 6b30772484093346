#include "UserDatabase.h"

#include "AppUtil.h"
#include "PasswordHash.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Maintenance of the table, for the command-line tool; the station only reads.

namespace {
QString ErrorText(const QSqlError& error) {
    return error.text().trimmed();
}
} // namespace

bool CUserDatabase::CreateIfMissing() {
    Close();
    const std::string path = DatabasePath();
    if (path.empty())
        return Fail(QStringLiteral("the application folder is unknown"));
    CAppUtil::CreateFolderPath(CAppUtil::GetAppFolder() + kFolderName);
    // Made here with mode 0600 so the operators' table is private from its first byte; an
    // empty file is a valid empty SQLite database.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        return Fail(
            QStringLiteral("cannot create %1: %2")
                .arg(QString::fromStdString(path), QString::fromLocal8Bit(strerror(errno))));
    }
    if (!Open(path))
        return false;
    QString reason;
    {
        QSqlQuery query(m_db);
        if (query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"User\" ("
                                      "U_Name TEXT NOT NULL, U_Code TEXT NOT NULL DEFAULT '')")))
            return true;
        reason = ErrorText(query.lastError());
    } // the query goes before the connection it uses
    Close();
    return Fail(QStringLiteral("cannot create the User table: %1").arg(reason));
}

bool CUserDatabase::UserExists(const QString& name, bool& exists) {
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT count(*) FROM \"User\" WHERE U_Name = ?"));
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        return Fail(
            QStringLiteral("cannot read the User table: %1").arg(ErrorText(query.lastError())));
    exists = query.value(0).toLongLong() > 0;
    return true;
}

namespace {
// The stored form of a password: empty stays empty ("no password"), the rest is hashed.
bool StoredCode(const QString& password, QString& code) {
    // Bound as '' (not NULL) for the NOT NULL column.
    code = password.isEmpty() ? QStringLiteral("") : HashPassword(password);
    return password.isEmpty() || !code.isEmpty();
}
} // namespace

bool CUserDatabase::AddUser(const QString& name, const QString& password) {
    if (!IsConnected())
        return Fail(QStringLiteral("not connected to the database"));
    if (name.isEmpty())
        return Fail(QStringLiteral("the user name is empty"));
    bool exists = false;
    if (!UserExists(name, exists))
        return false;
    if (exists)
        return Fail(QStringLiteral("user %1 already exists").arg(name));
    QString code;
    if (!StoredCode(password, code))
        return Fail(QStringLiteral("the password cannot be hashed"));
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO \"User\" (U_Name, U_Code) VALUES (?, ?)"));
    query.addBindValue(name);
    query.addBindValue(code);
    if (!query.exec())
        return Fail(
            QStringLiteral("cannot add user %1: %2").arg(name, ErrorText(query.lastError())));
    m_strLastError.clear();
    return true;
}

bool CUserDatabase::SetPassword(const QString& name, const QString& password) {
    if (!IsConnected())
        return Fail(QStringLiteral("not connected to the database"));
    QString code;
    if (!StoredCode(password, code))
        return Fail(QStringLiteral("the password cannot be hashed"));
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE \"User\" SET U_Code = ? WHERE U_Name = ?"));
    query.addBindValue(code);
    query.addBindValue(name);
    if (!query.exec())
        return Fail(QStringLiteral("cannot change the password of %1: %2")
                        .arg(name, ErrorText(query.lastError())));
    if (query.numRowsAffected() < 1)
        return Fail(QStringLiteral("no user %1").arg(name));
    m_strLastError.clear();
    return true;
}

bool CUserDatabase::RemoveUser(const QString& name) {
    if (!IsConnected())
        return Fail(QStringLiteral("not connected to the database"));
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM \"User\" WHERE U_Name = ?"));
    query.addBindValue(name);
    if (!query.exec())
        return Fail(
            QStringLiteral("cannot remove user %1: %2").arg(name, ErrorText(query.lastError())));
    if (query.numRowsAffected() < 1)
        return Fail(QStringLiteral("no user %1").arg(name));
    m_strLastError.clear();
    return true;
}

QStringList CUserDatabase::ListUsers() {
    QStringList names;
    if (!IsConnected()) {
        Fail(QStringLiteral("not connected to the database"));
        return names;
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT U_Name FROM \"User\" ORDER BY rowid"))) {
        Fail(QStringLiteral("cannot read the User table: %1").arg(ErrorText(query.lastError())));
        return names;
    }
    while (query.next())
        names << query.value(0).toString();
    m_strLastError.clear();
    return names;
}
