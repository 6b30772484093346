// torvane-users as a real process: a copy of the built program in a temporary application
// folder, the password fed on standard input (or through a pseudo-terminal).
#include "UsersFixture.h"

#include <QProcess>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using ELogin = CUserDatabase::ELogin;

struct ToolRun {
    // Stays apart from the tool's own codes 0, 1 and 2, so a crash can't pass for a refusal.
    int nExit = -1;
    QString strOut;
    QString strErr;
};

class UsersToolTest : public CUsersFixture {
protected:
    // The base class must run first, since it checks the folder. Its override of the application
    // folder holds in this process only, so the tool is copied into the folder whose database it
    // is to use. copy_file keeps the permission bits, so the copy can be run, and throws if the
    // built program is missing.
    void SetUp() override {
        CUsersFixture::SetUp();
        m_strTool = m_folder / "torvane-users";
        std::filesystem::copy_file(TORVANE_STATION_DIR "/torvane-users", m_strTool);
    }

    // Runs the tool once to its end, feeding it the whole input at the start. Failures to start or
    // finish are recorded but don't stop the test, so callers check nExit.
    ToolRun Run(const QStringList& args, const QByteArray& input = QByteArray()) {
        QProcess process;
        process.start(QString::fromStdString(m_strTool), args);
        EXPECT_TRUE(process.waitForStarted());
        process.write(input);
        // Gives the tool an end of file after the input. Without it, a password with no line end
        // would keep the tool reading until the time limit.
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(30000));
        ToolRun run;
        // After a crash the exit code has no meaning, so -1 is given in its place.
        run.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.strOut = QString::fromUtf8(process.readAllStandardOutput());
        run.strErr = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // Connects afresh on each call, so the answer reflects what the tool wrote to the file and
    // nothing an earlier object might hold.
    ELogin Login(const QString& name, const QString& password) {
        CUserDatabase database;
        if (!database.ConnectDatabase())
            return ELogin::NotConnected;
        return database.CheckLogin(name, password);
    }

    std::string m_strTool;
};

TEST_F(UsersToolTest, AddCreatesAPrivateDatabaseThatTheStationLogsInAgainst) {
    // The quote, the space and the percent sign must all survive; only the line end is removed.
    // The login one character shorter, below, shows that nothing was cut.
    const ToolRun add = Run({"add", "o'neil"}, "it's 100%\n");
    ASSERT_EQ(add.nExit, 0) << add.strErr.toStdString();
    struct stat info;
    ASSERT_EQ(stat(DatabaseFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Login("o'neil", "it's 100%"), ELogin::Ok);
    EXPECT_EQ(Login("o'neil", "it's 100"), ELogin::WrongPassword);

    const std::vector<Row> rows = RawRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].second.toString().startsWith("$argon2id$"));
    EXPECT_FALSE(add.strOut.contains("it's") || add.strErr.contains("it's"));
}

TEST_F(UsersToolTest, PasswdRemoveAndListChangeTheTable) {
    ASSERT_EQ(Run({"add", "anna"}, "old\n").nExit, 0);
    // A line ending in CR LF loses both characters, or "b" alone would not log in.
    ASSERT_EQ(Run({"add", "bert"}, "b\r\n").nExit, 0);
    EXPECT_EQ(Login("bert", "b"), ELogin::Ok);

    const ToolRun list = Run({"list"});
    EXPECT_EQ(list.nExit, 0);
    EXPECT_EQ(list.strOut, QString("anna\nbert\n"));

    // No line end here: the end of the input closes the password as well.
    ASSERT_EQ(Run({"passwd", "anna"}, "new").nExit, 0);
    EXPECT_EQ(Login("anna", "old"), ELogin::WrongPassword);
    EXPECT_EQ(Login("anna", "new"), ELogin::Ok);

    ASSERT_EQ(Run({"remove", "anna"}).nExit, 0);
    EXPECT_EQ(Login("anna", "new"), ELogin::NoSuchUser);
    EXPECT_EQ(Run({"list"}).strOut, QString("bert\n"));
}

struct Refusal {
    QStringList args;
    QByteArray input;
    // 1 for a request that was understood and refused, 2 for a wrong command line.
    int nExit;
    const char* reason;
};

