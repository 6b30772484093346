#pragma once
// The station's Modbus TCP server for the machine's PLC, section [Modbus] of "setup.ini":
// where it listens, whom it lets in, and the product numbers the PLC may select.
#include <map>
#include <optional>
#include <string>
#include <vector>

struct SPlcSettings {
    std::string strHost;                 // the address listened on ("127.0.0.1", "192.168.3.10")
    int nPort = 0;                       // 0: any free port (tests)
    std::vector<std::string> allowFrom;  // IPv4 addresses let in; empty: any
    int nMaxClients = 4;                 // connections at once
    std::map<int, std::string> products; // Product1=616405_001 ... (number -> product name)

    bool IsOn() const { return !strHost.empty(); }
};

// "ADDRESS:PORT" (an IPv4 address, PORT 0..65535). Nothing for any other text.
std::optional<std::pair<std::string, int>> ParsePlcListen(const std::string& text);
// "10.0.0.5, 10.0.0.6" or blanks between: each an IPv4 address. Nothing when one is not.
std::optional<std::vector<std::string>> ParsePlcAllowFrom(const std::string& text);

// The product numbers of a product table ("Product1" .. "Product99").
constexpr int kPlcProductsMax = 99;

// Reads [Modbus] Listen, AllowFrom, MaxClients (1..16) and Product1..Product99. Without Listen
// the server is off (IsOn false); a Listen, AllowFrom or product name that does not parse is
// said through Report and leaves the server off (a server open to anyone by mistake is worse
// than none).
SPlcSettings ReadPlcSettings();
