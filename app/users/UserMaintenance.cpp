/*
 * Builds the operators' table when it is not there yet, then adds, changes, removes and lists its
 * rows. CreateIfMissing leads from the folder to the file, the open connection, the table and
 * finally the unique index. The calls on single users refuse to work until a connection is open.
 * They share m_db and the stored error: a failure returns through Fail or FailQuery, and a success
 * ends in ClearError, so callers can read LastError right after a call.
 */
#include "UserDatabase.h"

#include "AppUtil.h"
#include "PasswordHash.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Maintenance of the table, for the command-line tool; the station only reads.

namespace {
// SQLite's primary result code for a violated constraint. Extended codes carry it in their low
// byte: 2067 (unique constraint) is 8 * 256 + 19, so masking with 0xFF gives 19 again.
constexpr int kSqliteConstraint = 19;
} // namespace

bool CUserDatabase::CloseKeepingTheError() {
    // Both values are copied before Close, so the caller still reads why the step failed, whatever
    // closing does to them. The constant false lets a caller close and report failure in one
    // return statement.
    const bool inUse = m_bInUse;
    const QString reason = m_strLastError;
    Close();
    m_strLastError = reason;
    m_bInUse = inUse;
    return false;
}

bool CUserDatabase::CreateIfMissing() {
    Close();
    // Notices then speak of this run only, even when the object is used twice.
    m_notices.clear();
    const std::string path = DatabasePath();
    if (path.empty())
        return Fail(QStringLiteral("the application folder is unknown"));
    // The result is not looked at here: if the folder is still missing, the open below fails and
    // its errno gives the reason.
    CAppUtil::CreateFolderPath(CAppUtil::GetAppFolder() + kFolderName);
    // Made here with mode 0600 so the operators' table is private from its first byte; an
    // empty file is a valid empty SQLite database.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes success mean that this call created the file. The descriptor is not needed
    // further, since the database is opened by its path.
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        return Fail(
            QStringLiteral("cannot create %1: %2")
                .arg(QString::fromStdString(path), QString::fromLocal8Bit(strerror(errno))));
    } else {
        TightenFileMode(path);
    }
    if (!Open(path))
        return false;
    // Both outlive the inner block, because the query is already destroyed when the failure is
    // handled and the connection closed.
    bool done = false;
    QSqlError error;
    {
        QSqlQuery query(m_db);
        done = query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"User\" ("
                                         "U_Name TEXT NOT NULL, U_Code TEXT NOT NULL DEFAULT '')"));
        error = query.lastError();
    } // the query goes before the connection it uses
    if (!done) {
        FailQuery(QStringLiteral("cannot create the User table"), error);
        return CloseKeepingTheError();
    }
    // Its query is a local of that function and so is gone before the connection is closed here.
    if (!MakeNamesUnique())
        return CloseKeepingTheError();
    ClearError();
    return true;
}

namespace {
// The index doubles as a marker: once sqlite_master lists this name, later runs skip the search
// for duplicates.
constexpr const char* kNameIndex = "User_U_Name";
}

