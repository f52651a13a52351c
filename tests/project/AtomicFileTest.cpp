// Writing a file through a temporary one: a full disk, a read-only target and a name at the system's
// limit keep the previous file, and nothing is left behind.
#include "AtomicFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testfiles::fileBytes;
using testfiles::putFile;

// The mode bits (owner, group, others), without what the current user may do.
QFile::Permissions modeBits(const QString &path)
{
    return QFile::permissions(path) & QFile::Permissions(0x7077);
}

QStringList folderEntries(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs write(path, bytes) in a child process whose files cannot grow (a full disk: every write fails with
// EFBIG); the failure the child saw.
atomicfile::Failure writeOnAFullDisk(const QString &path, const QByteArray &bytes)
{
    const pid_t child = fork();
    if (child == 0) {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        std::signal(SIGXFSZ, SIG_IGN);
        const atomicfile::Outcome written = atomicfile::write(path, bytes);
        _exit(int(written.failure) + (written.message.contains(QFileInfo(path).fileName()) ? 0 : 100));
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_LT(WEXITSTATUS(status), 100) << "the message does not name the file";
    return atomicfile::Failure(WEXITSTATUS(status) % 100);
}

} // namespace

TEST(AtomicFile, AFullDiskKeepsThePreviousFileAndLeavesNoTemporaryFile)
{
    const struct {
        const char *name;
        qsizetype size; // small ones stay in the write buffer until the flush
    } cases[] = {{"small", 10}, {"buffer_sized", 16384}, {"large", 1 << 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("project.cloudv2"));
        putFile(path, "the previous content");
        EXPECT_EQ(writeOnAFullDisk(path, QByteArray(c.size, 'x')), atomicfile::Failure::Write);
        EXPECT_EQ(fileBytes(path), "the previous content");
        EXPECT_EQ(folderEntries(dir), QStringList{QStringLiteral("project.cloudv2")});
        // A new file is not created at all.
        const QString fresh = dir.filePath(QStringLiteral("new.csv"));
        EXPECT_EQ(writeOnAFullDisk(fresh, QByteArray(c.size, 'x')), atomicfile::Failure::Write);
        EXPECT_FALSE(QFileInfo::exists(fresh));
    }
}

TEST(AtomicFile, AFileMarkedReadOnlyIsKeptWhoeverRunsTheProgram)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.csv"));
    putFile(path, "old");
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, readOnly));
    const atomicfile::Outcome written = atomicfile::write(path, "new");
    EXPECT_EQ(written.failure, atomicfile::Failure::ReadOnly);
    EXPECT_TRUE(written.message.contains(QStringLiteral("kept.csv"))) << written.message.toStdString();
    EXPECT_EQ(atomicfile::checkWritable(path).failure, atomicfile::Failure::ReadOnly);
    EXPECT_EQ(fileBytes(path), "old");
    EXPECT_EQ(modeBits(path), readOnly & QFile::Permissions(0x7077));
    EXPECT_EQ(folderEntries(dir), QStringList{QStringLiteral("kept.csv")});
}

TEST(AtomicFile, ANameAtTheLengthLimitIsWrittenAndReplaced)
{
    QTemporaryDir dir;
    for (const int length : {249, 255}) {
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".csv");
        const QString path = dir.filePath(name);
        for (const QByteArray &bytes : {QByteArray("first"), QByteArray("second")}) {
            const atomicfile::Outcome written = atomicfile::write(path, bytes);
            EXPECT_TRUE(written.ok()) << length << " " << written.message.toStdString();
            EXPECT_EQ(fileBytes(path), bytes);
        }
        EXPECT_TRUE(QFile::remove(path));
        EXPECT_TRUE(folderEntries(dir).isEmpty()) << folderEntries(dir).join(QLatin1Char(' ')).toStdString();
    }
}

TEST(AtomicFile, AReplacedFileKeepsItsPermissionsAndALinkKeepsPointingAtIt)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.log"));
    const QString link = dir.filePath(QStringLiteral("link.log"));
    putFile(target, "old");
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                      QFile::ReadGroup | QFile::WriteGroup;
    ASSERT_TRUE(QFile::setPermissions(target, shared));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(atomicfile::write(link, "new").ok());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(target), "new");
    EXPECT_EQ(modeBits(target), shared & QFile::Permissions(0x7077));
    EXPECT_EQ(folderEntries(dir), (QStringList{QStringLiteral("link.log"), QStringLiteral("target.log")}));
}

TEST(AtomicFile, AMissingFolderIsNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone/out.csv"));
    for (const atomicfile::Outcome &outcome : {atomicfile::write(path, "x"), atomicfile::checkWritable(path)}) {
        EXPECT_EQ(outcome.failure, atomicfile::Failure::Create);
        EXPECT_TRUE(outcome.message.contains(QStringLiteral("gone"))) << outcome.message.toStdString();
    }
}

// A file another writer finished (the workbook writer's) is put in place the same way: it replaces the
// target with the target's permissions, a new file gets an ordinary document's, and a target it cannot
// replace keeps its contents while the finished file stays where it is, with the system's reason.
TEST(AtomicFile, AFinishedFileIsPutInPlaceOrTheTargetIsKept)
{
    QTemporaryDir dir;
    const QString finished = dir.filePath(QStringLiteral(".cloudcfg-finished.tmp"));
    const QString target = dir.filePath(QStringLiteral("sheet.xlsx"));
    QString reason;

    putFile(finished, "first");
    ASSERT_TRUE(QFile::setPermissions(finished, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(atomicfile::putInPlace(finished, target, &reason), atomicfile::Failure::None) << reason.toStdString();
    EXPECT_EQ(fileBytes(target), "first");
    EXPECT_EQ(modeBits(target), QFile::Permissions(0x6044)); // rw-r--r--
    EXPECT_FALSE(QFile::exists(finished));

    ASSERT_TRUE(QFile::setPermissions(target, QFile::Permissions(0x6060))); // rw-rw----
    putFile(finished, "second");
    EXPECT_EQ(atomicfile::putInPlace(finished, target, &reason), atomicfile::Failure::None) << reason.toStdString();
    EXPECT_EQ(fileBytes(target), "second");
    EXPECT_EQ(modeBits(target), QFile::Permissions(0x6060));

    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    putFile(finished, "third");
    EXPECT_EQ(atomicfile::putInPlace(finished, folder, &reason), atomicfile::Failure::Replace);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(fileBytes(finished), "third");
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inside")).isDir());

    EXPECT_EQ(atomicfile::putInPlace(dir.filePath(QStringLiteral("never-written.tmp")), target, &reason),
              atomicfile::Failure::Write);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(fileBytes(target), "second");
}
