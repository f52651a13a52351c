#pragma once
// Text in the model, the project file and the AT commands is GBK. These are the only conversions.
#include <QByteArray>
#include <QString>

namespace gbk {

// Decodes GBK bytes (no terminator expected).
QString decode(const QByteArray &bytes);

// Encodes to GBK. Returns false in *ok when a character has no GBK form.
QByteArray encode(const QString &text, bool *ok = nullptr);

// True when every character of text has a GBK form.
bool canEncode(const QString &text);

// Number of GBK bytes text takes (a Chinese character counts two); -1 when it cannot be encoded.
int byteLength(const QString &text);

} // namespace gbk
