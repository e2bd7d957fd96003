#pragma once

#include <QString>

namespace zv {

// Passwords and password-hint answers are kept only as Argon2id hash strings (libsodium's
// crypto_pwhash_str format, at most 128 characters).
QString hashPassword(const QString& password);
// True when password matches the stored hash. A stored text that is not a hash never matches.
bool verifyPassword(const QString& storedHash, const QString& password);

// For test programs only (the program and zorvanctl never call it): hashes made afterwards in this
// process use libsodium's smallest Argon2id cost instead of the interactive one, so that the thousands
// of account sets the tests create do not each spend 64 MiB and a tenth of a second on the empty admin
// password. A stored hash names its own cost, so both kinds verify alike.
void useMinimalPasswordCostForTests();

}  // namespace zv
