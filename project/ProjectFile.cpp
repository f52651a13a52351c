/*
 * Turns a project into its file image and back. toBytes() lays out the head, the selected
 * protocol's block, the count and the records in one zero-filled array. read() takes the file in
 * the same order into locals (head, block, count, records) and stops at the first short read, a
 * count over MaxRecords, or one byte past the expected size. Only when every check passes does
 * takeOver() copy the result into the caller's model. write() and writeFile() first refuse an
 * oversized table, then send toBytes() to a device or through atomicfile, turning each atomicfile
 * failure into an Error.
 */
#include "ProjectFile.h"

#include "AtomicFile.h"
#include "FileName.h"
#include "ProjectFileFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace projectfile {

namespace {

// The texts of this file are translated under the context "ProjectFile".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(ProjectFile)
};

// File names in messages use the platform's separators, so on Windows "C:/p/a.cloudv2" is shown as
// "C:\p\a.cloudv2".
QString shown(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

Result fail(Error error, const QString &message)
{
    return Result{error, message};
}

// Reads up to n bytes, going on after short reads; returns the bytes read, or -1 when the device reports
// an error.
qint64 readUpTo(QIODevice *device, char *into, qint64 n)
{
    qint64 done = 0;
    while (done < n) {
        const qint64 got = device->read(into + done, n - done);
        if (got < 0)
            return -1;
        // A read of 0 ends the loop early, so the caller gets fewer than n bytes and reports a
        // truncation. With n equal to 0 the loop never runs and 0 comes back, which is how a
        // protocol with no block passes.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

Result readFailed(QIODevice *device, const QString &fileName)
{
    return fail(Error::ReadFailed, Tr::tr("读取文件 %1 时出错：%2").arg(shown(fileName), device->errorString()));
}

template <typename Block> void copyBlock(Block &to, const QByteArray &bytes)
{
    // The memcpy reads sizeof(Block) bytes. read() filled the array with blockSize(protocol)
    // bytes, and ProjectFileFormat.h's static_asserts make that equal to sizeof of the matching
    // block.
    static_assert(std::is_trivially_copyable_v<Block>);
    std::memcpy(&to, bytes.constData(), sizeof(Block));
}

} // namespace

QString protocolName(quint16 protocol)
{
    switch (protocol) {
    case ProtocolMqtt:
        return Tr::tr("MQTT协议");
    case ProtocolTcp:
        return Tr::tr("TCP协议");
    case ProtocolCloud:
        return Tr::tr("组态云协议");
    default:
        // An unknown value still names itself, so a message about a damaged file shows which
        // protocol value it held.
        return Tr::tr("协议值 %1").arg(protocol);
    }
}

QByteArray toBytes(const TProjectSettings &s, const VariableTable &table)
{
    // setSettings() calls this with an empty table to compare only the settings. write() and
    // writeFile() refuse tables over MaxRecords before getting here, so the clamp never shortens a
    // saved table. Example: TCP with 3 records gives 457 bytes.
    const int count = qMin<int>(table.Count, MaxRecords);
    // The array is zero-filled and sized by fileSize(), so every byte has a value even when no
    // block is copied in.
    QByteArray out(fileSize(s.CloudProtocol, count), '\0');
    char *p = out.data();
    qToLittleEndian<quint16>(s.SerialWord, p + SerialWordOffset);
    qToLittleEndian<quint16>(s.UploadPeriod, p + UploadPeriodOffset);
    qToLittleEndian<quint16>(s.ReplyWait, p + ReplyWaitOffset);
    qToLittleEndian<quint16>(s.CommandInterval, p + CommandIntervalOffset);
    qToLittleEndian<quint16>(s.CloudProtocol, p + CloudProtocolOffset);
    p += BlockOffset;
    switch (s.CloudProtocol) {
    case ProtocolMqtt:
        std::memcpy(p, &s.MqttBlock, MqttBlockSize);
        break;
    case ProtocolTcp:
        std::memcpy(p, &s.TcpBlock, TcpBlockSize);
        break;
    case ProtocolCloud:
        std::memcpy(p, &s.CloudBlock, CloudBlockSize);
        break;
    default:
        break; // no block for any other value
    }
    // blockSize() is 0 for a value other than the three protocols, so the count sits right after
    // the head. Protocol 7 with no records gives a 12-byte file with the count at offset 10.
    p += blockSize(s.CloudProtocol);
    qToLittleEndian<quint16>(quint16(count), p);
    p += CountSize;
    if (count > 0)
        std::memcpy(p, table.Entries.data(), size_t(RecordSize * count));
    return out;
}

namespace {

// A file found sound becomes the model: the settings' head, the stored block (the other blocks keep their
// content) and the records.
void takeOver(const char *head, const QByteArray &block, const std::vector<TVariableRecord> &records,
              TProjectSettings &settings, VariableTable &table)
{
    // The protocol is read first because it decides which of the three blocks receives the stored
    // bytes.
    const quint16 protocol = qFromLittleEndian<quint16>(head + CloudProtocolOffset);
    settings.SerialWord = qFromLittleEndian<quint16>(head + SerialWordOffset);
    settings.UploadPeriod = qFromLittleEndian<quint16>(head + UploadPeriodOffset);
    settings.ReplyWait = qFromLittleEndian<quint16>(head + ReplyWaitOffset);
    settings.CommandInterval = qFromLittleEndian<quint16>(head + CommandIntervalOffset);
    settings.CloudProtocol = protocol;
    switch (protocol) {
    case ProtocolMqtt:
        copyBlock(settings.MqttBlock, block);
        break;
    case ProtocolTcp:
        copyBlock(settings.TcpBlock, block);
        break;
    case ProtocolCloud:
        copyBlock(settings.CloudBlock, block);
        break;
    default:
        break; // no block stored: all three blocks keep their content
    }
    // Only entries 0..count-1 are overwritten; later entries keep their old content. read() has
    // already checked count against MaxRecords, which is the table's capacity, so the copy fits.
    std::copy(records.begin(), records.end(), table.Entries.begin());
    table.Count = quint16(records.size());
}

} // namespace

Result read(QIODevice *device, const QString &fileName, TProjectSettings &settings, VariableTable &table)
{
    const QString name = shown(fileName);

    // Everything is parsed into these first; the caller's model is assigned only when the whole file is sound.
    char head[SettingsSize];
    // The five head numbers must all be present before the protocol at offset 8 can be trusted.
    qint64 got = readUpTo(device, head, SettingsSize);
    if (got < 0)
        return readFailed(device, fileName);
    if (got < SettingsSize)
        return fail(Error::TruncatedSettings,
                    Tr::tr("文件 %1 不是完整的工程文件：它只有 %2 字节，不足开头的 %3 字节设置。")
                        .arg(name)
                        .arg(got)
                        .arg(SettingsSize));
    const quint16 protocol = qFromLittleEndian<quint16>(head + CloudProtocolOffset);

    const qint64 blockBytes = blockSize(protocol);
    // For a protocol with no block, blockBytes is 0, readUpTo returns 0, and neither check fails.
    QByteArray block(blockBytes, '\0');
    got = readUpTo(device, block.data(), blockBytes);
    if (got < 0)
        return readFailed(device, fileName);
    if (got < blockBytes)
        return fail(Error::TruncatedBlock, Tr::tr("文件 %1 已损坏：%2的参数块应有 %3 字节，文件中只有 %4 字节。")
                                               .arg(name, protocolName(protocol))
                                               .arg(blockBytes)
                                               .arg(got));

    char countBytes[CountSize];
    got = readUpTo(device, countBytes, CountSize);
    if (got < 0)
        return readFailed(device, fileName);
    if (got < CountSize)
        return fail(Error::TruncatedCount, Tr::tr("文件 %1 已损坏：文件在变量个数之前结束。").arg(name));
    const quint16 count = qFromLittleEndian<quint16>(countBytes);
    // This check comes before the vector is allocated, so a damaged count can never ask for more
    // than 1000 records of 58 bytes.
    if (count > MaxRecords)
        return fail(Error::CountTooLarge,
                    Tr::tr("文件 %1 已损坏：变量个数 %2 超过了上限 %3。").arg(name).arg(count).arg(MaxRecords));

    std::vector<TVariableRecord> records(count);
    const qint64 recordBytes = RecordSize * count;
    // The records are read straight into the structures' bytes, which relies on RecordSize
    // equalling sizeof(TVariableRecord).
    got = readUpTo(device, reinterpret_cast<char *>(records.data()), recordBytes);
    if (got < 0)
        return readFailed(device, fileName);
    const qint64 expected = fileSize(protocol, count);
    if (got < recordBytes)
        return fail(Error::TruncatedRecords,
                    Tr::tr("文件 %1 已损坏：按%2和变量个数 %3，文件应有 %4 字节，实际只有 %5 字节。")
                        .arg(name, protocolName(protocol))
                        .arg(count)
                        .arg(expected)
                        .arg(expected - recordBytes + got));
    // A file goes on past its records only when it is damaged (a flipped protocol or count) or no project.
    char extra;
    // Only one byte is read past the expected size, so an over-long file is found without reading
    // the rest.
    got = readUpTo(device, &extra, 1);
    if (got < 0)
        return readFailed(device, fileName);
    if (got > 0) {
        // The exact size is named only when the device can tell it and it really exceeds expected;
        // otherwise the message says "more than" expected.
        const QString actual = device->isSequential() || device->size() <= expected ? Tr::tr("多于 %1").arg(expected)
                                                                                    : QString::number(device->size());
        return fail(Error::TooLong, Tr::tr("文件 %1 已损坏：按%2和变量个数 %3，文件应有 %4 字节，实际有 %5 字节。")
                                        .arg(name, protocolName(protocol))
                                        .arg(count)
                                        .arg(expected)
                                        .arg(actual));
    }

    // Every refusal above returned before this point, so the caller's settings and table change
    // only for a file that is sound in full.
    takeOver(head, block, records, settings, table);
    return {};
}

Result readFile(const QString &path, TProjectSettings &settings, VariableTable &table)
{
    // The name is checked before any open, so a name the system cannot hold gets its own reason
    // rather than an open error.
    if (const QString reason = unusableFileNameReason(path); !reason.isEmpty())
        return fail(Error::UnusableName, reason);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Error::OpenFailed, Tr::tr("无法打开文件 %1：%2").arg(shown(path), file.errorString()));
    return read(&file, path, settings, table);
}

Result write(QIODevice *device, const QString &fileName, const TProjectSettings &settings, const VariableTable &table)
{
    // This check must come before toBytes(), which would silently clamp the count and drop entries
    // past 1000 from the saved file.
    if (table.Count > MaxRecords)
        return fail(Error::TableTooLarge, Tr::tr("无法保存文件 %1：变量个数 %2 超过了上限 %3。")
                                              .arg(shown(fileName))
                                              .arg(table.Count)
                                              .arg(MaxRecords));
    const QByteArray bytes = toBytes(settings, table);
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 put = device->write(bytes.constData() + done, bytes.size() - done);
        // A write of 0 counts as a failure, so a device that stops taking bytes cannot keep the
        // loop running forever.
        if (put <= 0)
            return fail(Error::WriteFailed,
                        Tr::tr("写入文件 %1 时出错：%2").arg(shown(fileName), device->errorString()));
        done += put;
    }
    return {};
}

Result writeFile(const QString &path, const TProjectSettings &settings, const VariableTable &table)
{
    if (table.Count > MaxRecords)
        return fail(
            Error::TableTooLarge,
            Tr::tr("无法保存文件 %1：变量个数 %2 超过了上限 %3。").arg(shown(path)).arg(table.Count).arg(MaxRecords));
    const atomicfile::Outcome written = atomicfile::write(path, toBytes(settings, table));
    // ReadOnly and Create both become CreateFailed. Replace, and any value not named here, leaves
    // the switch and ends as CommitFailed.
    switch (written.failure) {
    case atomicfile::Failure::None:
        return {};
    case atomicfile::Failure::UnusableName:
        return fail(Error::UnusableName, written.message);
    case atomicfile::Failure::ReadOnly:
    case atomicfile::Failure::Create:
        return fail(Error::CreateFailed, written.message);
    case atomicfile::Failure::Write:
        return fail(Error::WriteFailed, written.message);
    case atomicfile::Failure::Replace:
        break;
    }
    return fail(Error::CommitFailed, written.message);
}

} // namespace projectfile
