#pragma once
// A fixed-width, NUL-terminated GBK text field as it lies in the model and in the project file.
#include <QByteArray>
#include <QString>
#include <cstring>

template <int Width> struct FixedText {
    static_assert(Width >= 1);
    static constexpr int width = Width;
    static constexpr int maxBytes = Width - 1; // room for the terminator

    char bytes[Width];

    // The text up to the first NUL, or the whole width when a damaged file left no terminator.
    QByteArray text() const
    {
        const void *nul = std::memchr(bytes, 0, Width);
        const int len = nul ? int(static_cast<const char *>(nul) - bytes) : Width;
        return QByteArray(bytes, len);
    }

    // Stores text and its terminator; the bytes after the terminator keep what they held.
    // A text longer than maxBytes is refused (returns false, field unchanged): nothing is ever
    // cut short silently, and no write can overrun the field or lose its terminator.
    bool setText(const QByteArray &value)
    {
        if (value.size() > maxBytes || value.contains('\0'))
            return false;
        std::memcpy(bytes, value.constData(), size_t(value.size()));
        bytes[value.size()] = 0;
        return true;
    }
};
