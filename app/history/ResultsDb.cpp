/*
 * Keeps inspected parts, item values and teach saves in one SQLite file, reached through a named
 * Qt connection. Open checks the file, refuses a newer schema and migrates an older one; the
 * queries look the connection up by name and need an Open that succeeded. Opening, writing and
 * pruning leave their error text in m_strError, and m_eOpenFault tells the caller whether the file
 * is damaged, newer or unusable for another reason, which decides if it is moved aside. Qt ties a
 * connection to the thread that made it, so an object is opened, used and closed on one thread.
 */
#include "ResultsDb.h"

#include "AppUtil.h"
#include "LimitSets.h"
#include "PartFlags.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Atomic because objects may be constructed on several threads at once. Each takes the next number
// for its connection name, as two objects with the same name would replace each other's
// connection.
std::atomic<int> g_nConnections{0};

// Version 1: the parts and their items.
const char* const kSchemaV1[] = {
    "CREATE TABLE IF NOT EXISTS parts (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL,"
    " product TEXT NOT NULL, operator TEXT NOT NULL, trigger TEXT NOT NULL,"
    " frame1 INTEGER, frame2 INTEGER, part1 INTEGER, part2 INTEGER,"
    " flags INTEGER NOT NULL, inspect_ms REAL)",
    "CREATE INDEX IF NOT EXISTS parts_product_time ON parts (product, time_ms)",
    // Keyed by item first: one item's values of the newest parts are one range of the key.
    "CREATE TABLE IF NOT EXISTS items (item_id INTEGER NOT NULL, part_id INTEGER NOT NULL,"
    " camera INTEGER NOT NULL, value REAL, verdict INTEGER NOT NULL, min REAL, max REAL,"
    " reason TEXT, PRIMARY KEY (item_id, part_id)) WITHOUT ROWID",
};

// Version 2: item names per product, the teach record.
const char* const kSchemaV2[] = {
    "CREATE TABLE IF NOT EXISTS item_names (product TEXT NOT NULL, item_id INTEGER NOT NULL,"
    " camera INTEGER NOT NULL, name TEXT NOT NULL, PRIMARY KEY (product, item_id))",
    "INSERT OR IGNORE INTO item_names SELECT DISTINCT p.product, i.item_id, i.camera,"
    " 'item ' || i.item_id FROM items i JOIN parts p ON p.id = i.part_id",
    "CREATE TABLE IF NOT EXISTS teach_saves (id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL,"
    " operator TEXT NOT NULL, what TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS teach_changes (save_id INTEGER NOT NULL, file TEXT NOT NULL,"
    " section TEXT NOT NULL, key TEXT NOT NULL, old_value TEXT NOT NULL,"
    " new_value TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS teach_changes_save ON teach_changes (save_id)",
};

// Version 3: each item's limits once per change in limit_sets, referenced from the item rows
// (the rows of older versions keep theirs inline, in min and max, with limits NULL).
const char* const kSchemaV3[] = {
    "CREATE TABLE IF NOT EXISTS limit_sets (id INTEGER PRIMARY KEY, item_id INTEGER NOT NULL,"
    " min REAL, max REAL)",
    "CREATE INDEX IF NOT EXISTS limit_sets_item ON limit_sets (item_id)",
    "ALTER TABLE items ADD COLUMN limits INTEGER",
};

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

CResultsDb::CResultsDb()
    : m_strConnection(QStringLiteral("torvane_results_%1").arg(++g_nConnections)),
      m_pLimits(std::make_unique<CLimitSets>()) {}

CResultsDb::~CResultsDb() {
    Close();
}

std::string CResultsDb::DefaultPath() {
    // The folder is joined without a separator, so it must end with one. An empty result means
    // that no application folder is known.
    const std::string app = CAppUtil::GetAppFolder();
    return app.empty() ? std::string() : app + "Database/" + kFileName;
}

namespace {

// SQLite's result codes for a file that is not a database or is damaged (the low byte of an
// extended code).
bool IsDamagedCode(const QSqlError& error) {
    // The low byte is the primary code: the extended code 267 is 11 + 256, so masking gives 11. An
    // error without a numeric code gives 0 and does not count as damage.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 11 /* SQLITE_CORRUPT */ || code == 26 /* SQLITE_NOTADB */;
}

// The file and the WAL and shared-memory files beside it private to this user: SQLite makes
// the latter two with the mode of the first.
void MakePrivate(const std::string& path) {
    // Creating the file here with mode 0600 means SQLite finds it already private. It is empty
    // then, which SQLite accepts as a new database. O_NOFOLLOW makes the call fail when the path
    // itself is a symbolic link, and the mode is then left alone.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        fchmod(fd, 0600);
        close(fd);
    }
    for (const char* suffix : {"-wal", "-shm"})
        chmod((path + suffix).c_str(), 0600);
}

} // namespace

