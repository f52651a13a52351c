/*
 * Implements ZipArchive. The constructor scans back from the end for the end-of-central-directory
 * record, follows the zip64 records when a 32-bit field there is saturated, and walks the central
 * directory into entries_, keeping each record inside the extent the directory states. Any failure
 * there sets problem_ and leaves entries_ empty, so a broken archive lists no members. read checks
 * a member against its local header, then either copies stored bytes or inflates deflated ones
 * into a buffer that doubles as needed but never grows past the caller's budget, and finally
 * compares the CRC-32. Every number is read from the caller's bytes, held by reference, through
 * little-endian helpers whose positions are first checked with within.
 */
#include "ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// Each of these signatures opens its record; a mismatch means the offset that led there is wrong.
constexpr quint32 LocalHeaderSignature = 0x04034b50;
constexpr quint32 CentralHeaderSignature = 0x02014b50;
constexpr quint32 EndSignature = 0x06054b50;
constexpr quint32 Zip64EndSignature = 0x06064b50;
constexpr quint32 Zip64LocatorSignature = 0x07064b50;
// Fixed sizes of each record before its variable name, extra and comment fields.
constexpr qint64 EndSize = 22;
constexpr qint64 Zip64LocatorSize = 20;
constexpr qint64 Zip64EndSize = 56;
constexpr qint64 CentralHeaderSize = 46;
constexpr qint64 LocalHeaderSize = 30;
// The comment-length field is 16 bits, so the end record lies at most this far before the last 22
// bytes.
constexpr qint64 MaxComment = 0xffff;
constexpr quint16 Zip64ExtraId = 0x0001;
constexpr quint16 EncryptedFlag = 0x0001;
constexpr quint16 Stored = 0;
constexpr quint16 Deflated = 8;

// Little-endian numbers at a position the caller has checked to lie within the bytes.
quint16 u16(const char *p)
{
    // The bytes are read as unsigned so high bytes do not sign-extend: bytes 0x34 0x12 give
    // 0x1234.
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return quint16(b[0] | (b[1] << 8));
}
quint32 u32(const char *p)
{
    return quint32(u16(p)) | (quint32(u16(p + 2)) << 16);
}
quint64 u64(const char *p)
{
    return quint64(u32(p)) | (quint64(u32(p + 4)) << 32);
}

// Whether [offset, offset + length) lies within a block of size bytes, without overflow.
bool within(quint64 offset, quint64 length, qint64 size)
{
    // The check is written as a subtraction so offset + length cannot wrap: offset 10, length 5,
    // size 12 fails because 5 > 12 - 10.
    return offset <= quint64(size) && length <= quint64(size) - offset;
}

