#pragma once
// Secrets (the MQTT password, the device key) never appear in what is shown, printed or logged, also where
// the device echoes them back in its reply.
#include "Model.h"
#include "SettingsFields.h"

#include <QByteArray>
#include <QList>

// The masked form of a secret (the settings table's MaskedSecretText, as bytes).
inline const QByteArray SecretMaskText = QByteArray(MaskedSecretText);

// text with every occurrence of each non-empty secret replaced by mask. When the text was cut at its cap
// (cut), a beginning of a secret at its very end is replaced as well: the rest was cut away. Control bytes
// (a zero byte, an escape, a line end) between a secret's characters do not hide it: a display drops or
// escapes them and would show the rest.
QByteArray maskSecretTexts(QByteArray text, const QList<QByteArray> &secrets, const QByteArray &mask, bool cut);

// The length of the longest end of text that begins one of the secrets (read as maskSecretTexts reads
// them); 0 when there is none.
qsizetype secretBeginningAtEnd(const QByteArray &text, const QList<QByteArray> &secrets);

// The secrets of a project's settings, as the device receives them (GBK), the empty ones left out.
QList<QByteArray> settingsSecrets(const TProjectSettings &settings);
// withSecretsMasked(settings), the settings with their secrets masked, is the settings table's.
