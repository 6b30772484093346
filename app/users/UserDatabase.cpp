#include "UserDatabase.h"

#include "AppUtil.h"
#include "PasswordHash.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>
#include <atomic>

namespace {
QString NewConnectionName() {
    static std::atomic<unsigned> s_nNext{0};
    return QStringLiteral("torvane_users_%1").arg(s_nNext.fetch_add(1));
}

QString ErrorText(const QSqlError& error) {
    return error.text().trimmed();
}

// SQLITE_BUSY and SQLITE_LOCKED, also as the extended codes built on them.
bool IsBusyError(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && ((code & 0xFF) == 5 || (code & 0xFF) == 6);
}
} // namespace

bool CUserDatabase::FailQuery(const QString& what, const QSqlError& error) {
    if (IsBusyError(error)) {
        Fail(QStringLiteral("%1: the database is in use by another program; try again").arg(what));
        m_bInUse = true;
        return false;
    }
    return Fail(QStringLiteral("%1: %2").arg(what, ErrorText(error)));
}

QString CUserDatabase::PrintableName(const QString& name) {
    QString printable;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            printable += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            printable += c;
    }
    return printable;
}

bool CUserDatabase::IsValidName(const QString& name) {
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

CUserDatabase::CUserDatabase() : m_strConnectionName(NewConnectionName()) {}

CUserDatabase::~CUserDatabase() {
    Close();
}

std::string CUserDatabase::DatabasePath() {
    const std::string folder = CAppUtil::GetAppFolder();
    if (folder.empty())
        return std::string();
    return folder + kFolderName + "/" + kFileName;
}

void CUserDatabase::ClearError() {
    m_strLastError.clear();
    m_bInUse = false;
}

bool CUserDatabase::Fail(const QString& reason) {
    m_strLastError = reason;
    m_bInUse = false;
    return false;
}

void CUserDatabase::Close() {
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_strConnectionName);
}

bool CUserDatabase::IsConnected() const {
    return m_db.isValid() && m_db.isOpen();
}

bool CUserDatabase::ConnectDatabase() {
    Close();
    const std::string path = DatabasePath();
    if (path.empty())
        return Fail(QStringLiteral("the application folder is unknown"));
    const std::string folder = CAppUtil::GetAppFolder() + kFolderName;
    if (!CAppUtil::FolderContains(folder, kFileName))
        return Fail(QStringLiteral("no database file %1").arg(QString::fromStdString(path)));
    return Open(path);
}

bool CUserDatabase::Open(const std::string& path) {
    // Opened through a URI with mode=rw: SQLite would otherwise create a missing file, and the
    // station must never make an empty operators' table of its own.
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    url.setQuery(QStringLiteral("mode=rw"));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strConnectionName);
    if (!m_db.isValid()) {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_strConnectionName);
        return Fail(QStringLiteral("the SQLite driver of Qt SQL is not available"));
    }
    m_db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyWaitMs));
    m_db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    if (!m_db.open()) {
        const QString reason = ErrorText(m_db.lastError());
        Close();
        return Fail(QStringLiteral("cannot open %1: %2").arg(QString::fromStdString(path), reason));
    }
    // SQLite reads the file only on the first statement: read the schema now, so a file that
    // is not a database fails here rather than at the first login.
    QSqlError error;
    {
        QSqlQuery probe(m_db);
        if (probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            ClearError();
            return true;
        }
        error = probe.lastError();
    } // the query goes before the connection it uses
    // Locked by a writer: it is a database, and the lock is gone a moment later.
    if (IsBusyError(error)) {
        ClearError();
        return true;
    }
    Close();
    return Fail(QStringLiteral("%1 is not a readable database: %2")
                    .arg(QString::fromStdString(path), ErrorText(error)));
}

CUserDatabase::ELogin CUserDatabase::CheckLogin(const QString& name, const QString& password) {
    if (!IsConnected()) {
        Fail(QStringLiteral("not connected to the database"));
        return ELogin::NotConnected;
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // A prepare reads the schema: it meets another program's lock first.
    const bool prepared =
        query.prepare(QStringLiteral("SELECT U_Code FROM \"User\" WHERE U_Name = ?"));
    query.addBindValue(name);
    if (!prepared || !query.exec()) {
        FailQuery(QStringLiteral("cannot read the User table"), query.lastError());
        return m_bInUse ? ELogin::InUse : ELogin::NotConnected;
    }
    ClearError();
    // A table kept outside the station may hold a name twice; any matching row logs in.
    bool known = false;
    while (query.next()) {
        known = true;
        // NULL is not "no password": it matches nothing, as it would in an SQL comparison.
        if (query.value(0).isNull())
            continue;
        const QString code = query.value(0).toString();
        if (code.isEmpty() ? password.isEmpty()
                           : (!password.isEmpty() && VerifyPassword(password, code)))
            return ELogin::Ok;
    }
    return known ? ELogin::WrongPassword : ELogin::NoSuchUser;
}