// A table made before names were unique may hold a name more than once: the newest row (the
// last one added) stays, the older ones go, then the unique index keeps it so.
bool CUserDatabase::MakeNamesUnique() {
    QSqlQuery query(m_db);
    const bool prepared = query.prepare(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    query.addBindValue(QString::fromLatin1(kNameIndex));
    if (!prepared || !query.exec())
        return FailQuery(QStringLiteral("cannot read the database schema"), query.lastError());
    // This look happens outside the transaction. A second tool that also found no index waits at
    // BEGIN IMMEDIATE, then meets no duplicates and an index that IF NOT EXISTS passes over.
    if (query.next())
        return true;
    // One write transaction from its start, so two tools at once take turns.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return FailQuery(QStringLiteral("cannot change the User table"), query.lastError());
    // Gathered apart from m_notices, so a rollback leaves no message about rows that were in fact
    // kept.
    QStringList duplicates;
    // NULL names are left out here and in the DELETE; a unique index in SQLite accepts several of
    // them.
    bool ok = query.exec(QStringLiteral("SELECT U_Name, count(*) FROM \"User\" "
                                        "WHERE U_Name IS NOT NULL "
                                        "GROUP BY U_Name HAVING count(*) > 1"));
    while (ok && query.next())
        duplicates << QStringLiteral("user %1 was stored %2 times: kept the newest entry")
                          .arg(PrintableName(query.value(0).toString()))
                          .arg(query.value(1).toLongLong());
    // For a name in rows 3, 7 and 9 the inner SELECT yields 9, so rows 3 and 7 go and the notice
    // above says it was stored 3 times. A name held once is its own maximum and stays.
    ok = ok && query.exec(QStringLiteral("DELETE FROM \"User\" WHERE U_Name IS NOT NULL AND "
                                         "rowid NOT IN (SELECT max(rowid) FROM \"User\" "
                                         "WHERE U_Name IS NOT NULL GROUP BY U_Name)"));
    // Has to follow the DELETE: SQLite refuses a unique index over a column that still holds
    // duplicates.
    ok = ok && query.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON \"User\" "
                                         "(U_Name)")
                              .arg(QString::fromLatin1(kNameIndex)));
    ok = ok && query.exec(QStringLiteral("COMMIT"));
    // After the first failure each && skips the remaining statements, so the query still holds the
    // error of the one that failed.
    if (!ok) {
        // Copied first, because running ROLLBACK on the same query replaces its last error.
        const QSqlError error = query.lastError();
        query.exec(QStringLiteral("ROLLBACK"));
        return FailQuery(QStringLiteral("cannot make user names unique"), error);
    }
    m_notices << duplicates;
    return true;
}

// The operators' hashes are nobody else's business: a file of ours open to others is made
// private, one of another owner is only named.
void CUserDatabase::TightenFileMode(const std::string& path) {
    struct stat info {};
    // 077 covers the group and other bits. A file without them, such as 0600, needs neither change
    // nor notice.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 077) == 0)
        return;
    // Masks off the file type bits and pads to four digits: 0644 gives "644", shown as "0644".
    auto octal = [](mode_t mode) {
        return QString::number(mode & 0777, 8).rightJustified(4, QLatin1Char('0'));
    };
    const QString mode = octal(info.st_mode);
    if (info.st_uid != ::geteuid()) {
        m_notices << QStringLiteral("%1 has mode %2 and belongs to another user: left as it is")
                         .arg(QString::fromStdString(path), mode);
        return;
    }
    // Keeps the owner's bits and adds none: 0664 becomes 0600, 0444 becomes 0400.
    if (::chmod(path.c_str(), info.st_mode & 0700) == 0)
        m_notices << QStringLiteral("%1 had mode %2: now %3")
                         .arg(QString::fromStdString(path), mode, octal(info.st_mode & 0700));
}

// The return value tells whether the table could be read, and `exists` carries the answer. On
// failure `exists` is left untouched and the error is already set.
bool CUserDatabase::UserExists(const QString& name, bool& exists) {
    QSqlQuery query(m_db);
    const bool prepared =
        query.prepare(QStringLiteral("SELECT count(*) FROM \"User\" WHERE U_Name = ?"));
    query.addBindValue(name);
    // count(*) yields one row even for an unknown name, so a missing row means a failed read, not
    // an absent user.
    if (!prepared || !query.exec() || !query.next())
        return FailQuery(QStringLiteral("cannot read the User table"), query.lastError());
    exists = query.value(0).toLongLong() > 0;
    return true;
}

namespace {
// The stored form of a password: empty stays empty ("no password"), the rest is hashed.
bool StoredCode(const QString& password, QString& code) {
    // Bound as '' (not NULL) for the NOT NULL column.
    code = password.isEmpty() ? QStringLiteral("") : HashPassword(password);
    // An empty hash for a non-empty password is a failure. Stored as it is, it would turn the
    // entry into one without a password.
    return password.isEmpty() || !code.isEmpty();
}
} // namespace

