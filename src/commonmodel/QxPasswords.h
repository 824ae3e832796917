#pragma once

// Passwords as Argon2id strings: made, verified and renewed, the clear text wiped after use.

#include <QString>

#include <cstddef>

namespace corvix {

// The cost of new hashes (libsodium's interactive limits at start).
struct TPasswordCost {
    unsigned long long OpsLimit;
    std::size_t MemLimit;
};
TPasswordCost& PasswordCost();

// An Argon2id string ("$argon2id$...").
bool IsPasswordHash(const QString& text);
// The Argon2id string of the clear text at the current cost; EPermaError when hashing fails.
QString HashPassword(const QString& clear);
// The clear text matches the Argon2id string (false for any other text).
bool VerifyPassword(const QString& hash, const QString& clear);
// The string was made at another cost than the current one.
bool PasswordNeedsRehash(const QString& hash);
// The two texts are equal, compared in time independent of where they differ.
bool SameSecret(const QString& a, const QString& b);
// Overwrites the characters of the text (when it holds them alone) and empties it.
void WipeText(QString& text);

}  // namespace corvix