TEST_F(UsersToolTest, RefusalsLeaveTheTableAsItWas) {
    ASSERT_EQ(Run({"add", "anna"}, "a\n").nExit, 0);
    // A lone line end is an empty password, while no input at all is reported as no password. The
    // explicit lengths 8 and 2 carry the NUL bytes along, because a plain literal would end at the
    // first one. The two oversized inputs have no line end: 4097 is one byte over the limit, and 1
    // << 20 (1048576 bytes) is far more than the tool should take in before it refuses.
    const Refusal refusals[] = {
        {{"add", "anna"}, "other\n", 1, "already exists"},
        {{"passwd", "carl"}, "x\n", 1, "no user carl"},
        {{"remove", "carl"}, "", 1, "no user carl"},
        {{"add", "carl"}, "\n", 1, "empty"},
        {{"add", "carl"}, "", 1, "no password"},
        {{"passwd", "anna"}, "\n", 1, "empty"},
        {{"add", ""}, "x\n", 1, "empty"},
        {{}, "", 2, "usage"},
        {{"rename", "anna"}, "", 2, "usage"},
        {{"add"}, "", 2, "usage"},
        {{"list", "anna"}, "", 2, "usage"},
        // Names nobody could type at the login, or that would play tricks when listed.
        {{"add", "ev\nil"}, "x\n", 1, "control characters"},
        {{"add", "red\x1b[31m"}, "x\n", 1, "control characters"},
        {{"add", "tab\tname"}, "x\n", 1, "control characters"},
        {{"add", "del\x7f"}, "x\n", 1, "control characters"},
        // Names a spreadsheet would run as a formula when the part log is exported.
        {{"add", "=cmd|' /C calc'!A0"}, "x\n", 1, "formula"},
        {{"add", "+1"}, "x\n", 1, "formula"},
        {{"add", "-x"}, "x\n", 1, "formula"},
        {{"add", "@SUM(A1)"}, "x\n", 1, "formula"},
        // A NUL in the password can never be typed; a line without end is not read whole.
        {{"add", "carl"}, QByteArray("se\0cret\n", 8), 1, "NUL"},
        {{"passwd", "anna"}, QByteArray("\0\n", 2), 1, "NUL"},
        {{"add", "carl"}, QByteArray(4097, 'x'), 1, "longer than 4096 bytes"},
        {{"passwd", "anna"}, QByteArray(1 << 20, 'x'), 1, "longer than 4096 bytes"},
    };
    for (const Refusal& r : refusals) {
        const ToolRun run = Run(r.args, r.input);
        const std::string what = r.args.join(' ').toStdString();
        EXPECT_EQ(run.nExit, r.nExit) << what;
        EXPECT_TRUE(run.strErr.startsWith("torvane-users: "))
            << what << ": " << run.strErr.toStdString();
        EXPECT_TRUE(run.strErr.contains(r.reason)) << what << ": " << run.strErr.toStdString();
    }
    const std::vector<Row> rows = RawRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, QString("anna"));
    // Shows that the refused passwd calls left the password alone, which the row count can't tell.
    EXPECT_EQ(Login("anna", "a"), ELogin::Ok);
}

TEST_F(UsersToolTest, PasswordOfExactly4096BytesIsTaken) {
    const QByteArray password(4096, 'p');
    // 4098 bytes go in, yet the password is accepted: the line end doesn't count towards the limit
    // of 4096.
    ASSERT_EQ(Run({"add", "long"}, password + "\r\n").nExit, 0);
    EXPECT_EQ(Login("long", QString::fromLatin1(password)), ELogin::Ok);
}

TEST_F(UsersToolTest, ListShowsControlCharactersOfStoredNamesEscaped) {
    ASSERT_EQ(Run({"add", "anna"}, "a\n").nExit, 0);
    // Planted past the tool, whose add refuses such a name.
    InsertRaw(QString::fromUtf8("ev\nil\x1b[2J"), "");
    const ToolRun list = Run({"list"});
    EXPECT_EQ(list.nExit, 0);
    // The line feed and the escape character each become four visible characters, \x0a and \x1b,
    // so a stored name takes exactly one line of the list and can't steer the terminal.
    EXPECT_EQ(list.strOut, QString("anna\nev\\x0ail\\x1b[2J\n"));
}

// Two adds of one name at the same moment: one stores it, the other is refused.
TEST_F(UsersToolTest, ConcurrentAddsOfOneNameStoreItOnce) {
    // Which tool wins varies from run to run, so the race is repeated, with a new name each time
    // to keep the pairs apart.
    for (int pair = 0; pair < 10; ++pair) {
        const QString name = QStringLiteral("twin%1").arg(pair);
        QProcess first;
        QProcess second;
        for (QProcess* process : {&first, &second}) {
            process->start(QString::fromStdString(m_strTool), {"add", name});
            ASSERT_TRUE(process->waitForStarted());
        }
        // Both passwords delivered before either tool is waited for, so they race.
        first.write("one\n");
        second.write("two\n");
        first.closeWriteChannel();
        second.closeWriteChannel();
        // write() only fills QProcess's buffer and no event loop runs here. These calls push the
        // bytes into the pipes; without them the second password could lie waiting until the first
        // tool had ended.
        first.waitForBytesWritten(5000);
        second.waitForBytesWritten(5000);
        ASSERT_TRUE(first.waitForFinished(30000));
        ASSERT_TRUE(second.waitForFinished(30000));
        const int succeeded = (first.exitCode() == 0) + (second.exitCode() == 0);
        const QString said =
            QString::fromUtf8(first.readAllStandardError() + second.readAllStandardError());
        EXPECT_EQ(succeeded, 1) << name.toStdString() << ": " << said.toStdString();
        // Timing decides which one the loser meets: the name already stored, or the winner's lock.
        EXPECT_TRUE(said.contains("already exists") || said.contains("in use"))
            << said.toStdString();
        int stored = 0;
        for (const Row& row : RawRows())
            stored += row.first == name ? 1 : 0;
        EXPECT_EQ(stored, 1) << name.toStdString();
    }
}