// The cheap refusals and the lookup come before the hashing, since Argon2 is slow by design.
bool CUserDatabase::AddUser(const QString& name, const QString& password) {
    if (!IsConnected())
        return Fail(QStringLiteral("not connected to the database"));
    // Tested apart from IsValidName, which refuses an empty name too, to give it a message of its
    // own.
    if (name.isEmpty())
        return Fail(QStringLiteral("the user name is empty"));
    if (!IsValidName(name))
        return Fail(
            QStringLiteral("the user name %1 holds control characters").arg(PrintableName(name)));
    if (password.contains(QChar(0)))
        return Fail(QStringLiteral("the password holds a NUL character"));
    bool exists = false;
    if (!UserExists(name, exists))
        return false;
    if (exists)
        return Fail(QStringLiteral("user %1 already exists").arg(name));
    QString code;
    if (!StoredCode(password, code))
        return Fail(QStringLiteral("the password cannot be hashed"));
    QSqlQuery query(m_db);
    const bool prepared =
        query.prepare(QStringLiteral("INSERT INTO \"User\" (U_Name, U_Code) VALUES (?, ?)"));
    query.addBindValue(name);
    query.addBindValue(code);
    if (!prepared || !query.exec()) {
        // Another program added the same name since the check: the unique index refuses it.
        if ((query.lastError().nativeErrorCode().toInt() & 0xFF) == kSqliteConstraint)
            return Fail(QStringLiteral("user %1 already exists").arg(name));
        return FailQuery(QStringLiteral("cannot add user %1").arg(name), query.lastError());
    }
    ClearError();
    return true;
}

// Needs no lookup first: the UPDATE itself shows through its row count whether the name exists.
// Names are not checked for control characters, so an entry stored by another program can still be
// given a new password.
bool CUserDatabase::SetPassword(const QString& name, const QString& password) {
    if (!IsConnected())
        return Fail(QStringLiteral("not connected to the database"));
    if (password.contains(QChar(0)))
        return Fail(QStringLiteral("the password holds a NUL character"));
    QString code;
    if (!StoredCode(password, code))
        return Fail(QStringLiteral("the password cannot be hashed"));
    QSqlQuery query(m_db);
    const bool prepared =
        query.prepare(QStringLiteral("UPDATE \"User\" SET U_Code = ? WHERE U_Name = ?"));
    // Placeholders are filled in order of appearance, so the code comes before the name, the
    // reverse of AddUser.
    query.addBindValue(code);
    query.addBindValue(name);
    if (!prepared || !query.exec())
        return FailQuery(QStringLiteral("cannot change the password of %1").arg(name),
                         query.lastError());
    // SQLite counts matched rows even when the new value equals the old one, so zero means that no
    // row has this name.
    if (query.numRowsAffected() < 1)
        return Fail(QStringLiteral("no user %1").arg(name));
    ClearError();
    return true;
}

// Takes names that AddUser would refuse, so that such entries can be removed as well.
bool CUserDatabase::RemoveUser(const QString& name) {
    if (!IsConnected())
        return Fail(QStringLiteral("not connected to the database"));
    QSqlQuery query(m_db);
    const bool prepared = query.prepare(QStringLiteral("DELETE FROM \"User\" WHERE U_Name = ?"));
    query.addBindValue(name);
    if (!prepared || !query.exec())
        return FailQuery(QStringLiteral("cannot remove user %1").arg(name), query.lastError());
    if (query.numRowsAffected() < 1)
        return Fail(QStringLiteral("no user %1").arg(name));
    ClearError();
    return true;
}

// An empty list may mean an empty table or a failure; callers tell them apart by LastError.
QStringList CUserDatabase::ListUsers() {
    QStringList names;
    if (!IsConnected()) {
        Fail(QStringLiteral("not connected to the database"));
        return names;
    }
    QSqlQuery query(m_db);
    // Rows are read once from first to last, so Qt need not cache them for moving back.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT U_Name FROM \"User\" ORDER BY rowid"))) {
        FailQuery(QStringLiteral("cannot read the User table"), query.lastError());
        return names;
    }
    while (query.next())
        names << query.value(0).toString();
    // Without this, an error left by an earlier call would make a good list look like a failed
    // one.
    ClearError();
    return names;
}
