// [Modbus] Listen and AllowFrom as the server reads them.
#include "PlcSettings.h"

#include <gtest/gtest.h>

// A parsed address is a pair with the port second. Spaces around the text are accepted but not
// inside the port, 0 is a valid port while 65536 is one too many, and a host name is refused.
TEST(PlcSettings, ListenIsAnIpv4AddressAndAPort) {
    struct SCase {
        const char* text;
        bool bParses;
        int nPort;
    };
    const SCase cases[] = {
        {"127.0.0.1:1502", true, 1502}, {" 192.168.3.10:502 ", true, 502},
        {"0.0.0.0:0", true, 0},         {"127.0.0.1", false, 0},
        {"127.0.0.1:65536", false, 0},  {"plc.local:502", false, 0},
        {"127.0.0.1:-1", false, 0},     {":502", false, 0},
        {"127.0.0.1:50 2", false, 0},
    };
    for (const SCase& c : cases) {
        const auto listen = ParsePlcListen(c.text);
        EXPECT_EQ(listen.has_value(), c.bParses) << c.text;
        // A refused text has no port to compare, so nPort counts only where bParses is true.
        if (listen && c.bParses) {
            EXPECT_EQ(listen->second, c.nPort) << c.text;
        }
    }
}

TEST(PlcSettings, AllowFromIsAListOfIpv4Addresses) {
    // Empty text is a valid, empty list, distinct from a refusal.
    EXPECT_EQ(ParsePlcAllowFrom(""), std::vector<std::string>{});
    EXPECT_EQ(ParsePlcAllowFrom("10.0.0.5, 10.0.0.6;10.0.0.7 10.0.0.8"),
              (std::vector<std::string>{"10.0.0.5", "10.0.0.6", "10.0.0.7", "10.0.0.8"}));
    // One bad entry refuses the whole list, even after a good address.
    EXPECT_FALSE(ParsePlcAllowFrom("10.0.0.5, plc"));
    EXPECT_FALSE(ParsePlcAllowFrom("10.0.0.0/24"));
}
