#pragma once
// A fixed-width, NUL-terminated GBK text field as it lies in the model and in the project file.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstring>

// A fixed-width text field given by its bytes and width: the text up to the first NUL, or the whole width
// when a damaged file left no terminator.
inline QByteArray fixedText(const char *bytes, int width)
{
    const void *nul = std::memchr(bytes, 0, size_t(width));
    const int len = nul ? int(static_cast<const char *>(nul) - bytes) : width;
    return QByteArray(bytes, len);
}

// Stores value and its terminator in a field of `width` bytes; the bytes after the terminator keep what
// they held. A text longer than width - 1 bytes is refused (returns false, field unchanged): nothing is
// ever cut short silently, and no write can overrun the field or lose its terminator.
inline bool setFixedText(char *bytes, int width, const QByteArray &value)
{
    if (value.size() > width - 1 || value.contains('\0'))
        return false;
    std::memcpy(bytes, value.constData(), size_t(value.size()));
    bytes[value.size()] = 0;
    return true;
}

template <int Width> struct FixedText {
    static_assert(Width >= 1);
    static constexpr int width = Width;
    static constexpr int maxBytes = Width - 1; // room for the terminator

    char bytes[Width];

    QByteArray text() const { return fixedText(bytes, Width); }
    // The same bytes without a copy, valid while the field is.
    QByteArrayView view() const
    {
        const void *nul = std::memchr(bytes, 0, size_t(Width));
        return QByteArrayView(bytes, nul ? static_cast<const char *>(nul) - bytes : Width);
    }
    bool setText(const QByteArray &value) { return setFixedText(bytes, Width, value); }
};
