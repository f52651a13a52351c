#include "RecordQueue.h"

#include "AtomicFile.h"

#include "RecordStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The texts of this file are translated under the context "RecordQueue".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(RecordQueue)
};

const QString LocationField = QStringLiteral("location");
const QString RecordField = QStringLiteral("record");

QMutex queueMutex; // threads of this program; the lock file keeps other programs out

struct Entry {
    QString key;
    QByteArray line;
};

QList<Entry> readEntries()
{
    QList<Entry> entries;
    QFile file(recordqueue::path());
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        entries.append({QJsonDocument::fromJson(line).object().value(LocationField).toString(), line});
    }
    return entries;
}

bool writeEntries(const QList<Entry> &entries, QString *error)
{
    // Through the checked writer: a full disk keeps the queue as it was instead of a cut-short one.
    QByteArray bytes;
    for (const Entry &e : entries)
        bytes += e.line + '\n';
    const atomicfile::Outcome written = atomicfile::write(recordqueue::path(), bytes);
    if (!written.ok())
        *error = written.message;
    return written.ok();
}

// Holds the queue for this thread and every other program while it lives.
class QueueLock {
public:
    QueueLock() : m_threads(&queueMutex), m_file(recordqueue::path() + QStringLiteral(".lock"))
    {
        m_locked = QDir().mkpath(QFileInfo(recordqueue::path()).absolutePath()) && m_file.tryLock(10000);
    }
    bool locked() const { return m_locked; }
    // Why the queue could not be locked: another program holds it, or the lock file cannot be made there.
    QString problem() const
    {
        if (m_file.error() == QLockFile::LockFailedError)
            return Tr::tr("本地队列 %1 被占用").arg(recordqueue::path());
        return Tr::tr("无法写入本地队列 %1：%2").arg(recordqueue::path(), Tr::tr("无法建立锁文件"));
    }

private:
    QMutexLocker<QMutex> m_threads;
    QLockFile m_file;
    bool m_locked = false;
};

} // namespace

namespace recordqueue {

QString path()
{
    return QDir(recordDataFolder()).filePath(QStringLiteral("record-queue.jsonl"));
}

bool append(const QString &key, const DownloadRecord &record, QString *error)
{
    QueueLock lock;
    if (!lock.locked()) {
        *error = lock.problem();
        return false;
    }
    const QJsonObject entry{{LocationField, key}, {RecordField, recordQueueJson(record)}};
    QList<Entry> entries = readEntries();
    entries.append({key, QJsonDocument(entry).toJson(QJsonDocument::Compact)});
    QString detail;
    if (!writeEntries(entries, &detail)) {
        *error = Tr::tr("无法写入本地队列 %1：%2").arg(path(), detail);
        return false;
    }
    return true;
}

int flush(RecordStore &store, QString *error)
{
    const QString key = store.location().shown();
    if (!QFileInfo::exists(path()))
        return 0; // nothing kept: no lock to take in a data folder that may be read-only
    QueueLock lock;
    if (!lock.locked()) {
        *error = lock.problem();
        return -1;
    }
    QList<Entry> kept;
    QList<DownloadRecord> records;
    for (const Entry &e : readEntries()) {
        const std::optional<DownloadRecord> r =
            e.key == key ? recordFromQueueJson(QJsonDocument::fromJson(e.line).object().value(RecordField).toObject())
                         : std::nullopt;
        if (r)
            records.append(*r);
        else
            kept.append(e); // another database's, or a line this program cannot read: left as it is
    }
    if (records.isEmpty())
        return 0;
    if (!store.add(records, error))
        return -1;
    QString detail;
    // Written twice is harmless (a record's id is unique); lost is not, so the queue changes only now.
    if (!writeEntries(kept, &detail)) {
        *error = Tr::tr("无法写入本地队列 %1：%2").arg(path(), detail);
        return -1;
    }
    return int(records.size());
}

int pending(const QString &key)
{
    if (!QFileInfo::exists(path()))
        return 0;
    QueueLock lock;
    int count = 0;
    for (const Entry &e : readEntries())
        count += e.key == key ? 1 : 0;
    return count;
}

} // namespace recordqueue
