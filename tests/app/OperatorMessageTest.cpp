// The second line of the operator's messages: what failed and what follows.
#include "OperatorMessage.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

TEST(OperatorMessage, SecondLineNamesSubjectProblemAndConsequenceLeavingOutWhatIsEmpty) {
    const struct {
        const char* subject;
        const char* problem;
        const char* consequence;
        const char* second;
    } cases[] = {
        {"/dev/ttyS0", "permission denied", "the targets will not lock from the contact",
         "/dev/ttyS0: permission denied — the targets will not lock from the contact"},
        {"eSkin.sdt", "not found", "", "eSkin.sdt: not found"},
        {"", "no database file Database/Ovasco.db", "nobody can log in",
         "no database file Database/Ovasco.db — nobody can log in"},
    };
    // Only the parts that are present bring their separator: without a subject the ": " goes too,
    // and without a consequence the " — " goes too, so neither line starts or ends with loose
    // punctuation.
    for (const auto& c : cases) {
        const QString text =
            MessageWithDetail(QString::fromUtf8("无法连接到数据库!"), QString::fromUtf8(c.subject),
                              QString::fromUtf8(c.problem), QString::fromUtf8(c.consequence));
        // The headline stays whole on the first line, and the detail follows after one line break.
        // Both sides are decoded with fromUtf8 because the headline and the long dash are not
        // ASCII.
        EXPECT_EQ(text, QString::fromUtf8("无法连接到数据库!\n") + QString::fromUtf8(c.second));
    }
}

// The argument is an errno value. EACCES and EPERM share one wording, so the text can't be used to
// tell them apart.
TEST(OperatorMessage, CommonSystemErrorsReadPlainly) {
    EXPECT_EQ(SystemErrorText(ENOENT), "not found");
    EXPECT_EQ(SystemErrorText(EACCES), "permission denied");
    EXPECT_EQ(SystemErrorText(EPERM), "permission denied");
    EXPECT_EQ(SystemErrorText(EROFS), "read-only file system");
    EXPECT_EQ(SystemErrorText(ENOSPC), "disk full");
    EXPECT_EQ(SystemErrorText(EBUSY), "in use by another program");
    // The wording for EIO isn't fixed here, so the test asks only for some text.
    EXPECT_FALSE(SystemErrorText(EIO).isEmpty()); // as the system says it
}

} // namespace
