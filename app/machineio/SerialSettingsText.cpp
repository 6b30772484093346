/*
 * Writes serial settings as comma-separated text and reads such text back into line parameters.
 * Reading splits the text at its commas and then checks the fields from left to right, stopping at
 * the first bad one, so the error describes that one alone. The number of fields, not their
 * content, decides whether a parity field is expected.
 */
#include "SerialSettingsText.h"

#include "ValueForms.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

std::string BuildSettingsString(const CSerialSettings& settings) {
    std::string text = FormatInteger(settings.m_nBitRate) + ",";
    const std::string& parity = settings.m_strParity;
    // Comparing at most four characters lets "None" match with anything after it, while a shorter
    // string never matches. A name that fits no branch adds no field, and ParseInto later reads
    // the shorter text as no parity.
    if (parity.compare(0, 4, "None") == 0)
        text += "n,";
    else if (parity.compare(0, 4, "Even") == 0)
        text += "e,";
    else if (parity.compare(0, 3, "Odd") == 0)
        text += "o,";
    return text + FormatInteger(settings.m_nDataBits) + "," + FormatInteger(settings.m_nStopBits);
}

namespace {

std::vector<std::string> SplitFields(const std::string& text) {
    std::vector<std::string> fields;
    std::string::size_type begin = 0;
    for (;;) {
        const std::string::size_type comma = text.find(',', begin);
        // At the last field comma is npos, and the huge length makes substr run to the end. Empty
        // text gives one empty field, and "9600,,8,1" gives four.
        fields.push_back(text.substr(begin, comma - begin));
        if (comma == std::string::npos)
            return fields;
        begin = comma + 1;
    }
}

// A whole field of decimal digits with an optional minus sign; anything else fails.
bool ParseNumber(const std::string& field, long* value) {
    // Checked before strtol, which would skip leading blanks and accept a plus sign.
    if (field.empty() || field.find_first_not_of("-0123456789") != std::string::npos)
        return false;
    // strtol sets errno on overflow but does not clear it, so an older error would otherwise fail
    // a good number.
    errno = 0;
    char* end = nullptr;
    *value = std::strtol(field.c_str(), &end, 10);
    // A minus sign inside the field passes the character check, but strtol stops there: "5-3"
    // leaves end at "-" and fails.
    return errno == 0 && *end == '\0' && end != field.c_str();
}

bool Fail(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

bool ParseInto(const std::string& text, CLineParameters* line, std::string* error) {
    const std::vector<std::string> fields = SplitFields(text);
    if (fields.size() != 3 && fields.size() != 4)
        return Fail(error, "settings text \"" + text + "\" is not rate,[parity,]data,stop");
    // Index of the next unread field. With four fields, parity is 1, data bits 2 and stop bits 3;
    // with three, data bits are 1 and stop bits 2.
    std::size_t next = 0;
    long rate = 0;
    if (!ParseNumber(fields[next++], &rate) || rate <= 0 || rate > INT_MAX)
        return Fail(error, "bit rate \"" + fields[0] + "\" is not a positive number");
    line->m_lBitRate = rate;
    line->m_cParity = 0;
    if (fields.size() == 4) {
        const std::string& letter = fields[next++];
        if (letter != "n" && letter != "e" && letter != "o")
            return Fail(error, "parity \"" + letter + "\" is not n, e or o");
        line->m_cParity = letter[0];
    }
    long dataBits = 0;
    // The index moves on only after the check, so the message can still name the rejected field.
    if (!ParseNumber(fields[next], &dataBits) || dataBits < 5 || dataBits > 8)
        return Fail(error, "data bits \"" + fields[next] + "\" are not 5 to 8");
    ++next;
    long stopBits = 0;
    if (!ParseNumber(fields[next], &stopBits) || (stopBits != 1 && stopBits != 2))
        return Fail(error, "stop bits \"" + fields[next] + "\" are not 1 or 2");
    line->m_nDataBits = static_cast<int>(dataBits);
    line->m_nStopBits = static_cast<int>(stopBits);
    return true;
}

} // namespace

std::optional<CLineParameters> ParseSettingsString(const std::string& text, std::string* error) {
    CLineParameters line;
    // A failed parse may leave line partly filled; it is local and dropped here.
    if (!ParseInto(text, &line, error))
        return std::nullopt;
    return line;
}
