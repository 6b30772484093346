#include "PasswordHash.h"

#include "Diagnostics.h"

#include <sodium.h>

namespace {
// sodium_init may be called any number of times and from any thread; the first answer says
// whether the library is usable at all.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The UTF-8 bytes of a password, wiped when the holder goes.
class CSecretBytes {
public:
    explicit CSecretBytes(const QString& text) : m_bytes(text.toUtf8()) {}
    ~CSecretBytes() {
        if (!m_bytes.isEmpty())
            sodium_memzero(m_bytes.data(), static_cast<size_t>(m_bytes.size()));
    }
    CSecretBytes(const CSecretBytes&) = delete;
    CSecretBytes& operator=(const CSecretBytes&) = delete;

    const char* Data() const { return m_bytes.constData(); }
    unsigned long long Size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};
} // namespace

QString HashPassword(const QString& password) {
    if (!SodiumReady()) {
        Report("the password library cannot be initialised\n");
        return QString();
    }
    CSecretBytes secret(password);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, secret.Data(), secret.Size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        Report("hashing a password failed (out of memory)\n");
        return QString();
    }
    return QString::fromLatin1(hash);
}

bool VerifyPassword(const QString& password, const QString& hash) {
    if (!SodiumReady())
        return false;
    const QByteArray stored = hash.toLatin1();
    // crypto_pwhash_str_verify needs the terminating zero within crypto_pwhash_STRBYTES.
    if (stored.isEmpty() || stored.size() >= static_cast<int>(crypto_pwhash_STRBYTES) ||
        stored.contains('\0'))
        return false;
    CSecretBytes secret(password);
    return crypto_pwhash_str_verify(stored.constData(), secret.Data(), secret.Size()) == 0;
}
