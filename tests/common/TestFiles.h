#pragma once
// Files for tests: the checked-in sample projects, and whole files as bytes.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace testfiles {

// A file of tests/data (each test program is built with CLOUDCFG_TEST_DATA naming that folder).
inline QString dataFile(const char *name)
{
    return QStringLiteral(CLOUDCFG_TEST_DATA "/") + QString::fromUtf8(name);
}

// The whole file; a file that cannot be read fails the test and gives no bytes.
inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

inline void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The bytes of a value as they lie in memory (the model's structures are the file's layout).
template <typename T> QByteArray bytesOf(const T &v)
{
    return QByteArray(reinterpret_cast<const char *>(&v), sizeof(T));
}

} // namespace testfiles
