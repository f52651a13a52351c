#pragma once
#include <QString>

// The program's own texts are written in the sources as UTF-8 literals.
inline QString u(const char *text)
{
    return QString::fromUtf8(text);
}
