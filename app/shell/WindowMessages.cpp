#include "WindowMessages.h"

#include <set>

void CloseWindowsTitled(const std::string& title) {
    std::set<std::string> unreachable;
    for (int round = 0; round < 32; ++round) {
        bool sent = false;
        for (const std::string& endpoint : ListWindowEndpoints(title)) {
            if (unreachable.count(endpoint))
                continue;
            if (SendWindowMessage(endpoint, kWmClose, 0, 0, 2000))
                sent = true;
            else
                unreachable.insert(endpoint);
            break; // look again after each close
        }
        if (!sent && ListWindowEndpoints(title).size() <= unreachable.size())
            return;
    }
}

bool PostToWindowTitled(const std::string& title, unsigned message, long wParam, long lParam) {
    for (const std::string& endpoint : ListWindowEndpoints(title)) {
        if (PostWindowMessage(endpoint, message, wParam, lParam))
            return true;
    }
    return false;
}