// A table made before names were unique: older duplicates go, the newest entry stays, the
// tool says so once, and the name is unique from then on.
TEST_F(UsersToolTest, TableWithDuplicateNamesKeepsTheNewestEntryAndSaysSo) {
    std::filesystem::create_directories(m_folder / "Database");
    WithRawDatabase([](QSqlDatabase& db) {
        // U_Name has no unique constraint, so the raw inserts below can store anna three times.
        ASSERT_TRUE(QSqlQuery(db).exec(
            "CREATE TABLE \"User\" (U_Name TEXT NOT NULL, U_Code TEXT NOT NULL DEFAULT '')"));
    });
    InsertRaw("anna", "first");
    InsertRaw("bert", "");
    InsertRaw("anna", "second");
    InsertRaw("anna", "");
    // Even a plain list puts the table in order, as the raw rows below confirm.
    const ToolRun list = Run({"list"});
    EXPECT_EQ(list.nExit, 0);
    // The surviving rows keep their places: bert was inserted second and the last anna fourth, so
    // bert comes first.
    EXPECT_EQ(list.strOut, QString("bert\nanna\n"));
    EXPECT_TRUE(list.strErr.contains("user anna was stored 3 times: kept the newest entry"))
        << list.strErr.toStdString();
    const std::vector<Row> rows = RawRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], Row("anna", QString("")));
    // Only the newest entry has an empty code. Had "first" or "second" been kept, this login would
    // fail.
    EXPECT_EQ(Login("anna", ""), ELogin::Ok);

    EXPECT_EQ(Run({"list"}).strErr, QString());
    WithRawDatabase([](QSqlDatabase& db) {
        // This insert goes around the tool, so its refusal shows that the database itself now
        // enforces unique names.
        EXPECT_FALSE(QSqlQuery(db).exec("INSERT INTO \"User\" (U_Name) VALUES ('bert')"));
    });
}

