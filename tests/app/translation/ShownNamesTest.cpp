// The stored item names and the engine's reasons as each build shows them: English words in the
// English build, the stored names and Chinese reasons in the Chinese one, and for every reason
// of a region or the pattern the region to teach.
#include "ShownNames.h"
#include "InspectReasons.h"
#include "InspectionItem.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

#include <set>

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "shown_names_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

const QRegularExpression kCjk(QStringLiteral("[\\x{3000}-\\x{9FFF}]"));

class ShownNames : public ::testing::Test {
protected:
    void SetUp() override { App(); }
    void Chinese() {
        ASSERT_TRUE(m_translator.load(QStringLiteral(TORVANE_ZH_QM)));
        QCoreApplication::installTranslator(&m_translator);
    }
    void TearDown() override { QCoreApplication::removeTranslator(&m_translator); }
    QTranslator m_translator;
};

TEST_F(ShownNames, EveryItemIsEnglishInTheEnglishBuildAndAsStoredInTheChinese) {
    std::set<QString> english;
    for (const ItemDescription& d : ItemTable()) {
        const QString shown = ShownItemName(d.storedName);
        EXPECT_FALSE(shown.contains(kCjk)) << d.storedName << " -> " << shown.toStdString();
        english.insert(shown);
    }
    EXPECT_EQ(english.size(), ItemTable().size()); // no two items read alike
    Chinese();
    for (const ItemDescription& d : ItemTable())
        EXPECT_EQ(ShownItemName(d.storedName), QString::fromUtf8(d.storedName));
    // A name of no table (a newer station's item in an older database) shows as stored.
    EXPECT_EQ(ShownItemName("螺距"), QString::fromUtf8("螺距"));
}

TEST_F(ShownNames, EveryReasonOfAMisfitNamesTheRegionToTeachInBothBuilds) {
    const std::set<QString> regions = {"C0", "C1", "R0", "CCD2", "CCD3"};
    for (const char* r : reason::kAll) {
        SCOPED_TRACE(r);
        const QString region = ReasonRegion(r);
        EXPECT_TRUE(regions.count(region)) << region.toStdString();
        EXPECT_EQ(ShownReason(r), QString::fromUtf8(r));
        EXPECT_EQ(ReasonTeachHint(r),
                  region == "R0" ? QString("Teach pattern") : "Teach " + region);
        if (region != "R0") {
            EXPECT_TRUE(ShownReason(r).contains(region));
        }
    }
    EXPECT_EQ(ItemWithTeachHint("头径尺寸", reason::kHeadEdgeNotFound), "Head diameter: Teach C0");
    EXPECT_EQ(ItemWithTeachHint("塞孔", reason::kShankNotInRegion),
              "Plugged recess: Teach CCD3"); // as the reason says, whatever the item
    Chinese();
    for (const char* r : reason::kAll) {
        SCOPED_TRACE(r);
        const QString region = ReasonRegion(r);
        EXPECT_TRUE(ShownReason(r).contains(kCjk)) << ShownReason(r).toStdString();
        EXPECT_TRUE(ReasonTeachHint(r).startsWith(QString::fromUtf8("教导")));
        if (region != "R0") {
            EXPECT_TRUE(ShownReason(r).contains(region) && ReasonTeachHint(r).contains(region));
        }
    }
    EXPECT_EQ(ItemWithTeachHint("头径尺寸", reason::kHeadEdgeNotFound),
              QString::fromUtf8("头径尺寸: 教导 C0"));
}

TEST_F(ShownNames, AReasonOfNoRegionShowsAsTheEngineGaveItAndNamesNothingToTeach) {
    for (const char* r : {"tail not found", "", "minimum above maximum"}) {
        EXPECT_EQ(ShownReason(r), QString::fromUtf8(r));
        EXPECT_TRUE(ReasonTeachHint(r).isEmpty());
        EXPECT_TRUE(ReasonRegion(r).isEmpty());
    }
    EXPECT_EQ(ItemWithTeachHint("头高", "head not found"), "Head height");
}

} // namespace
