#pragma once
// The operators' table: SQLite file "Database/Ovasco.db" below the application folder, table
// `User` with the columns `U_Name` (login name) and `U_Code` (Argon2id hash string of the
// password; empty means the operator has no password).
//
// GUI thread only (or, in a program without windows, the thread that made the object): a Qt
// SQL connection belongs to the thread that opened it. Each object has a connection name of
// its own, so several objects (station, tests) never share or close each other's connection.
//
// Names and passwords are only ever bound as query parameters: quotes, percent signs or any
// other characters in them are data. Nothing is trimmed or case-folded.
//
// A name is stored once: the maintenance side keeps a unique index on `U_Name` (made by
// CreateIfMissing, which first removes older duplicate rows of a table made before, keeping
// each name's newest row, and says so in Notices).
//
// Another program writing the file holds SQLite's lock meanwhile: a call waits for it at most
// kBusyWaitMs, then fails saying the database is in use (IsInUse), so the GUI thread is never
// held for long.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <string>

class CUserDatabase {
public:
    enum class ELogin {
        Ok,            // a row with this name whose password matches
        NoSuchUser,    // no row of this name
        WrongPassword, // rows of this name, none with this password
        NotConnected,  // no open connection, or the table cannot be read (LastError says why)
        InUse          // another program holds the database locked longer than kBusyWaitMs
    };

    // How long a statement waits for another program's lock on the file.
    static constexpr int kBusyWaitMs = 300;

    // Where the file lies below the application folder.
    static constexpr const char* kFolderName = "Database";
    static constexpr const char* kFileName = "Ovasco.db";

    CUserDatabase();
    ~CUserDatabase();
    CUserDatabase(const CUserDatabase&) = delete;
    CUserDatabase& operator=(const CUserDatabase&) = delete;

    // Application folder + "Database/Ovasco.db"; empty when the application folder is unknown.
    static std::string DatabasePath();

    // Opens the existing database file. False (and no connection) when the application folder
    // is unknown, the file is missing (it is never created here), or it is not a readable
    // SQLite database. A database that another program holds locked is connected (it is one);
    // its first statement then waits for the lock as any does. Releases any earlier
    // connection first.
    bool ConnectDatabase();
    // Like ConnectDatabase, but first makes the "Database" folder, the file (mode 0600) and the
    // `User` table where they are missing, and the unique index on `U_Name` (removing older
    // duplicates first). A file of ours that others may read or write is made 0600; one of
    // another owner is left as it is. Both are said in Notices. For the maintenance tool,
    // never for the station.
    bool CreateIfMissing();
    bool IsConnected() const;

    // Looks the name up and checks the password against each row of that name. A row with an
    // empty U_Code matches only the empty password; a row with a hash never matches it.
    ELogin CheckLogin(const QString& name, const QString& password);

    // Maintenance. Each answers false with LastError set when refused or failed. An empty
    // password is stored as an empty U_Code ("no password"); any other is stored hashed.
    // Names with control characters (line breaks, escapes, NUL) and passwords with a NUL
    // are refused: neither could be typed at the login.
    bool AddUser(const QString& name, const QString& password);     // refuses an existing name
    bool SetPassword(const QString& name, const QString& password); // refuses an unknown name
    bool RemoveUser(const QString& name);                           // every row of that name
    // The names in table order; empty with LastError set when the table cannot be read.
    QStringList ListUsers();

    // Why the last failing call failed; empty after a success.
    QString LastError() const { return m_strLastError; }
    // Whether the last failing call failed because another program held the database.
    bool IsInUse() const { return m_bInUse; }
    // What CreateIfMissing changed beyond making what was missing, one line each.
    QStringList Notices() const { return m_notices; }

    // A name the table accepts: not empty, no control character.
    static bool IsValidName(const QString& name);
    // The name with each control character written as \xNN, safe to print on a terminal.
    static QString PrintableName(const QString& name);

private:
    bool Open(const std::string& path);
    void Close();
    // Closes the connection but keeps the last error and the in-use flag; always false.
    bool CloseKeepingTheError();
    bool Fail(const QString& reason);
    void ClearError();
    bool FailQuery(const QString& what, const QSqlError& error);
    bool UserExists(const QString& name, bool& exists);
    bool MakeNamesUnique();
    void TightenFileMode(const std::string& path);

    QString m_strConnectionName;
    QSqlDatabase m_db;
    QString m_strLastError;
    bool m_bInUse = false;
    QStringList m_notices;
};
