/*
 * Exercises the operators' database class against a real SQLite file in a temporary application
 * folder, with neither dialog nor tool in between. A test first lays down the state it needs,
 * through CreateIfMissing and AddUser or through raw SQL, and then connects and checks logins.
 * ConnectDatabase needs a file that is already there, while CreateIfMissing makes one and leaves
 * the object connected, ready for AddUser. Where the public methods can't show what was stored,
 * the raw rows or the file's bytes are read back.
 */
#include "UsersFixture.h"

#include <filesystem>
#include <sys/stat.h>

namespace {
using ELogin = CUserDatabase::ELogin;

class UserDatabaseTest : public CUsersFixture {};

TEST_F(UserDatabaseTest, MissingFileIsNoConnectionAndIsNeverCreated) {
    // With the folder in place only the file is missing, so an SQLite open that may create files
    // would succeed here and leave an empty database behind.
    std::filesystem::create_directories(m_folder / "Database");
    CUserDatabase database;
    EXPECT_FALSE(database.ConnectDatabase());
    EXPECT_FALSE(database.IsConnected());
    EXPECT_FALSE(database.LastError().isEmpty());
    EXPECT_EQ(database.CheckLogin("admin", ""), ELogin::NotConnected);
    EXPECT_FALSE(std::filesystem::exists(DatabaseFile()));
}

TEST_F(UserDatabaseTest, FileThatIsNotADatabaseIsNoConnection) {
    // SQLite reads the file lazily: opening this one can succeed, and the missing header shows
    // only once something is read from it.
    WriteFileText(DatabaseFile(), std::string(4096, 'x'));
    CUserDatabase database;
    EXPECT_FALSE(database.ConnectDatabase());
    EXPECT_FALSE(database.IsConnected());
    EXPECT_EQ(database.CheckLogin("admin", ""), ELogin::NotConnected);
}

TEST_F(UserDatabaseTest, DatabaseWithoutUserTableConnectsButNoLoginIsPossible) {
    {
        // The maker is gone before the table is dropped, so the object tested below has never seen
        // the table.
        CUserDatabase maker;
        ASSERT_TRUE(maker.CreateIfMissing());
    }
    WithRawDatabase(
        [](QSqlDatabase& db) { ASSERT_TRUE(QSqlQuery(db).exec("DROP TABLE \"User\"")); });
    CUserDatabase database;
    // The file is still a valid database, so connecting works. The missing table shows at the
    // login query, which answers NotConnected and not NoSuchUser, because nothing can be said
    // about the name.
    ASSERT_TRUE(database.ConnectDatabase());
    EXPECT_EQ(database.CheckLogin("admin", ""), ELogin::NotConnected);
    EXPECT_FALSE(database.LastError().isEmpty());
}

TEST_F(UserDatabaseTest, ApplicationFolderWithUriCharactersIsUsedAsItIs) {
    // '?', '#', '%' and spaces would change the meaning of the SQLite URI if not encoded.
    const std::string odd = m_folder / "a b%20c#d?e=f/";
    // The trailing slash lets file names be appended directly, as the checks below do.
    std::filesystem::create_directories(odd);
    CAppUtil::OverrideAppFolder(odd);
    {
        CUserDatabase maker;
        ASSERT_TRUE(maker.CreateIfMissing()) << maker.LastError().toStdString();
        ASSERT_TRUE(maker.AddUser("anna", "a"));
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(odd + "Database/Ovasco.db"));
    // The odd folder is expected as the only entry here. A path cut at '?' or '#', or with %20
    // turned into a space, would have put the database under another name.
    EXPECT_EQ(std::filesystem::directory_iterator(m_folder.Path())->path().filename(),
              "a b%20c#d?e=f");
    CUserDatabase database;
    ASSERT_TRUE(database.ConnectDatabase());
    EXPECT_EQ(database.CheckLogin("anna", "a"), ELogin::Ok);
}

TEST_F(UserDatabaseTest, CreatedFileIsPrivateToTheUser) {
    CUserDatabase database;
    ASSERT_TRUE(database.CreateIfMissing());
    struct stat info;
    ASSERT_EQ(stat(DatabaseFile().c_str(), &info), 0);
    // The mask drops the file type bits. SQLite's own default would be 0644 under a umask of 022,
    // so 0600 has to be set on purpose.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

struct LoginCase {
    const char* name;
    const char* password;
    ELogin expected;
};

TEST_F(UserDatabaseTest, LoginMatchesOnlyTheExactNameAndPassword) {
    // A table made elsewhere: more columns, and NULL allowed in U_Code.
    std::filesystem::create_directories(m_folder / "Database");
    // The raw connection creates the missing file but not its folder, hence the line above.
    // CreateIfMissing must then accept this table with its extra columns.
    WithRawDatabase([](QSqlDatabase& db) {
        ASSERT_TRUE(QSqlQuery(db).exec("CREATE TABLE \"User\" (U_Id INTEGER PRIMARY KEY, "
                                       "U_Name TEXT, U_Code TEXT, U_Note TEXT)"));
    });
    {
        CUserDatabase maker;
        ASSERT_TRUE(maker.CreateIfMissing());
        ASSERT_TRUE(maker.AddUser("admin", "pw1"));
        ASSERT_TRUE(maker.AddUser("open", ""));
        ASSERT_TRUE(maker.AddUser("o'neil", "it's"));
        ASSERT_TRUE(maker.AddUser("100%", "50%off"));
    }
    // Binds SQL NULL, which is not the same as an empty password: "nullcode" is refused with "",
    // while "open", added with "", gets in.
    InsertRaw("nullcode", QVariant(QMetaType(QMetaType::QString)));
    InsertRaw("plain", "clear"); // a password stored in the clear by some other tool
    CUserDatabase database;
    ASSERT_TRUE(database.ConnectDatabase());
    // Quotes and "--" in a name must reach SQLite as data, and '%' must not act as a wildcard:
    // "1%" does not find "100%". Case and spaces count too, so "Admin" and " admin" are unknown
    // names, while "pw1 " is a wrong password for a known one.
    const LoginCase cases[] = {
        {"admin", "pw1", ELogin::Ok},
        {"admin", "pw2", ELogin::WrongPassword},
        {"admin", "", ELogin::WrongPassword},
        {"Admin", "pw1", ELogin::NoSuchUser},
        {" admin", "pw1", ELogin::NoSuchUser},
        {"admin", "pw1 ", ELogin::WrongPassword},
        {"open", "", ELogin::Ok},
        {"open", "x", ELogin::WrongPassword},
        {"o'neil", "it's", ELogin::Ok},
        {"o'neil", "it", ELogin::WrongPassword},
        {"' OR '1'='1", "' OR '1'='1", ELogin::NoSuchUser},
        {"admin' --", "", ELogin::NoSuchUser},
        {"100%", "50%off", ELogin::Ok},
        {"%", "50%off", ELogin::NoSuchUser},
        {"1%", "50%off", ELogin::NoSuchUser},
        {"100%", "%", ELogin::WrongPassword},
        {"nullcode", "", ELogin::WrongPassword},
        {"plain", "clear", ELogin::WrongPassword},
        {"nobody", "", ELogin::NoSuchUser},
    };
    for (const LoginCase& c : cases)
        EXPECT_EQ(database.CheckLogin(QString::fromUtf8(c.name), QString::fromUtf8(c.password)),
                  c.expected)
            << "name [" << c.name << "] password [" << c.password << "]";
}

TEST_F(UserDatabaseTest, TableHoldsSaltedHashesNeverThePassword) {
    CUserDatabase database;
    ASSERT_TRUE(database.CreateIfMissing());
    ASSERT_TRUE(database.AddUser("anna", "same-secret"));
    ASSERT_TRUE(database.AddUser("bert", "same-secret"));
    ASSERT_TRUE(database.AddUser("open", ""));
    const std::vector<Row> rows = RawRows();
    ASSERT_EQ(rows.size(), 3u);
    // Rows come in the order of adding, so 0 and 1 are anna and bert; the entry without a password
    // is checked below.
    for (int i = 0; i < 2; ++i) {
        const QString code = rows[i].second.toString();
        EXPECT_TRUE(code.startsWith("$argon2id$")) << code.toStdString();
        EXPECT_FALSE(code.contains("same-secret"));
    }
    // One password, two different codes: each entry has a salt of its own.
    EXPECT_NE(rows[0].second.toString(), rows[1].second.toString());
    // A null value also converts to an empty QString, so this check is what tells stored empty
    // text from NULL.
    EXPECT_FALSE(rows[2].second.isNull());
    EXPECT_EQ(rows[2].second.toString(), QString());
    // Searching the whole file also finds copies outside the table's rows, such as in free pages.
    EXPECT_EQ(ReadFileText(DatabaseFile()).find("same-secret"), std::string::npos);
}

TEST_F(UserDatabaseTest, MaintenanceChangesWhoCanLogIn) {
    CUserDatabase database;
    ASSERT_TRUE(database.CreateIfMissing());
    ASSERT_TRUE(database.AddUser("anna", "old"));
    ASSERT_TRUE(database.AddUser("bert", "b"));

    // A refused add must not replace the password either, so the old one has to work afterwards.
    EXPECT_FALSE(database.AddUser("anna", "other"));
    EXPECT_TRUE(database.LastError().contains("already exists"));
    EXPECT_EQ(database.CheckLogin("anna", "old"), ELogin::Ok);
    EXPECT_FALSE(database.AddUser("", "x"));

    ASSERT_TRUE(database.SetPassword("anna", "new"));
    // The refused adds above left an error text; a call that succeeds clears it.
    EXPECT_TRUE(database.LastError().isEmpty());
    EXPECT_EQ(database.CheckLogin("anna", "old"), ELogin::WrongPassword);
    EXPECT_EQ(database.CheckLogin("anna", "new"), ELogin::Ok);
    EXPECT_FALSE(database.SetPassword("carl", "x"));
    EXPECT_TRUE(database.LastError().contains("no user"));

    EXPECT_EQ(database.ListUsers(), QStringList({"anna", "bert"}));
    ASSERT_TRUE(database.RemoveUser("anna"));
    EXPECT_EQ(database.CheckLogin("anna", "new"), ELogin::NoSuchUser);
    EXPECT_FALSE(database.RemoveUser("anna"));
    EXPECT_TRUE(database.LastError().contains("no user"));
    EXPECT_EQ(database.ListUsers(), QStringList({"bert"}));
}

TEST_F(UserDatabaseTest, MaintenanceWithoutConnectionFailsWithReason) {
    CUserDatabase database;
    EXPECT_FALSE(database.AddUser("anna", "x"));
    EXPECT_FALSE(database.LastError().isEmpty());
    EXPECT_FALSE(database.SetPassword("anna", "x"));
    EXPECT_FALSE(database.RemoveUser("anna"));
    EXPECT_TRUE(database.ListUsers().isEmpty());
    EXPECT_FALSE(database.LastError().isEmpty());
}

// Qt keeps its connections in one registry for the whole process, by name. If both objects used
// the same name, destroying the first would take the connection away from the second.
TEST_F(UserDatabaseTest, TwoObjectsKeepTheirOwnConnections) {
    auto first = std::make_unique<CUserDatabase>();
    ASSERT_TRUE(first->CreateIfMissing());
    ASSERT_TRUE(first->AddUser("anna", "a"));
    CUserDatabase second;
    ASSERT_TRUE(second.ConnectDatabase());
    first.reset();
    EXPECT_TRUE(second.IsConnected());
    EXPECT_EQ(second.CheckLogin("anna", "a"), ELogin::Ok);
}
} // namespace
