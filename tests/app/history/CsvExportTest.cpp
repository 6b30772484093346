/*
 * Stores inspected parts in a results database under the fixture's folder, exports one product and
 * time range to CSV, and compares the file's lines with hand-worked text. The writing CResultsDb
 * goes out of scope before a test opens its own on the same path, so what is exported has been
 * read back from the database. Item n of a part measures the base value given to MakePart plus n,
 * which is where the expected numbers come from. Cell formatting and the suggested file name are
 * checked by direct calls, without a database.
 */
#include "CsvExport.h"
#include "HistoryFixture.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace {

class CsvExportTest : public CHistoryFixture {
protected:
    void Fill(int parts) {
        CResultsDb db;
        ASSERT_TRUE(db.Open(DbPath()));
        std::vector<SInspectedPart> list;
        for (int i = 0; i < parts; ++i)
            list.push_back(MakePart(1'700'000'000'000 + i * 1000, 0.25 + i, 2));
        // Holds both a comma and double quotes, so the cell has to be quoted and its inner quotes
        // doubled. The guard is for Fill(1), where there is no second part.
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
    // The range 0 to 2'000'000'000'000 ms encloses the parts, which start at 1'700'000'000'000.
    ASSERT_EQ(ExportCsv(db, "P1", 0, 2'000'000'000'000, path,
                        [&](std::int64_t done, std::int64_t total) {
                            reported.push_back(done);
                            EXPECT_EQ(total, 3);
                            return true;
                        }),
              ECsvResult::kWritten);
    // The default locale is process-wide, so it is put back before later tests run.
    QLocale::setDefault(QLocale::c());
    const QStringList lines =
        QString::fromUtf8(ReadFileText(path).c_str()).split("\r\n", Qt::SkipEmptyParts);
    // The header and three parts; SkipEmptyParts drops the empty piece after a final line break.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains(QString::fromUtf8("头径尺寸1"))) << lines[0].toStdString();
    // A byte-order mark first: spreadsheets read the Chinese names right only with it.
    EXPECT_EQ(ReadFileText(path).substr(0, 3), "\xEF\xBB\xBF");
    // fromUtf8 drops the leading byte-order mark, so the first column name starts the line.
    EXPECT_TRUE(lines[0].startsWith("time,operator,trigger,part,CCD1,CCD2,CCD3,reason,"))
        << lines[0].toStdString();
    // Item 1 of part 0: 0.25 + 1; item 2: 2.25, within [2, 4].
    EXPECT_TRUE(lines[1].endsWith(",1.25,OK,2.25,OK")) << lines[1].toStdString();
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
            list.push_back(MakePart(1'700'000'000'000 + i * 1000, 0.5 + i * 0.125, 3));
            // P2 falls 1 ms after each P1 part, so the two alternate in time order; its items
            // measure 71, 72 and 73, values that P1 never has.
            list.push_back(MakePart(1'700'000'000'000 + i * 1000 + 1, 70, 3, "P2"));
        }
        list[2].items.resize(2);                          // P1's second part: items 1, 2
        list[4].items[1].eVerdict = EItemVerdict::kError; // P1's third part: item 2 failed
        // The stored 0 must not reach the file: the expected line has an empty value cell before
        // ERR.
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
    // The item this part lacks still takes its two columns, value and verdict, both empty.
    EXPECT_TRUE(lines[2].endsWith(",1.625,OK,2.625,OK,,")) << lines[2].toStdString();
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
    // Returning false from the progress callback cancels the export; here that happens at the
    // first report of 512 parts or more, out of 1000.
    EXPECT_EQ(ExportCsv(db, "P1", 0, 2'000'000'000'000, path,
                        [](std::int64_t done, std::int64_t) { return done < 512; }),
              ECsvResult::kCancelled);
    EXPECT_EQ(ReadFileText(path), "earlier\n");
    // Counts the folder's direct entries only, so files inside Database/ don't matter.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()),
                            std::filesystem::directory_iterator()),
              2); // Database/ and the file: no temporary left behind
}

TEST_F(CsvExportTest, UnwritableTargetFailsWithAReason) {
    Fill(1);
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    std::string error;
    // The folder "missing" is not created by the test, so the target can't be opened there.
    EXPECT_EQ(
        ExportCsv(db, "P1", 0, 2'000'000'000'000, m_folder / "missing/out.csv", nullptr, &error),
        ECsvResult::kFailed);
    EXPECT_FALSE(error.empty());
}

