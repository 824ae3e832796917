/*
 * Wraps libsodium's crypto_pwhash for Argon2id strings. Every public function that calls into
 * libsodium first runs StartSodium. Clear text is carried as UTF-8 in TSecretBytes, which zeroes
 * its buffer when it is destroyed. The cost in PasswordCost is used both for new hashes and to
 * decide whether a stored hash needs renewing.
 */
#include "QxPasswords.h"

#include "PermaBase.h"

#include <QByteArray>

#include <sodium.h>

#include <algorithm>

namespace corvix {

namespace {

// The UTF-8 bytes of a text, wiped when it goes.
class TSecretBytes {
public:
    explicit TSecretBytes(const QString& text) : bytes_(text.toUtf8()) {}
    // sodium_memzero is used so the wipe cannot be optimized away.
    ~TSecretBytes() { sodium_memzero(bytes_.data(), std::size_t(bytes_.size())); }
    // Copying is forbidden so that only one buffer holds the secret and gets wiped.
    TSecretBytes(const TSecretBytes&) = delete;
    TSecretBytes& operator=(const TSecretBytes&) = delete;
    const char* Data() const { return bytes_.constData(); }
    unsigned long long Size() const { return static_cast<unsigned long long>(bytes_.size()); }

private:
    QByteArray bytes_;
};

void StartSodium()
{
    // sodium_init returns 0 on first success and 1 when already initialised, so only a negative
    // result raises and repeated calls are harmless.
    if (sodium_init() < 0)
        throw EPermaError(QStringLiteral("Impossibile inizializzare la libreria crittografica"));
}

}  // namespace

TPasswordCost& PasswordCost()
{
    // The cost is mutable. Raising it makes existing hashes report a needed rehash, and
    // CheckPassword then renews them.
    static TPasswordCost cost{crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
    return cost;
}

bool IsPasswordHash(const QString& text)
{
    return text.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

QString HashPassword(const QString& clear)
{
    StartSodium();
    const TSecretBytes bytes(clear);
    // Zero-initialised buffer of crypto_pwhash_STRBYTES, into which libsodium writes a
    // NUL-terminated string.
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str_alg(out, bytes.Data(), bytes.Size(), PasswordCost().OpsLimit, PasswordCost().MemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw EPermaError(QStringLiteral("Impossibile calcolare l'impronta della password"));
    // The Argon2id string is ASCII, so Latin-1 decoding is exact.
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& hash, const QString& clear)
{
    // A text that is not an Argon2id string, or is too long to fit in a crypto_pwhash_STRBYTES
    // buffer with its terminator, is refused without calling libsodium.
    if (!IsPasswordHash(hash) || hash.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false;
    StartSodium();
    const QByteArray stored = hash.toLatin1();
    const TSecretBytes bytes(clear);
    return crypto_pwhash_str_verify(stored.constData(), bytes.Data(), bytes.Size()) == 0;
}

bool PasswordNeedsRehash(const QString& hash)
{
    StartSodium();
    const QByteArray stored = hash.toLatin1();
    return crypto_pwhash_str_needs_rehash(stored.constData(), PasswordCost().OpsLimit, PasswordCost().MemLimit) != 0;
}

bool SameSecret(const QString& a, const QString& b)
{
    StartSodium();
    const TSecretBytes first(a);
    const TSecretBytes second(b);
    // Texts whose UTF-8 lengths differ return false without comparing bytes; equal lengths are
    // compared with sodium_memcmp.
    return first.Size() == second.Size() && sodium_memcmp(first.Data(), second.Data(), std::size_t(first.Size())) == 0;
}

void WipeText(QString& text)
{
    // Writing through begin() on a shared string would first detach a private copy, so a shared
    // buffer is only cleared.
    if (!text.isDetached()) {
        text.clear();
        return;
    }
    // The characters are overwritten with null characters before the string is emptied.
    std::fill(text.begin(), text.end(), QChar());
    text.clear();
}

}  // namespace corvix
