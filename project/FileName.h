#pragma once
// File names the program cannot use as given. A name whose bytes are no text in the system's file name
// encoding (a GBK name copied from another system onto a UTF-8 one) reaches the program with replacement
// characters: opened it looks missing, written it would create a file of another name.
#include <QString>

// Why path cannot be used, as a sentence naming it; empty when it can.
QString unusableFileNameReason(const QString &path);