bool CResultsDb::Open(const std::string& path, bool check) {
    // The connection name is reused, so the previous connection has to be gone before addDatabase.
    Close();
    // Stands for each failure below that does not set a more exact fault.
    m_eOpenFault = EOpenFault::kOther;
    m_bCheckPassed = false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    MakePrivate(path);
    {
        // The inner block ends the life of `db`, because Close() removes the connection and Qt
        // requires that no QSqlDatabase copy is still in use by then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strConnection);
        db.setDatabaseName(Text(path));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open())
            m_strError = db.lastError().text();
    }
    if (!IsOpen()) {
        Close();
        return false;
    }
    // Runs before anything is read from or written to the tables. SQLite opens a file without
    // examining much of it, so damage may first show here and not in db.open().
    if (check && !QuickCheck()) {
        Close();
        return false;
    }
    // A newer station's file is left exactly as it is (WAL mode would change its header).
    const int version = SchemaVersion();
    // A version of -1 means that it could not be read; the fault and error text set by
    // SchemaVersion() then stay as they are.
    if (version < 0 || version > kSchemaVersion) {
        if (version > kSchemaVersion)
            m_strError = QStringLiteral("Results.db has schema %1, newer than this station's %2")
                             .arg(version)
                             .arg(kSchemaVersion);
        m_eOpenFault = version > kSchemaVersion ? EOpenFault::kNewer : m_eOpenFault;
        Close();
        return false;
    }
    // The journal mode cannot be switched inside a transaction, so it comes before Migrate(),
    // which opens one for each step.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") || !Migrate()) {
        Close();
        return false;
    }
    m_eOpenFault = EOpenFault::kNone;
    return true;
}

bool CResultsDb::QuickCheck() {
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    // The argument 1 ends the check at the first problem, as one is enough to reject the file. A
    // statement that fails for another reason, such as a lock held elsewhere, is not reported as
    // damage, so the caller does not move a sound file aside for it.
    if (!q.exec(QStringLiteral("PRAGMA quick_check(1)"))) {
        m_strError = q.lastError().text();
        if (IsDamagedCode(q.lastError()))
            m_eOpenFault = EOpenFault::kDamaged;
        return false;
    }
    // A sound file gives a single row, "ok". Any other text, or no row, counts as damage.
    const QString result = q.next() ? q.value(0).toString() : QString();
    if (result == QLatin1String("ok"))
        return m_bCheckPassed = true;
    m_strError = QStringLiteral("quick check: %1").arg(result);
    m_eOpenFault = EOpenFault::kDamaged;
    return false;
}

// Renames within the same folder and returns the new path, or an empty string with the reason in
// `error`. The connection must be closed first, which a failed Open has done.
std::string CResultsDb::MoveAside(const std::string& path, std::string* error) {
    const std::string stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    std::string aside = path + ".damaged-" + stamp;
    // A second move within the same second gets the ending "-2", the next "-3", so an earlier
    // damaged file is not overwritten.
    for (int n = 2; std::filesystem::exists(aside); ++n)
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        if (error)
            *error = ec.message();
        return std::string();
    }
    // SQLite finds these files by the database's name. Left behind, the old WAL would lie beside
    // the new database, and the moved file would lack the changes still held in it.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path + suffix, ignored))
            std::filesystem::rename(path + suffix, aside + suffix, ignored);
    }
    return aside;
}

// May be called repeatedly and without an open connection: Open calls it first and on its failure
// paths, the destructor at the end.
void CResultsDb::Close() {
    m_pLimits = std::make_unique<CLimitSets>(); // the ids are those of one file
    if (QSqlDatabase::contains(m_strConnection)) {
        // The temporary handle is gone at the end of this statement, before removeDatabase runs.
        // Passing false keeps the lookup from opening the connection again.
        QSqlDatabase::database(m_strConnection, false).close();
        QSqlDatabase::removeDatabase(m_strConnection);
    }
}

