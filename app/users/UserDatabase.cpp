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
} // namespace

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

bool CUserDatabase::Fail(const QString& reason) {
    m_strLastError = reason;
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
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    m_db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    if (!m_db.open()) {
        const QString reason = ErrorText(m_db.lastError());
        Close();
        return Fail(QStringLiteral("cannot open %1: %2").arg(QString::fromStdString(path), reason));
    }
    // SQLite reads the file only on the first statement: read the schema now, so a file that
    // is not a database fails here rather than at the first login.
    QString reason;
    {
        QSqlQuery probe(m_db);
        if (probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            m_strLastError.clear();
            return true;
        }
        reason = ErrorText(probe.lastError());
    } // the query goes before the connection it uses
    Close();
    return Fail(QStringLiteral("%1 is not a readable database: %2")
                    .arg(QString::fromStdString(path), reason));
}

CUserDatabase::ELogin CUserDatabase::CheckLogin(const QString& name, const QString& password) {
    if (!IsConnected()) {
        m_strLastError = QStringLiteral("not connected to the database");
        return ELogin::NotConnected;
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT U_Code FROM \"User\" WHERE U_Name = ?"));
    query.addBindValue(name);
    if (!query.exec()) {
        m_strLastError =
            QStringLiteral("cannot read the User table: %1").arg(ErrorText(query.lastError()));
        return ELogin::NotConnected;
    }
    m_strLastError.clear();
    // A table kept outside the station may hold a name twice; any matching row logs in.
    while (query.next()) {
        // NULL is not "no password": it matches nothing, as it would in an SQL comparison.
        if (query.value(0).isNull())
            continue;
        const QString code = query.value(0).toString();
        if (code.isEmpty() ? password.isEmpty()
                           : (!password.isEmpty() && VerifyPassword(password, code)))
            return ELogin::Ok;
    }
    return ELogin::NoSuchUser;
}
