#include "PasswordInput.h"

#include <csignal>
#include <cstdio>
#include <sodium.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {
// The terminal settings to restore if the operator interrupts while echo is off.
struct termios s_savedTerminal;
volatile sig_atomic_t s_bEchoOff = 0;

void RestoreAndExit(int signalNumber) {
    if (s_bEchoOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &s_savedTerminal);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void Wipe(std::string& text) {
    if (!text.empty())
        sodium_memzero(&text[0], text.size());
    text.clear();
}

// One line of standard input without its "\n" (and a "\r" before it). False at end of input
// before any character.
bool ReadLine(std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

bool ReadHidden(const char* prompt, std::string& line) {
    struct termios hidden = s_savedTerminal;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    hidden.c_lflag |= ECHONL;
    s_bEchoOff = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    // The prompt only once echo is off: what is typed after it is never shown.
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    const bool read = ReadLine(line);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &s_savedTerminal);
    s_bEchoOff = 0;
    return read;
}
} // namespace

bool ReadNewPassword(QString& password, QString& error) {
    std::string first;
    std::string second;
    bool ok = false;
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &s_savedTerminal) == 0) {
        signal(SIGINT, RestoreAndExit);
        signal(SIGTERM, RestoreAndExit);
        signal(SIGHUP, RestoreAndExit);
        if (!ReadHidden("New password: ", first) || !ReadHidden("Retype new password: ", second))
            error = QStringLiteral("no password was entered");
        else if (first != second)
            error = QStringLiteral("the two passwords differ");
        else
            ok = true;
    } else if (!ReadLine(first)) {
        error = QStringLiteral("no password on standard input");
    } else {
        ok = true;
    }
    if (ok && first.empty()) {
        error = QStringLiteral("the password is empty");
        ok = false;
    }
    if (ok)
        password = QString::fromLocal8Bit(first.data(), static_cast<qsizetype>(first.size()));
    Wipe(first);
    Wipe(second);
    return ok;
}
