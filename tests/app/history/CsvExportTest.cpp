/*
 * Exports parts from a real results database to a CSV file and checks the text, the progress
 * reports and the outcome. Each test first writes its parts through one CResultsDb, then opens
 * another on the same file and passes it to ExportCsv. The written file is split at its CRLF line
 * ends, giving a header and one line per part. Two further tests check that a cancelled export
 * keeps the earlier file and that a failed one gives a reason.
 */
#include "CsvExport.h"
#include "HistoryFixture.h"

#include <QLocale>
#include <QStringList>

namespace {

class CsvExportTest : public CHistoryFixture {
protected:
    // Part i is stamped i seconds after the first and measures 0.25 + i before MakePart adds the
    // item number. Part 2 therefore has 3.25 for item 1, above its limit of 3.
    void Fill(int parts) {
        CResultsDb db;
        ASSERT_TRUE(db.Open(DbPath()));
        std::vector<SInspectedPart> list;
        for (int i = 0; i < parts; ++i)
            list.push_back(MakePart(1'700'000'000'000 + i * 1000, 0.25 + i, 2));
        // A comma and quotes in one name force the export to quote the field; a single part has no
        // second entry to change.
        if (parts > 1)
            list[1].strOperator = "o'neil, \"the\" second";
        ASSERT_TRUE(db.InsertParts(list));
    }
};

TEST_F(CsvExportTest, ExportReadsBackWithChineseHeaderAndPointDecimals) {
    QLocale::setDefault(QLocale(QLocale::German)); // a comma decimal locale must not leak in
    Fill(3);
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    const std::string path = m_folder / "out.csv";
    std::vector<std::int64_t> reported;
    // The range from 0 to 2'000'000'000'000 ms takes in all the stamps, which start at 1.7 million
    // million. Returning true lets the export go on.
    ASSERT_EQ(ExportCsv(db, "P1", 0, 2'000'000'000'000, path,
                        [&](std::int64_t done, std::int64_t total) {
                            reported.push_back(done);
                            EXPECT_EQ(total, 3);
                            return true;
                        }),
              ECsvResult::kWritten);
    // The default locale belongs to the whole process, so it is put back for the code that
    // follows.
    QLocale::setDefault(QLocale::c());
    const QStringList lines =
        QString::fromUtf8(ReadFileText(path).c_str()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains(QString::fromUtf8("头径尺寸1"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].startsWith("time,operator,trigger,part,CCD1,CCD2,CCD3,"));
    // Item 1 of part 0: 0.25 + 1; item 2: 2.25, within [2, 4].
    EXPECT_TRUE(lines[1].endsWith(",1.25,OK,2.25,OK")) << lines[1].toStdString();
    // A field holding a comma or a quote is wrapped in quotes, and each quote inside it is
    // doubled.
    EXPECT_TRUE(lines[2].contains("\"o'neil, \"\"the\"\" second\""));
    EXPECT_TRUE(lines[3].contains(",NG,")); // 2.25 + 1 > 3 for item 1
    EXPECT_EQ(reported.back(), 3);
}

// Two products taking turns part by part, a part that measured fewer items and an item that
// could not be measured: each line carries its own part's values in its item's columns.
TEST_F(CsvExportTest, LinesKeepTheirOwnValuesAmongAnotherProductsParts) {
    {
        CResultsDb db;
        ASSERT_TRUE(db.Open(DbPath()));
        std::vector<SInspectedPart> list;
        for (int i = 0; i < 4; ++i) {
            // Steps of 0.125 are exact in binary, so the values print as short decimals that can
            // be compared as text.
            list.push_back(MakePart(1'700'000'000'000 + i * 1000, 0.5 + i * 0.125, 3));
            // Each P2 part lies 1 ms after a P1 part, inside the exported range, so the product
            // alone keeps it out. Its item 1 measures 70 + 1, the 71 searched for at the end.
            list.push_back(MakePart(1'700'000'000'000 + i * 1000 + 1, 70, 3, "P2"));
        }
        list[2].items.resize(2);                              // P1's second part: items 1, 2
        list[4].items[1].eVerdict = EItemVerdict::kError; // P1's third part: item 2 failed
        list[4].items[1].dValue = 0;
        ASSERT_TRUE(db.InsertParts(list));
    }
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    const std::string path = m_folder / "out.csv";
    ASSERT_EQ(ExportCsv(db, "P1", 0, 2'000'000'000'000, path, nullptr), ECsvResult::kWritten);
    const QStringList lines =
        QString::fromUtf8(ReadFileText(path).c_str()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].endsWith(",1.5,OK,2.5,OK,3.5,OK")) << lines[1].toStdString();
    // An item the part did not measure leaves both its value and its verdict empty, so the line
    // keeps its column count.
    EXPECT_TRUE(lines[2].endsWith(",1.625,OK,2.625,OK,,")) << lines[2].toStdString();
    // A failed item has an empty value too, but its verdict is ERR; the stored 0 must not show up
    // as a measurement.
    EXPECT_TRUE(lines[3].endsWith(",1.75,OK,,ERR,3.75,OK")) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].endsWith(",1.875,OK,2.875,OK,3.875,OK")) << lines[4].toStdString();
    EXPECT_EQ(ReadFileText(path).find(",71,"), std::string::npos); // nothing of P2
}

TEST_F(CsvExportTest, CancelLeavesTheEarlierFileAsItWas) {
    Fill(1000);
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    const std::string path = m_folder / "out.csv";
    WriteFileText(path, "earlier\n");
    // The callback asks to stop once 512 or more parts are reported, which is why 1000 are filled
    // in.
    EXPECT_EQ(ExportCsv(db, "P1", 0, 2'000'000'000'000, path,
                        [](std::int64_t done, std::int64_t) { return done < 512; }),
              ECsvResult::kCancelled);
    EXPECT_EQ(ReadFileText(path), "earlier\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()),
                            std::filesystem::directory_iterator()),
              2); // Database/ and the file: no temporary left behind
}

TEST_F(CsvExportTest, UnwritableTargetFailsWithAReason) {
    Fill(1);
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    std::string error;
    EXPECT_EQ(
        ExportCsv(db, "P1", 0, 2'000'000'000'000, m_folder / "missing/out.csv", nullptr, &error),
        ECsvResult::kFailed);
    EXPECT_FALSE(error.empty());
}

} // namespace
