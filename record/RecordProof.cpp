/*
 * Makes, parses and checks the stored proof text: make derives a PBKDF2-HMAC-SHA256 hash with a
 * fresh random salt and joins the parts with '$', parse splits and bounds them, and matches
 * derives again with the stored salt and iterations and compares the results.
 */
#include "RecordProof.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace recordproof {

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
// A stored proof asking for more is refused rather than run: it could make a check take hours.
constexpr int MostIterations = 100000000;

// A 32-byte key from OpenSSL; empty when PKCS5_PBKDF2_HMAC does not report success, which both
// make and matches treat as no hash.
QByteArray derive(const QByteArray &bytes, const QByteArray &salt, int iterations)
{
    QByteArray hash(HashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(
        bytes.constData(), int(bytes.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
        int(salt.size()), iterations, EVP_sha256(), HashBytes, reinterpret_cast<unsigned char *>(hash.data()));
    return ok == 1 ? hash : QByteArray();
}

} // namespace

QString make(const QByteArray &bytes, int commands)
{
    QByteArray salt(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes) != 1)
        return {}; // no proof rather than a weak one; the record says so by its empty field
    const QByteArray hash = derive(bytes, salt, Iterations);
    if (hash.isEmpty())
        return {};
    // Five parts in the order parse reads them, e.g. pbkdf2-sha256$600000$12$ then the salt as
    // base64, then 64 hex digits.
    return QStringList{Scheme, QString::number(Iterations), QString::number(commands),
                       QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toHex())}
        .join(QLatin1Char('$'));
}

std::optional<Proof> parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('$'));
    if (parts.size() != 5 || parts.at(0) != Scheme)
        return std::nullopt;
    Proof p;
    bool iterationsOk = false, commandsOk = false;
    p.iterations = parts.at(1).toInt(&iterationsOk);
    p.commands = parts.at(2).toInt(&commandsOk);
    p.salt = QByteArray::fromBase64(parts.at(3).toLatin1());
    p.hash = QByteArray::fromHex(parts.at(4).toLatin1());
    // An unreadable number, an iteration count outside 1 to MostIterations, a negative command
    // count, an empty salt or a hash that does not decode to 32 bytes each reject the text.
    if (!iterationsOk || !commandsOk || p.iterations < 1 || p.iterations > MostIterations || p.commands < 0 ||
        p.salt.isEmpty() || p.hash.size() != HashBytes)
        return std::nullopt;
    return p;
}

bool matches(const Proof &proof, const QByteArray &bytes)
{
    const QByteArray hash = derive(bytes, proof.salt, proof.iterations);
    // CRYPTO_memcmp takes the same time wherever the bytes differ; a failed derive gives an empty
    // hash, so the size test fails first.
    return hash.size() == proof.hash.size() &&
           CRYPTO_memcmp(hash.constData(), proof.hash.constData(), size_t(hash.size())) == 0;
}

// Empty for any text that parse refuses.
QString digestHex(const QString &text)
{
    const std::optional<Proof> p = parse(text);
    return p ? QString::fromLatin1(p->hash.toHex()) : QString();
}

} // namespace recordproof
