#pragma once
// Talking to other programs' windows by their title.
#include "WindowTitle.h"

#include <string>

// Sends the close message to windows titled `title` until none is left (a window that cannot
// be reached is given up after a few tries, so a hung peer cannot hold the station).
void CloseWindowsTitled(const std::string& title);

// Posts the message to the first window titled `title`; false when there is none.
bool PostToWindowTitled(const std::string& title, unsigned message, long wParam, long lParam);
