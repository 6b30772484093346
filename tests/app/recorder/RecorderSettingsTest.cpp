// The recorder's settings: a password written into the database connection string is refused
// (it belongs in a password file), the defaults follow from the client id.
#include "RecorderSettings.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(RecorderSettings, APasswordInTheConnectionStringIsFound) {
    struct SCase {
        const char* conninfo;
        bool holds;
    };
    // The pairs mark the borders of the search. A passfile names a file and is allowed, though its
    // name begins like the forbidden key. The key counts in capitals and with spaces around the
    // equals sign. In a URL, a colon before the @ brings a password, while the one in db:5432
    // brings a port.
    const SCase cases[] = {
        {"host=db dbname=plant user=torvane", false},
        {"host=db dbname=plant user=torvane passfile=/etc/torvane/pgpass", false},
        {"host=db password=secret", true},
        {"host=db PASSWORD = secret", true},
        {"postgresql://torvane:secret@db/plant", true},
        {"postgresql://torvane@db:5432/plant", false},
        {"postgresql://db/plant?password=secret", true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(ConninfoHoldsPassword(c.conninfo), c.holds) << c.conninfo;
}

TEST(RecorderSettings, TheFileIsReadAndTheJournalIsNamedAfterTheClient) {
    CTempFolder folder;
    const std::string path = folder / "recorder.ini";
    // The Database value holds equals signs itself, so a line may be split only at its first one.
    // The unnamed stream closes at the end of the statement, which puts the text on disk before it
    // is read.
    std::ofstream(path) << "[Recorder]\nBroker=broker.plant:8883\nDatabase=host=db dbname=plant\n"
                           "ClientId=hall 2/rec\nShareGroup=plant\nRetentionMonths=24\n";
    SRecorderSettings s;
    std::string problem;
    ASSERT_TRUE(ReadRecorderSettings(path, s, problem)) << problem;
    ASSERT_TRUE(FinishRecorderSettings(path, s, problem)) << problem;
    EXPECT_EQ(s.strBrokerHost, "broker.plant");
    EXPECT_EQ(s.nBrokerPort, 8883);
    EXPECT_EQ(s.strDatabase, "host=db dbname=plant");
    // The space and the slash become underscores. The id goes into the journal's file name, where
    // a slash would point into another folder.
    EXPECT_EQ(s.strClientId, "hall_2_rec");
    EXPECT_EQ(s.nRetentionMonths, 24);
    EXPECT_EQ(s.strJournal, folder / "recorder-hall_2_rec.journal");

    // Opening the stream again empties the file, so nothing of the first settings remains. Reading
    // then succeeds, and it is the finishing step that refuses.
    std::ofstream(path) << "[Recorder]\nDatabase=host=db password=secret\n";
    SRecorderSettings withPassword;
    ASSERT_TRUE(ReadRecorderSettings(path, withPassword, problem));
    EXPECT_FALSE(FinishRecorderSettings(path, withPassword, problem));
    EXPECT_NE(problem.find("password file"), std::string::npos) << problem;
}
