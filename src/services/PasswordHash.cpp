/*
 * Hashes and checks passwords in libsodium's Argon2id string format. Both entry points initialise
 * the library first. The cost for new hashes follows a flag local to this file, which the test
 * hook switches on and which then stays on for the rest of the process.
 */
#include "services/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace zv {

namespace {
bool g_minimalCost = false;

void ensureSodium() {
    // The function-local static runs sodium_init once per process; if it failed, every later call
    // throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}
}  // namespace

QString hashPassword(const QString& password) {
    ensureSodium();
    const QByteArray pwd = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const unsigned long long ops =
        g_minimalCost ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = g_minimalCost ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, pwd.constData(), static_cast<unsigned long long>(pwd.size()), ops, mem) != 0)
        throw std::runtime_error("密码散列失败：内存不足。");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& storedHash, const QString& password) {
    ensureSodium();
    const QByteArray hash = storedHash.trimmed().toLatin1();
    // Text without the Argon2id prefix, or too long to fit libsodium's buffer with its terminator,
    // is refused before verification.
    if (!hash.startsWith("$argon2id$") || hash.size() >= crypto_pwhash_STRBYTES) return false;
    const QByteArray pwd = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), pwd.constData(),
                                    static_cast<unsigned long long>(pwd.size())) == 0;
}

void useMinimalPasswordCostForTests() {
    g_minimalCost = true;
}

}  // namespace zv
