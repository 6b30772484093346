/*
 * Turns the [Modbus] section into settings that are either usable or off. The two parsers only
 * check text and return nothing for a bad value; ReadPlcSettings decides what a bad value costs. A
 * wrong Listen or AllowFrom keeps the server off, while a wrong MaxClients or product name costs
 * only that entry. IsOn tests the host, so the host is filled in only after both parsers have
 * succeeded.
 */
#include "PlcSettings.h"

#include "Diagnostics.h"
#include "SetupFile.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// inet_pton takes only the full dotted form: a host name, a short form such as "10.1" or a blank
// inside fails.
bool IsIpv4(const std::string& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsSafeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

std::optional<std::pair<std::string, int>> ParsePlcListen(const std::string& text) {
    const std::string listen = Trimmed(text);
    const auto colon = listen.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string host = listen.substr(0, colon), port = listen.substr(colon + 1);
    // Five digits at most keep atoi from overflowing: "99999" still converts and is then refused
    // as above 65535. Digits only also rules out a sign or a blank after the colon.
    if (!IsIpv4(host) || port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const int number = std::atoi(port.c_str());
    if (number > 65535)
        return std::nullopt;
    return std::make_pair(host, number);
}

std::optional<std::vector<std::string>> ParsePlcAllowFrom(const std::string& text) {
    std::vector<std::string> addresses;
    std::string word;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (c == ',' || c == ' ' || c == '\t' || c == ';') {
            if (!word.empty() && !IsIpv4(word))
                return std::nullopt;
            if (!word.empty())
                addresses.push_back(word);
            word.clear();
        } else
            word += c;
    }
    return addresses;
}

SPlcSettings ReadPlcSettings() {
    SPlcSettings settings;
    const std::string listen = ReadSetting({"Modbus", "Listen", "", 64});
    if (Trimmed(listen).empty())
        return settings;
    const auto where = ParsePlcListen(listen);
    const std::string allow = ReadSetting({"Modbus", "AllowFrom", "", 1024});
    const auto allowed = ParsePlcAllowFrom(allow);
    // When both are wrong, only Listen is reported.
    if (!where || !allowed) {
        Report("[Modbus] %s=\"%s\" is not %s; the PLC server stays off\n",
               where ? "AllowFrom" : "Listen", where ? allow.c_str() : listen.c_str(),
               where ? "a list of IPv4 addresses" : "ADDRESS:PORT (an IPv4 address)");
        return settings;
    }
    const std::string clients = Trimmed(ReadSetting({"Modbus", "MaxClients", "4", 10}));
    // atoi gives 0 for a text that does not start with a number, which falls outside the range and
    // keeps the default.
    const int maxClients = std::atoi(clients.c_str());
    if (maxClients >= 1 && maxClients <= 16)
        settings.nMaxClients = maxClients;
    else
        Report("[Modbus] MaxClients=\"%s\" is not 1..16; %d is used\n", clients.c_str(),
               settings.nMaxClients);
    for (int n = 1; n <= kPlcProductsMax; ++n) {
        const std::string key = "Product" + std::to_string(n);
        const std::string name = Trimmed(ReadSetting({"Modbus", key, "", 256}));
        if (name.empty())
            continue;
        if (!IsSafeName(name)) {
            Report("[Modbus] %s=\"%s\" is not a folder name inside Prod; it is left out\n",
                   key.c_str(), name.c_str());
            continue;
        }
        settings.products[n] = name;
    }
    settings.strHost = where->first;
    settings.nPort = where->second;
    settings.allowFrom = *allowed;
    return settings;
}
