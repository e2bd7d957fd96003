#pragma once

#include <QString>

namespace zv {

// Passwords and password-hint answers are kept only as Argon2id hash strings (libsodium's
// crypto_pwhash_str format, at most 128 characters).
QString hashPassword(const QString& password);
// True when password matches the stored hash. A stored text that is not a hash never matches.
bool verifyPassword(const QString& storedHash, const QString& password);

}  // namespace zv
