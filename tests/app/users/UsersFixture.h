#pragma once
// A temporary application folder for the operators' tests, and raw access to its table that
// bypasses CUserDatabase (to plant rows and to see exactly what is stored).
#include "AppUtil.h"
#include "TempFolder.h"
#include "UserDatabase.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

// Made once and never destroyed: a static QApplication would be destroyed at exit after
// Qt SQL's own globals, and its clean-up routine would then touch them.
inline QApplication& App() {
    static int argc = 1;
    static char name[] = "app_users_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

using Row = std::pair<QString, QVariant>; // U_Name, U_Code (a null QVariant is SQL NULL)

class CUsersFixture : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_FALSE(m_folder.Path().empty());
        CAppUtil::OverrideAppFolder(m_folder.Path());
    }
    void TearDown() override { CAppUtil::OverrideAppFolder(std::string()); }

    std::string DatabaseFile() const { return m_folder / "Database/Ovasco.db"; }

    // Runs `body` on a connection of its own to the database file.
    template <typename F> void WithRawDatabase(F body) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
            db.setDatabaseName(QString::fromStdString(DatabaseFile()));
            ASSERT_TRUE(db.open());
            body(db);
        }
        QSqlDatabase::removeDatabase("raw");
    }

    void InsertRaw(const QString& name, const QVariant& code) {
        WithRawDatabase([&](QSqlDatabase& db) {
            QSqlQuery query(db);
            query.prepare("INSERT INTO \"User\" (U_Name, U_Code) VALUES (?, ?)");
            query.addBindValue(name);
            query.addBindValue(code);
            ASSERT_TRUE(query.exec());
        });
    }

    std::vector<Row> RawRows() {
        std::vector<Row> rows;
        WithRawDatabase([&](QSqlDatabase& db) {
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec("SELECT U_Name, U_Code FROM \"User\" ORDER BY rowid"));
            while (query.next())
                rows.emplace_back(query.value(0).toString(), query.value(1));
        });
        return rows;
    }

    CTempFolder m_folder;
};