// Text cells a spreadsheet would run as a formula get a leading apostrophe; numbers, which are
// written apart from text, stay numbers and never take the exponent form.
TEST(CsvCellTest, FormulaLikeTextIsNeutralisedAndNumbersStayNumbers) {
    // The apostrophe goes in before the quoting: "=1,2" becomes '=1,2 and is then quoted for its
    // comma. Only the first character counts, so "a=b" stays as it is.
    const std::pair<std::string, std::string> texts[] = {
        {"alice", "alice"},
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+1", "'+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\r=1", "\"'\r=1\""},
        {"=1,2", "\"'=1,2\""},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const auto& [text, cell] : texts)
        EXPECT_EQ(CsvTextCell(text), cell) << text;
    // Ten significant digits are kept, as 1/3 shows, and large or small values are written out in
    // full. -1.25 gets no apostrophe, unlike the text "-2+3".
    const std::pair<double, std::string> numbers[] = {
        {6.599027923e-05, "0.00006599027923"},
        {-1.25, "-1.25"},
        {120, "120"},
        {1.0 / 3, "0.3333333333"},
        {2.5e12, "2500000000000"},
        {0, "0"},
    };
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(CsvNumber(value), text) << value;
}

// A timed-out part and an item that could not be measured say why in the reason column; a
// hostile operator name and item name reach the file neutralised.
TEST_F(CsvExportTest, ReasonsAndHostileCellsAsWritten) {
    {
        CResultsDb db;
        ASSERT_TRUE(db.Open(DbPath()));
        std::vector<SInspectedPart> list;
        for (int i = 0; i < 3; ++i)
            list.push_back(MakePart(1'700'000'000'000 + i * 1000, 6.599027923e-05, 2));
        list[0].strOperator = "=cmd|' /C calc'!A0";
        list[1].bTimedOut = true;
        list[1].bPartOk = false;
        list[2].items[1].eVerdict = EItemVerdict::kError;
        list[2].items[1].strReason = "no edge";
        // Renamed in each part, because the name ends up in the header rather than in the lines.
        for (SInspectedPart& part : list)
            part.items[0].strName = "@head";
        ASSERT_TRUE(db.InsertParts(list));
    }
    CResultsDb db;
    ASSERT_TRUE(db.Open(DbPath()));
    const std::string path = m_folder / "out.csv";
    ASSERT_EQ(ExportCsv(db, "P1", 0, 2'000'000'000'000, path, nullptr), ECsvResult::kWritten);
    const QStringList lines =
        QString::fromUtf8(ReadFileText(path).c_str()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    // The name heads two columns, value and verdict, and both headings get the apostrophe.
    EXPECT_TRUE(lines[0].endsWith(",reason,'@head,'@head OK,头径尺寸2,头径尺寸2 OK"))
        << lines[0].toStdString();
    // Item 1 is 1 + 0.00006599027923; ten significant digits give 1.000065990, written without its
    // last zero.
    EXPECT_TRUE(lines[1].contains(",'=cmd|' /C calc'!A0,lock,OK,OK,,,,1.00006599,"))
        << lines[1].toStdString();
    // Part is NG while CCD1 stays OK; CCD2 and CCD3 are empty, then comes the reason.
    EXPECT_TRUE(lines[2].contains(",NG,OK,,,time-out,")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(",头径尺寸2: no edge,1.00006599,OK,,ERR"))
        << lines[3].toStdString();
    EXPECT_EQ(ReadFileText(path).find("e-0"), std::string::npos);
}

TEST(CsvCellTest, SuggestedNameHoldsStationProductAndRange) {
    const std::int64_t from = QDateTime(QDate(2027, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
    const std::int64_t to = QDateTime(QDate(2027, 1, 4), QTime(9, 0)).toMSecsSinceEpoch();
    // Only the dates enter the name; the times 8:00 and 9:00 are left out.
    EXPECT_EQ(SuggestedCsvName("st-04", "M6x20", from, to),
              "st-04_M6x20_2027-01-01_2027-01-04.csv");
    // Slashes and spaces become underscores while dots stay, so "../M 6" turns into ".._M_6" and
    // the name holds no path separator.
    EXPECT_EQ(SuggestedCsvName("a/b", "../M 6", from, to), "a_b_.._M_6_2027-01-01_2027-01-04.csv");
}

} // namespace