// The file holds the operators' hashes: made private when it is ours, named when it is not.
TEST_F(UsersToolTest, DatabaseOpenToOthersIsMadePrivateWhenOursAndSaid) {
    struct ModeCase {
        bool bOtherOwner;
        mode_t expected;
        const char* said;
    };
    for (const ModeCase& c : {ModeCase{false, 0600, "had mode 0644: now 0600"},
                              ModeCase{true, 0644, "belongs to another user: left as it is"}}) {
        // Without root only the first case runs.
        if (c.bOtherOwner && geteuid() != 0)
            continue; // only root can give a file away
        // Each round starts without a database, since the file is removed at its end; otherwise
        // this add would be refused as a duplicate.
        ASSERT_EQ(Run({"add", "anna"}, "a\n").nExit, 0);
        ASSERT_EQ(chmod(DatabaseFile().c_str(), 0644), 0);
        if (c.bOtherOwner) {
            // This runs as root, user 0, so 4242 is sure to be somebody else.
            ASSERT_EQ(chown(DatabaseFile().c_str(), 4242, 4242), 0);
        }
        const ToolRun passwd = Run({"passwd", "anna"}, "b\n");
        // In both cases the mode is only remarked on: the password change itself goes through.
        EXPECT_EQ(passwd.nExit, 0) << passwd.strErr.toStdString();
        EXPECT_TRUE(passwd.strErr.contains(c.said)) << passwd.strErr.toStdString();
        struct stat info {};
        ASSERT_EQ(stat(DatabaseFile().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.expected);
        std::filesystem::remove(DatabaseFile());
    }
}

// Another program holding the database locked: every command says it is in use.
TEST_F(UsersToolTest, LockedDatabaseIsReportedInUse) {
    ASSERT_EQ(Run({"add", "anna"}, "a\n").nExit, 0);
    WithRawDatabase([this](QSqlDatabase& db) {
        QSqlQuery lock(db);
        // An exclusive transaction keeps readers out too, which is why list fails along with the
        // commands that write.
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
        ASSERT_TRUE(lock.exec("INSERT INTO \"User\" (U_Name) VALUES ('held')"));
        for (const QStringList& args :
             {QStringList{"list"}, QStringList{"add", "bert"}, QStringList{"passwd", "anna"}}) {
            // Run returns only when the tool has ended, so the lock is held for the tool's whole
            // life. The list command gets the input as well and has no use for it.
            const ToolRun run = Run(args, "b\n");
            EXPECT_EQ(run.nExit, 1) << args.join(' ').toStdString();
            EXPECT_TRUE(run.strErr.contains("in use by another program"))
                << args.join(' ').toStdString() << ": " << run.strErr.toStdString();
        }
        // Takes back the 'held' row and frees the file before the connection closes.
        ASSERT_TRUE(lock.exec("ROLLBACK"));
    });
}

// Everything the tool writes to a pseudo-terminal while we answer its two prompts.
struct TerminalRun {
    // Also the result when no process could be started or when it had to be killed.
    int nExit = -1;
    std::string strScreen;
};

// Reads from the terminal until `expected` has appeared (or the tool ends, or 10 s pass).
bool ReadUntil(int master, std::string& screen, const std::string& expected) {
    // Looks through everything received so far, so a prompt split over two reads is still found,
    // and one that has already arrived needs no further read.
    while (screen.find(expected) == std::string::npos) {
        pollfd fd{master, POLLIN, 0};
        // The 10 s start anew with each pass, so they limit the silence between two pieces of
        // output and not the whole wait.
        if (poll(&fd, 1, 10000) <= 0)
            return false;
        char buffer[256];
        const ssize_t n = read(master, buffer, sizeof(buffer));
        // When the tool has closed its side, Linux reports an error (EIO) on the master and not a
        // plain end of file, so both count as the end.
        if (n <= 0)
            return false;
        screen.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

TerminalRun RunOnTerminal(const std::string& tool, const char* name, const std::string& first,
                          const std::string& second) {
    TerminalRun run;
    int master = -1;
    // The child gets the new terminal as its standard input, output and error, so the tool finds a
    // terminal and prompts as it would for a person. With a pipe, as in Run, it reads one line
    // without asking twice.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execl(tool.c_str(), tool.c_str(), "add", name, static_cast<char*>(nullptr));
        // Reached only if execl failed. _exit skips the exit handlers copied from the test
        // process, which would otherwise run Qt's clean-up a second time in the child.
        _exit(127);
    }
    if (pid < 0)
        return run;
    // Each answer goes only after its prompt: the tool flushes pending input when it turns
    // echo off.
    if (ReadUntil(master, run.strScreen, "New password: ")) {
        (void)!write(master, (first + "\n").data(), first.size() + 1);
        // Can't match the first prompt by mistake, as that one reads "New" with a capital. If it
        // doesn't appear, no second answer is sent, and the output is still collected below.
        if (ReadUntil(master, run.strScreen, "Retype new password: "))
            (void)!write(master, (second + "\n").data(), second.size() + 1);
    }
    // Waits for a NUL that the tool isn't expected to print, so reading goes on to the end. The
    // length is given because a bare "\0" would make an empty string, which is found at once.
    ReadUntil(master, run.strScreen, std::string(1, '\0')); // the rest, until the tool ends
    close(master);
    int status = 0;
    kill(pid, SIGKILL); // no-op when it has ended; never left running if it hung
    // Collects the exit status and releases the process entry; until then the pid can't pass to
    // another process, so the kill above can't hit a stranger.
    waitpid(pid, &status, 0);
    run.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST_F(UsersToolTest, TerminalEntriesAreHiddenAndMustAgree) {
    // Both entries end in "secret", so one search of the screen covers both. A terminal that still
    // echoed would send them back to the master, and they would be in strScreen.
    const TerminalRun differ = RunOnTerminal(m_strTool, "anna", "first-secret", "other-secret");
    EXPECT_EQ(differ.nExit, 1) << differ.strScreen;
    EXPECT_NE(differ.strScreen.find("torvane-users: the two passwords differ"), std::string::npos)
        << differ.strScreen;
    EXPECT_EQ(differ.strScreen.find("secret"), std::string::npos) << differ.strScreen;
    EXPECT_EQ(Login("anna", "first-secret"), ELogin::NoSuchUser);

    // The name is still free, because the differing entries stored nothing.
    const TerminalRun agree = RunOnTerminal(m_strTool, "anna", "same-secret", "same-secret");
    EXPECT_EQ(agree.nExit, 0) << agree.strScreen;
    EXPECT_EQ(agree.strScreen.find("secret"), std::string::npos) << agree.strScreen;
    EXPECT_EQ(Login("anna", "same-secret"), ELogin::Ok);
}
} // namespace
