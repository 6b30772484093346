/*
 * Checks the polling rules by which CCarrierTrigger turns the level of a line into show and hide
 * actions. Each table row is a script that PollScript plays into a new trigger, and the letters it
 * returns are compared with the expected ones.
 */
#include "CarrierTrigger.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Polls the trigger with a script of line states ('H' high, 'L' low) and writes one letter per
// poll: '-' nothing, 'S' show, 'X' hide.
std::string PollScript(const std::string& line) {
    // A new trigger for each script, so no count or shown state carries over from the row before.
    CCarrierTrigger trigger;
    std::string actions;
    for (char state : line) {
        switch (trigger.Poll(state == 'H')) {
        case CCarrierTrigger::Action::None:
            actions += '-';
            break;
        case CCarrierTrigger::Action::Show:
            actions += 'S';
            break;
        case CCarrierTrigger::Action::Hide:
            actions += 'X';
            break;
        }
    }
    return actions;
}

// `line` and `actions` have equal length: the letter at a position answers the poll at that
// position.
struct TriggerCase {
    const char* what;
    const char* line;
    const char* actions;
};

} // namespace

TEST(CarrierTrigger, FollowsTheCarrierLineByItsCountingRules) {
    // In "HHHHLHHHLHHHH" the 4th poll shows and the 5th hides. Polls 6 to 8 reach only three highs
    // before the low at 9 restarts the count, so the next show comes at poll 13.
    const TriggerCase cases[] = {
        {"a pulse of three highs never shows", "HHHLHHHL", "--------"},
        {"the fourth consecutive high shows", "HHHH", "---S"},
        {"a line held high shows exactly once", "HHHHHHHHHHHHHH", "---S----------"},
        {"a line held low does nothing", "LLLLL", "-----"},
        {"one low poll hides", "HHHHHHL", "---S--X"},
        {"a second low poll does nothing more", "HHHHLL", "---SX-"},
        {"after a hide only four more highs show again", "HHHHLHHHLHHHH", "---SX-------S"},
        {"a low poll restarts the count before a show", "HHLHHHH", "------S"},
    };
    for (const TriggerCase& c : cases)
        EXPECT_EQ(PollScript(c.line), c.actions) << c.what << ": " << c.line;
}
