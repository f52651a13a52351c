#pragma once
// Reads the members of a zip archive held in memory, as an .xlsx workbook is one: its central directory, and
// each member stored or deflated (zlib). Read-only and for untrusted bytes: every offset and size the archive
// states is checked against the bytes before it is used, a member's local header must agree with its entry in
// the directory, and the unpacked bytes are counted as they come and must match the CRC-32. The unpacked size
// the directory states is a first guess only, never a limit or a fact. Zip64 sizes and offsets are
// understood; encrypted members and methods other than stored and deflated are refused with a reason.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ZipArchive {
public:
    // One member as the central directory lists it.
    struct Entry {
        QByteArray name; // as stored: UTF-8 in practice for the part names of a workbook
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint64 packedSize = 0;
        quint64 size = 0;
        quint64 localHeader = 0; // offset of the member's local header
    };

    // Why an archive or a member cannot be read.
    enum class Problem {
        None,
        NoDirectory, // not a zip archive, or one cut short: no end of central directory
        Damaged,     // the directory or a header points outside the bytes or contradicts itself
        Unsupported, // an encrypted member or a method other than stored and deflated
        BadData,     // the compressed data does not inflate
        WrongCrc,    // the member's CRC-32 does not match
        TooLarge,    // more than the caller allowed
    };

    // Reads the central directory of the archive in bytes, which must outlive the archive.
    explicit ZipArchive(const QByteArray &bytes);

    bool isOpen() const { return problem_ == Problem::None; }
    Problem problem() const { return problem_; }
    const QList<Entry> &entries() const { return entries_; }

    // The first member whose name equals name, ASCII letters compared without case; nullptr when none does.
    const Entry *find(const QByteArray &name) const;

    // The member's bytes. budget is what the caller still allows to be unpacked: the bytes are counted
    // against it as they come, and it is lessened by what was unpacked. nullopt with *problem set on failure.
    std::optional<QByteArray> read(const Entry &entry, qint64 &budget, Problem *problem) const;

private:
    bool readDirectory();

    const QByteArray &bytes_;
    QList<Entry> entries_;
    Problem problem_ = Problem::None;
};