bool CResultsDb::IsOpen() const {
    return QSqlDatabase::contains(m_strConnection) &&
           QSqlDatabase::database(m_strConnection, false).isOpen();
}

// Only a damage code changes m_eOpenFault; after other errors the earlier value stands, which
// during Open is kOther.
bool CResultsDb::Exec(const QString& statement) {
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    if (q.exec(statement))
        return true;
    m_strError = q.lastError().text();
    if (IsDamagedCode(q.lastError()))
        m_eOpenFault = EOpenFault::kDamaged;
    return false;
}

// Returns -1 when the version cannot be read. A new, empty file has version 0, which makes Migrate
// run each step.
int CResultsDb::SchemaVersion() {
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        m_strError = q.lastError().text();
        if (IsDamagedCode(q.lastError()))
            m_eOpenFault = EOpenFault::kDamaged;
        return -1;
    }
    return q.value(0).toInt();
}

bool CResultsDb::Migrate() {
    const int version = SchemaVersion();
    if (version < 0)
        return false;
    if (version > kSchemaVersion) {
        m_strError = QStringLiteral("Results.db has schema %1, newer than this station's %2")
                         .arg(version)
                         .arg(kSchemaVersion);
        m_eOpenFault = EOpenFault::kNewer;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    // The statements and the new version number share one transaction, so a crash leaves the file
    // wholly at the old version or wholly at the new one. The lambda takes the statement array by
    // reference to keep its length for the loop.
    auto step = [&](auto& statements, int to) {
        db.transaction();
        for (const char* s : statements)
            if (!Exec(QString::fromUtf8(s))) {
                db.rollback();
                return false;
            }
        if (!Exec(QStringLiteral("PRAGMA user_version=%1").arg(to)) || !db.commit()) {
            db.rollback();
            return false;
        }
        return true;
    };
    if (version < 1 && !step(kSchemaV1, 1))
        return false;
    // Reads the tables of step 1 to give existing items placeholder names: item 7 becomes "item
    // 7".
    if (version < 2 && !step(kSchemaV2, 2))
        return false;
    // Its ALTER TABLE has no IF NOT EXISTS and would fail on a second run; that the version number
    // is committed with the step prevents one.
    if (version < 3 && !step(kSchemaV3, 3))
        return false;
    return true;
}

std::int64_t CResultsDb::PartCount() {
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    if (!q.exec(QStringLiteral("SELECT count(*) FROM parts")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// Finds the highest id that may go by age or by count, limits it to one step and deletes up to it.
// Returns the number of parts deleted, 0 when none is due, or -1 with the error in m_strError.
int CResultsDb::PruneStep(int keepDays, std::int64_t keepParts, std::int64_t nowMs, int maxParts) {
    QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    QSqlQuery q(db);
    // Part ids grow with time: the parts to go are those up to one id.
    std::int64_t lastId = 0;
    // Widened before the multiplication: 90 days are 7,776,000,000 ms, more than a 32-bit int
    // holds.
    const std::int64_t cutoffMs = nowMs - static_cast<std::int64_t>(keepDays) * 86'400'000;
    q.prepare(QStringLiteral("SELECT max(id) FROM parts WHERE time_ms < ?"));
    q.addBindValue(QVariant::fromValue<qlonglong>(cutoffMs));
    if (!q.exec() || !q.next())
        return m_strError = q.lastError().text(), -1;
    // Without a part that old, max(id) is NULL and reads as 0, so the age limit asks for nothing.
    lastId = q.value(0).toLongLong();
    // Skips the newest keepParts rows and takes the next. With ids 1 to 8 and keepParts 5, it
    // skips 8 to 4 and finds 3, so ids 1 to 3 are over the limit.
    q.prepare(QStringLiteral("SELECT id FROM parts ORDER BY id DESC LIMIT 1 OFFSET ?"));
    q.addBindValue(QVariant::fromValue<qlonglong>(keepParts));
    if (!q.exec())
        return m_strError = q.lastError().text(), -1;
    // The larger id wins, so a part goes as soon as either limit is passed.
    if (q.next())
        lastId = std::max<std::int64_t>(lastId, q.value(0).toLongLong());
    if (lastId <= 0)
        return 0;
    // A small step: at most maxParts of the oldest.
    q.prepare(QStringLiteral("SELECT id FROM parts WHERE id <= ? ORDER BY id LIMIT 1 OFFSET ?"));
    q.addBindValue(QVariant::fromValue<qlonglong>(lastId));
    q.addBindValue(maxParts - 1);
    if (!q.exec())
        return m_strError = q.lastError().text(), -1;
    // With maxParts 2,000 this is the 2,000th oldest part. When fewer are due there is no row and
    // the bound stays.
    if (q.next())
        lastId = q.value(0).toLongLong();
    if (!db.transaction())
        return m_strError = db.lastError().text(), -1;
    QSqlQuery ids(db);
    // The items key starts with item_id, so deleting by part_id alone would have to search the
    // whole table; going item by item makes each delete one range of the key. Every item with rows
    // must therefore be listed in item_names, or its rows would outlive their parts.
    if (!ids.exec(QStringLiteral("SELECT DISTINCT item_id FROM item_names")))
        return m_strError = ids.lastError().text(), db.rollback(), -1;
    QSqlQuery del(db);
    del.prepare(QStringLiteral("DELETE FROM items WHERE item_id = ? AND part_id <= ?"));
    while (ids.next()) {
        del.addBindValue(ids.value(0));
        del.addBindValue(QVariant::fromValue<qlonglong>(lastId));
        // The comma expression runs from left to right: the error text is saved before the
        // rollback, and -1 is what gets returned.
        if (!del.exec())
            return m_strError = del.lastError().text(), db.rollback(), -1;
    }
    del.prepare(QStringLiteral("DELETE FROM parts WHERE id <= ?"));
    del.addBindValue(QVariant::fromValue<qlonglong>(lastId));
    if (!del.exec())
        return m_strError = del.lastError().text(), db.rollback(), -1;
    // Counts the parts only, not their item rows, since it belongs to the last statement run on
    // `del`.
    const int deleted = del.numRowsAffected();
    if (!db.commit())
        return m_strError = db.lastError().text(), db.rollback(), -1;
    return deleted;
}

std::vector<std::string> CResultsDb::Products() {
    std::vector<std::string> products;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    // Read from item_names, which pruning does not touch, so a product stays listed after its last
    // part has gone. A failed query gives an empty list, just as a log without products does.
    if (q.exec(QStringLiteral("SELECT DISTINCT product FROM item_names ORDER BY product")))
        while (q.next())
            products.push_back(q.value(0).toString().toStdString());
    return products;
}

std::vector<SItemName> CResultsDb::ItemNames(const std::string& product) {
    std::vector<SItemName> names;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.prepare(QStringLiteral(
        "SELECT item_id, camera, name FROM item_names WHERE product = ? ORDER BY item_id"));
    q.addBindValue(Text(product));
    if (q.exec())
        while (q.next())
            names.push_back(
                {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString().toStdString()});
    return names;
}

// BETWEEN includes both ends: a part at exactly fromMs or toMs is counted. The index on product
// and time serves this query. Returns -1 on failure, which keeps it distinct from a count of 0.
std::int64_t CResultsDb::CountParts(const std::string& product, std::int64_t fromMs,
                                    std::int64_t toMs) {
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.prepare(
        QStringLiteral("SELECT count(*) FROM parts WHERE product = ? AND time_ms BETWEEN ? AND ?"));
    q.addBindValue(Text(product));
    q.addBindValue(QVariant::fromValue<qlonglong>(fromMs));
    q.addBindValue(QVariant::fromValue<qlonglong>(toMs));
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

std::int64_t CResultsDb::FirstPartMs(const std::string& product) {
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.prepare(QStringLiteral("SELECT min(time_ms) FROM parts WHERE product = ?"));
    q.addBindValue(Text(product));
    // min() over no rows still yields one row holding NULL, so the null test is what detects a
    // product without parts.
    if (!q.exec() || !q.next() || q.value(0).isNull())
        return -1;
    return q.value(0).toLongLong();
}

namespace {
// Reads columns by position: id, time_ms, operator, trigger, flags. A query passed in here has to
// select them in this order.
SPartRow ReadPart(const QSqlQuery& q) {
    SPartRow row;
    row.nId = q.value(0).toLongLong();
    row.nTimeMs = q.value(1).toLongLong();
    row.strOperator = q.value(2).toString().toStdString();
    row.strTrigger = q.value(3).toString().toStdString();
    part_flags::ReadFlags(q.value(4).toInt(), row);
    return row;
}
} // namespace

// Newest first, by id and not by time. The rows carry no product, as the caller has named it.
std::vector<SPartRow> CResultsDb::LatestParts(const std::string& product, int count) {
    std::vector<SPartRow> rows;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.prepare(QStringLiteral("SELECT id, time_ms, operator, trigger, flags FROM parts"
                             " WHERE product = ? ORDER BY id DESC LIMIT ?"));
    q.addBindValue(Text(product));
    q.addBindValue(count);
    if (q.exec())
        while (q.next())
            rows.push_back(ReadPart(q));
    return rows;
}

// The save and its changes go in as one transaction, so no save is left with part of its changes.
// Returns the new id, or 0 on failure; SQLite numbers these rows from 1, so 0 cannot be a real id,
// and the part log's writer relies on that.
std::int64_t CResultsDb::RecordTeachSave(const STeachSave& save) {
    QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    if (!db.transaction())
        return m_strError = db.lastError().text(), 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO teach_saves (time_ms, operator, what) VALUES (?,?,?)"));
    q.addBindValue(QVariant::fromValue<qlonglong>(save.nTimeMs));
    q.addBindValue(Text(save.strOperator));
    q.addBindValue(Text(save.strWhat));
    if (!q.exec())
        return m_strError = q.lastError().text(), db.rollback(), 0;
    // Has to be read before the change rows are inserted, as each insert replaces the last id.
    const qlonglong id = q.lastInsertId().toLongLong();
    q.prepare(QStringLiteral("INSERT INTO teach_changes (save_id, file, section, key, old_value,"
                             " new_value) VALUES (?,?,?,?,?,?)"));
    for (const STeachChange& c : save.changes) {
        q.addBindValue(id);
        q.addBindValue(Text(c.strFile));
        q.addBindValue(Text(c.strSection));
        q.addBindValue(Text(c.strKey));
        q.addBindValue(Text(c.strOldValue));
        q.addBindValue(Text(c.strNewValue));
        if (!q.exec())
            return m_strError = q.lastError().text(), db.rollback(), 0;
    }
    if (!db.commit())
        return m_strError = db.lastError().text(), db.rollback(), 0;
    return id;
}

std::vector<STeachSaveRow> CResultsDb::TeachSaves(int count) {
    std::vector<STeachSaveRow> rows;
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.prepare(QStringLiteral("SELECT id FROM teach_saves ORDER BY id DESC LIMIT ?"));
    q.addBindValue(count);
    if (!q.exec())
        return rows;
    // The ids are collected first, then each save is loaded by queries of its own. One that cannot
    // be loaded is left out, so fewer than `count` rows may come back.
    std::vector<std::int64_t> ids;
    while (q.next())
        ids.push_back(q.value(0).toLongLong());
    for (std::int64_t id : ids) {
        STeachSaveRow row;
        row.nId = id;
        if (TeachSaveById(id, row.save))
            rows.push_back(std::move(row));
    }
    return rows;
}

// An unknown id returns false and leaves `save` untouched. When the changes cannot be read, `save`
// is already partly filled, so use it only after true.
bool CResultsDb::TeachSaveById(std::int64_t id, STeachSave& save) {
    QSqlQuery q(QSqlDatabase::database(m_strConnection, false));
    q.prepare(QStringLiteral("SELECT time_ms, operator, what FROM teach_saves WHERE id = ?"));
    q.addBindValue(QVariant::fromValue<qlonglong>(id));
    if (!q.exec() || !q.next())
        return false;
    save = STeachSave{};
    save.nTimeMs = q.value(0).toLongLong();
    save.strOperator = q.value(1).toString().toStdString();
    save.strWhat = q.value(2).toString().toStdString();
    // teach_changes has no key of its own; its implicit rowid gives back the order in which
    // RecordTeachSave inserted the changes.
    q.prepare(QStringLiteral("SELECT file, section, key, old_value, new_value FROM teach_changes"
                             " WHERE save_id = ? ORDER BY rowid"));
    q.addBindValue(QVariant::fromValue<qlonglong>(id));
    if (!q.exec())
        return false;
    while (q.next())
        save.changes.push_back(
            {q.value(0).toString().toStdString(), q.value(1).toString().toStdString(),
             q.value(2).toString().toStdString(), q.value(3).toString().toStdString(),
             q.value(4).toString().toStdString()});
    return true;
}
