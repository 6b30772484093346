#pragma once
// Operators' passwords as Argon2id hash strings (libsodium crypto_pwhash_str). Any thread.
//
// The cost is libsodium's "interactive" level (2 passes, 64 MiB): a login check takes a
// fraction of a second on the station and the tests stay quick.
#include <QByteArray>
#include <QString>

// The hash string for `password` (its UTF-8 bytes), or an empty string when hashing failed
// (libsodium not usable or out of memory; the reason goes to standard error).
QString HashPassword(const QString& password);

// True when `hash` is a hash string that `password` verifies against. A malformed hash
// (for example a password stored in the clear by another tool) never verifies.
bool VerifyPassword(const QString& password, const QString& hash);