// Only A to Z are folded, so every other byte, including UTF-8 sequences, must match exactly:
// "XL/Workbook.xml" matches "xl/workbook.xml".
bool sameNameIgnoringCase(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// If readDirectory fails part way, the entries already appended are dropped, and problem_ tells
// why.
ZipArchive::ZipArchive(const QByteArray &bytes) : bytes_(bytes)
{
    if (!readDirectory())
        entries_.clear();
}

bool ZipArchive::readDirectory()
{
    const char *data = bytes_.constData();
    const qint64 size = bytes_.size();
    // The end record is the last 22 bytes but for a comment of up to 65535 bytes: the last signature whose
    // comment length reaches exactly to the end is it.
    qint64 end = -1;
    for (qint64 at = size - EndSize; at >= 0 && at >= size - EndSize - MaxComment; --at) {
        // The length test turns down a signature that merely occurs inside a comment: with 100
        // bytes and no comment, only at = 78 passes, since 78 + 22 + 0 = 100.
        if (u32(data + at) == EndSignature && at + EndSize + u16(data + at + 20) == size) {
            end = at;
            break;
        }
    }
    if (end < 0) {
        problem_ = Problem::NoDirectory;
        return false;
    }
    if (u16(data + end + 4) != 0 || u16(data + end + 6) != 0) { // an archive split over several disks
        problem_ = Problem::Unsupported;
        return false;
    }
    quint64 count = u16(data + end + 10);
    quint64 directorySize = u32(data + end + 12);
    quint64 directory = u32(data + end + 16);
    // Saturated values mean the real ones stand in the zip64 end record. Without a locator just
    // before the end record, they are kept and checked below like any others.
    if (count == 0xffff || directorySize == 0xffffffff || directory == 0xffffffff) {
        const qint64 locator = end - Zip64LocatorSize;
        // The locator holds the zip64 end record's offset at +8, and that record holds the 64-bit
        // count, size and offset at +32, +40 and +48.
        if (locator >= 0 && u32(data + locator) == Zip64LocatorSignature) {
            const quint64 zip64End = u64(data + locator + 8);
            if (!within(zip64End, Zip64EndSize, size) || u32(data + zip64End) != Zip64EndSignature) {
                problem_ = Problem::Damaged;
                return false;
            }
            count = u64(data + zip64End + 32);
            directorySize = u64(data + zip64End + 40);
            directory = u64(data + zip64End + 48);
        }
    }
    // Every central header takes at least 46 bytes, so a 460-byte directory holds at most 10 of
    // them; a larger count is refused before reserve allocates for it.
    if (!within(directory, directorySize, size) || count > directorySize / CentralHeaderSize) {
        problem_ = Problem::Damaged;
        return false;
    }
    entries_.reserve(qsizetype(count));
    quint64 at = directory;
    const quint64 directoryEnd = directory + directorySize;
    for (quint64 i = 0; i < count; ++i) {
        // Bounds are checked against directoryEnd, not the whole archive, so no record can run
        // past the directory its size states.
        if (!within(at, CentralHeaderSize, qint64(directoryEnd)) || u32(data + at) != CentralHeaderSignature) {
            problem_ = Problem::Damaged;
            return false;
        }
        const char *h = data + at;
        Entry entry;
        entry.flags = u16(h + 8);
        entry.method = u16(h + 10);
        entry.crc = u32(h + 16);
        entry.packedSize = u32(h + 20);
        entry.size = u32(h + 24);
        entry.localHeader = u32(h + 42);
        const quint64 nameLength = u16(h + 28), extraLength = u16(h + 30), commentLength = u16(h + 32);
        const quint64 recordSize = CentralHeaderSize + nameLength + extraLength + commentLength;
        if (!within(at, recordSize, qint64(directoryEnd))) {
            problem_ = Problem::Damaged;
            return false;
        }
        entry.name = QByteArray(h + CentralHeaderSize, qsizetype(nameLength));
        // Values too large for their 32-bit field stand in the zip64 extra field, in this order.
        const char *extra = h + CentralHeaderSize + nameLength;
        // The extra area is a series of id, length and data blocks; a block that runs past the
        // area ends the walk without error.
        for (quint64 e = 0; e + 4 <= extraLength;) {
            const quint16 id = u16(extra + e);
            const quint64 length = u16(extra + e + 2);
            if (e + 4 + length > extraLength)
                break;
            if (id == Zip64ExtraId) {
                const char *field = extra + e + 4;
                quint64 used = 0;
                // Only saturated fields are replaced, each by the next 8 bytes: if just packedSize
                // is 0xffffffff, it takes the first 8.
                for (quint64 *value : {&entry.size, &entry.packedSize, &entry.localHeader}) {
                    if (*value != 0xffffffff)
                        continue;
                    if (used + 8 > length) {
                        problem_ = Problem::Damaged;
                        return false;
                    }
                    *value = u64(field + used);
                    used += 8;
                }
            }
            e += 4 + length;
        }
        entries_ << entry;
        at += recordSize;
    }
    return true;
}

// The scan runs in directory order, so of duplicate names the earlier wins. The pointer points
// into entries_.
const ZipArchive::Entry *ZipArchive::find(const QByteArray &name) const
{
    for (const Entry &entry : entries_)
        if (sameNameIgnoringCase(entry.name, name))
            return &entry;
    return nullptr;
}

std::optional<QByteArray> ZipArchive::read(const Entry &entry, qint64 &budget, Problem *problem) const
{
    // problem must not be null, since every failure writes through it.
    const auto failed = [problem](Problem why) {
        *problem = why;
        return std::nullopt;
    };
    const char *data = bytes_.constData();
    const qint64 size = bytes_.size();
    if (entry.flags & EncryptedFlag)
        return failed(Problem::Unsupported);
    if (entry.method != Stored && entry.method != Deflated)
        return failed(Problem::Unsupported);
    if (!within(entry.localHeader, LocalHeaderSize, size) || u32(data + entry.localHeader) != LocalHeaderSignature)
        return failed(Problem::Damaged);
    const char *local = data + entry.localHeader;
    // The local lengths may differ from the central ones, so the data start comes from the local
    // header: a header at 0 with a 15-byte name and no extra gives data at 45.
    const quint64 nameLength = u16(local + 26), extraLength = u16(local + 28);
    const quint64 start = entry.localHeader + LocalHeaderSize + nameLength + extraLength;
    // The local name must equal the directory's byte for byte, case included.
    if (!within(entry.localHeader + LocalHeaderSize, nameLength, size) ||
        QByteArray::fromRawData(local + LocalHeaderSize, qsizetype(nameLength)) != entry.name ||
        u16(local + 8) != entry.method || !within(start, entry.packedSize, size))
        return failed(Problem::Damaged);
    const char *packed = data + start;

    QByteArray out;
    if (entry.method == Stored) {
        // Stored bytes are their own unpacked size, so the budget is checked once before copying.
        if (qint64(entry.packedSize) > budget)
            return failed(Problem::TooLarge);
        out = QByteArray(packed, qsizetype(entry.packedSize));
    } else {
        z_stream stream{};
        // Negative window bits select raw deflate, without the zlib header and trailer, which is
        // how zip members hold it.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return failed(Problem::BadData);
        // Grown as the bytes come, never beyond the budget: the stated size is only a first guess, and a guess
        // of at most 1 MB, so a member that claims to be huge costs nothing before its bytes show it.
        constexpr quint64 FirstGuessLimit = 1 << 20;
        // A stated size of 100 starts at 4096, a stated 10 GB at 1 MB, and a budget of 2000 caps
        // either at 2000.
        out.resize(qsizetype(
            std::min({std::max<quint64>(entry.size, 4096), FirstGuessLimit, quint64(std::max<qint64>(budget, 0))})));
        quint64 fed = 0;
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            if (stream.avail_in == 0 && fed < entry.packedSize) {
                // avail_in is a uInt, so the packed data is fed in pieces of at most 1 GiB.
                const quint64 chunk = std::min<quint64>(entry.packedSize - fed, 1u << 30);
                stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed + fed));
                stream.avail_in = uInt(chunk);
                fed += chunk;
            }
            // A full buffer grows by doubling, to at least 4096 and at most the budget: with a
            // budget of 5000, a full 4096 grows to 5000, and a full 5000 fails.
            if (qint64(stream.total_out) == out.size()) {
                if (out.size() >= budget) {
                    inflateEnd(&stream);
                    return failed(Problem::TooLarge);
                }
                out.resize(qsizetype(std::min<qint64>(budget, std::max<qint64>(out.size() * 2, 4096))));
            }
            // next_out is set anew on each pass, because resize may move the buffer.
            stream.next_out = reinterpret_cast<Bytef *>(out.data() + stream.total_out);
            stream.avail_out = uInt(std::min<qint64>(out.size() - qint64(stream.total_out), 1 << 30));
            status = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress was possible. While packed bytes remain, the next
            // pass supplies them.
            if (status == Z_BUF_ERROR && stream.avail_in == 0 && fed == entry.packedSize)
                status = Z_DATA_ERROR; // the data ends before the stream does
            if (status != Z_OK && status != Z_STREAM_END) {
                inflateEnd(&stream);
                return failed(Problem::BadData);
            }
        }
        // The buffer is cut back to what was actually inflated.
        out.resize(qsizetype(stream.total_out));
        inflateEnd(&stream);
    }
    // crc32(0, nullptr, 0) yields zlib's starting value. The CRC covers the unpacked bytes.
    if (crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(out.constData()), uInt(out.size())) != entry.crc)
        return failed(Problem::WrongCrc);
    // The budget is charged only on success, so a failed member leaves it unchanged.
    budget -= out.size();
    return out;
}
