#pragma once
// What a record keeps to prove which bytes the device received, without letting anyone who reads the record
// test guesses of the secrets in those bytes at hash speed. The commands a download sends are known from the
// project except for the MQTT password and the device key, so a plain hash of them (what records of older
// versions keep as "sha256") lets a reader try passwords as fast as SHA-256 runs. The proof is
// PBKDF2-HMAC-SHA256 over the bytes with a random salt of its own and many iterations: each guess costs as
// much as the download's record did, and one record's work says nothing about another's.
//
// The proof as stored: "pbkdf2-sha256$ITERATIONS$COMMANDS$SALT$HASH" (SALT in base64, HASH in lower-case
// hex). COMMANDS is how many of the download's commands were sent (all, or up to the one that failed), so a
// check knows which bytes to hash again; the byte count is not kept, since it would tell a secret's length.
#include <QByteArray>
#include <QString>
#include <optional>

namespace recordproof {

// The iterations a new proof takes (OWASP's figure for PBKDF2-HMAC-SHA256, 2023).
inline constexpr int Iterations = 600000;

struct Proof {
    int iterations = 0;
    int commands = 0;
    QByteArray salt;
    QByteArray hash; // 32 bytes
};

// A new proof of bytes, the first commands of a download, with a fresh salt.
QString make(const QByteArray &bytes, int commands);
// The parts of a stored proof; nothing when text is not one.
std::optional<Proof> parse(const QString &text);
// Whether bytes are those proof was made of.
bool matches(const Proof &proof, const QByteArray &bytes);
// The hash as hex, for a short reference in lists (its first characters).
QString digestHex(const QString &text);

} // namespace recordproof
