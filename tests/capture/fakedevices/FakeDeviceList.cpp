/*
 * Turns the description text into camera records, afresh on each call and with no state kept in
 * between. ReadFakeDevices loads the whole file and hands it to ParseFakeDevices, which trims each
 * line, splits it at the bars and sorts the extras into the stall flag and the properties. A file
 * that cannot be opened gives the same empty list as one without cameras, so a caller cannot tell
 * them apart.
 */
#include "FakeDeviceList.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = line.find('|', start);
        // After the last bar the count is huge and substr stops at the end of the line. "a | b |"
        // gives "a", "b" and an empty field.
        fields.push_back(Trim(line.substr(start, bar - start)));
        if (bar == std::string::npos) {
            return fields;
        }
        start = bar + 1;
    }
}

} // namespace

std::vector<SFakeDeviceLine> ParseFakeDevices(const std::string& text) {
    std::vector<SFakeDeviceLine> devices;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields = SplitFields(line);
        // Padding makes the five reads below valid for short lines; fields after the fifth are not
        // read.
        fields.resize(std::max<std::size_t>(fields.size(), 5));
        SFakeDeviceLine device;
        device.strPath = fields[0];
        device.strName = fields[1];
        device.strSerial = fields[2];
        device.strCaps = fields[3];
        std::istringstream extras(fields[4]);
        std::string word;
        while (extras >> word) {
            if (word == "stall") {
                device.bStall = true;
            } else if (word.find('=') != std::string::npos) {
                device.properties.push_back(word);
            }
        }
        if (!device.strPath.empty() && !device.strCaps.empty()) {
            devices.push_back(std::move(device));
        }
    }
    return devices;
}

std::vector<SFakeDeviceLine> ReadFakeDevices() {
    const char* file = std::getenv("TORVANE_FAKE_DEVICES");
    if (file == nullptr || *file == '\0') {
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseFakeDevices(text.str());
}
