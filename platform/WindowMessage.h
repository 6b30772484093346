#pragma once
// The one-line text form of a message to a window addressed by its title.
//
// Wire format (one line, ended by '\n'; a '\r' before it is ignored):
//     <kind> <message> <wParam> <lParam>
// <kind> is "send" (the receiver answers after its handler ran) or "post" (the receiver
// answers at once and handles the message later); a line without the kind word, e.g.
// "0x0010 0 0", is a send. <message> is hexadecimal with a "0x" prefix (at most 8 digits),
// the parameters are decimal, optionally negative. Fields are separated by spaces or tabs.
// The receiver answers one line: "ok" when the message was accepted, "error" when the line
// was malformed, too long or the peer is not allowed to talk to it.
#include <optional>
#include <string>
#include <string_view>

inline constexpr unsigned kWmClose = 0x0010;
// The launcher's request to restart the station in another language; lParam = language code.
inline constexpr unsigned kWmSwitchLanguage = 0x07F2;

// Longest line a receiver reads, newline included; longer input is refused.
inline constexpr std::size_t kMaxWindowMessageLine = 128;

enum class WindowMessageKind { Send, Post };

struct CWindowMessage {
    WindowMessageKind kind = WindowMessageKind::Send;
    unsigned nMessage = 0;
    long wParam = 0;
    long lParam = 0;
};

// Parses one line without its '\n'. Nothing on any deviation from the format above
// (unknown kind word, missing or extra fields, out-of-range numbers, stray characters).
std::optional<CWindowMessage> ParseWindowMessageLine(std::string_view line);

// The line for `message`, "\n" included, e.g. "post 0x07F2 0 1\n".
std::string FormatWindowMessageLine(const CWindowMessage& message);
