#pragma once
#include <QString>

// The text of the About box: the program's version and release date, in the program's language.
QString aboutText();
// "NAME VERSION", the answer of every program's --version.
QString versionLine(const QString &programName);
