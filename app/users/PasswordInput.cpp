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

enum class ELine { Read, End, TooLong };

// One line of standard input without its "\n" (and a "\r" before it): End at end of input
// before any character, TooLong (and nothing more read) past kMaxPasswordBytes, so a stream
// without line ends cannot fill the memory.
ELine ReadLine(std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() > kMaxPasswordBytes) // room for a "\r" before the line end
            return ELine::TooLong;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kMaxPasswordBytes)
        return ELine::TooLong;
    return any ? ELine::Read : ELine::End;
}

ELine ReadHidden(const char* prompt, std::string& line) {
    struct termios hidden = s_savedTerminal;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    hidden.c_lflag |= ECHONL;
    s_bEchoOff = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    // The prompt only once echo is off: what is typed after it is never shown.
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    const ELine read = ReadLine(line);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &s_savedTerminal);
    s_bEchoOff = 0;
    return read;
}
} // namespace

bool ReadNewPassword(QString& password, QString& error) {
    std::string first;
    std::string second;
    bool ok = false;
    const QString tooLong =
        QStringLiteral("the password is longer than %1 bytes").arg(kMaxPasswordBytes);
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &s_savedTerminal) == 0) {
        signal(SIGINT, RestoreAndExit);
        signal(SIGTERM, RestoreAndExit);
        signal(SIGHUP, RestoreAndExit);
        const ELine one = ReadHidden("New password: ", first);
        const ELine two = one == ELine::Read ? ReadHidden("Retype new password: ", second) : one;
        if (one == ELine::TooLong || two == ELine::TooLong)
            error = tooLong;
        else if (one != ELine::Read || two != ELine::Read)
            error = QStringLiteral("no password was entered");
        else if (first != second)
            error = QStringLiteral("the two passwords differ");
        else
            ok = true;
    } else {
        switch (ReadLine(first)) {
        case ELine::End:
            error = QStringLiteral("no password on standard input");
            break;
        case ELine::TooLong:
            error = tooLong;
            break;
        case ELine::Read:
            ok = true;
            break;
        }
    }
    if (ok && first.empty()) {
        error = QStringLiteral("the password is empty");
        ok = false;
    }
    // Nobody could type it at the login.
    if (ok && first.find('\0') != std::string::npos) {
        error = QStringLiteral("the password holds a NUL byte");
        ok = false;
    }
    if (ok)
        password = QString::fromLocal8Bit(first.data(), static_cast<qsizetype>(first.size()));
    Wipe(first);
    Wipe(second);
    return ok;
}
