#include "AtomicFile.h"

#include "FileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace atomicfile {

namespace {

// The texts of this file are translated under the context "AtomicFile".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(AtomicFile)
};

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

Outcome failed(Failure failure, const QString &message)
{
    return {failure, message};
}

// Asks the system to put the file's data on the disk; false when it reports an error.
bool syncToDisk(QFileDevice &file)
{
    const int handle = file.handle();
    if (handle < 0)
        return false;
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}

// The file a symbolic link at path leads to (path itself when it is none).
QFileInfo resolvedTarget(const QString &path)
{
    QFileInfo target(QFileInfo(path).absoluteFilePath());
    for (int hops = 0; hops < 32 && target.isSymLink(); ++hops)
        target = QFileInfo(target.symLinkTarget());
    return target;
}

Outcome createFailure(const QString &path, const QFileInfo &target, const QString &reason)
{
    const QFileInfo folder(target.absolutePath());
    QString why = reason;
    if (!folder.exists())
        why = Tr::tr("文件夹“%1”不存在。").arg(shown(folder.filePath()));
    else if (!folder.isDir())
        why = Tr::tr("“%1”不是文件夹。").arg(shown(folder.filePath()));
    return failed(Failure::Create, Tr::tr("无法创建文件“%1”：%2").arg(shown(path), why));
}

// Writes every byte, flushes and syncs; the system's reason when any of it fails, empty otherwise.
QString writeAll(QFileDevice &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 put = file.write(bytes.constData() + done, bytes.size() - done);
        if (put <= 0)
            return file.errorString();
        done += put;
    }
    if (!file.flush())
        return file.errorString();
    if (!syncToDisk(file))
        return Tr::tr("数据未能写入磁盘。");
    file.close();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return {};
}

// Renames from over to, replacing a file there in one step; the system's reason when it cannot.
QString renameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()), MOVEFILE_REPLACE_EXISTING))
        return {};
    return qt_error_string(int(GetLastError()));
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    return qt_error_string(errno);
#endif
}

// Gives the finished file at tempPath the permissions of the file it replaces, or those of an ordinary new
// document (it was created private), and renames it over target; the system's reason when the rename fails.
QString replaceTarget(const QString &tempPath, const QFileInfo &target)
{
    if (target.exists() && !target.isDir())
        QFile::setPermissions(tempPath, target.permissions());
    else
        QFile::setPermissions(tempPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                            QFile::ReadGroup | QFile::ReadOther);
    return renameOver(tempPath, target.absoluteFilePath());
}

} // namespace

bool isMarkedReadOnly(const QString &path)
{
    const QFileInfo target = resolvedTarget(path);
    return target.exists() && !target.isDir() &&
           (!target.isWritable() || !(target.permissions() & QFileDevice::WriteOwner));
}

namespace {

// The failure that keeps path from being written at all, before a temporary file is made.
Outcome checkTarget(const QString &path, const QFileInfo &target)
{
    if (const QString reason = unusableFileNameReason(path); !reason.isEmpty())
        return failed(Failure::UnusableName, reason);
    if (target.isDir())
        return failed(Failure::Create, Tr::tr("无法创建文件“%1”：这是一个文件夹。").arg(shown(path)));
    if (isMarkedReadOnly(path))
        return failed(Failure::ReadOnly, Tr::tr("文件“%1”是只读的，没有改动。").arg(shown(path)));
    return {};
}

// A short name beside the target: the rename stays within one file system, and a target name at the
// system's length limit still leaves room for it.
QString temporaryName(const QFileInfo &target)
{
    return target.absolutePath() + QStringLiteral("/.cloudcfg-XXXXXX.tmp");
}

} // namespace

Outcome checkWritable(const QString &path)
{
    const QFileInfo target = resolvedTarget(path);
    if (Outcome checked = checkTarget(path, target); !checked.ok())
        return checked;
    QTemporaryFile temp(temporaryName(target));
    if (!temp.open())
        return createFailure(path, target, temp.errorString());
    return {};
}

Outcome write(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target = resolvedTarget(path);
    if (Outcome checked = checkTarget(path, target); !checked.ok())
        return checked;
    QTemporaryFile temp(temporaryName(target));
    if (!temp.open())
        return createFailure(path, target, temp.errorString());
    if (const QString reason = writeAll(temp, bytes); !reason.isEmpty())
        return failed(Failure::Write, Tr::tr("无法写入文件“%1”：%2").arg(shown(path), reason));

    if (const QString reason = replaceTarget(temp.fileName(), target); !reason.isEmpty())
        return failed(Failure::Replace, Tr::tr("无法保存文件“%1”：%2").arg(shown(path), reason));
    temp.setAutoRemove(false); // the name now belongs to the target
    return {};
}

Failure putInPlace(const QString &tempPath, const QString &targetPath, QString *reason)
{
    QFile file(tempPath);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) { // read and write: nothing is cut
        *reason = file.errorString();
        return Failure::Write;
    }
    if (!syncToDisk(file)) {
        *reason = Tr::tr("数据未能写入磁盘。");
        return Failure::Write;
    }
    file.close();
    *reason = replaceTarget(tempPath, QFileInfo(targetPath));
    return reason->isEmpty() ? Failure::None : Failure::Replace;
}

} // namespace atomicfile
