#pragma once
// Secrets (the MQTT password, the device key) never appear in what is shown or printed, also where the
// device echoes them back in its reply.
#include <QByteArray>
#include <QList>

// text with every occurrence of each non-empty secret replaced by mask. When the text was cut at its cap
// (cut), a beginning of a secret at its very end is replaced as well: the rest was cut away.
QByteArray maskSecretTexts(QByteArray text, const QList<QByteArray> &secrets, const QByteArray &mask, bool cut);
