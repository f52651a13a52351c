/*
 * Checks the zip reader against archives built here byte by byte: members stored or deflated,
 * sizes taken from the zip64 extra field, a budget that limits how many unpacked bytes reads may
 * use, and one damaged field at a time. zipOf writes each member's local header and data, then the
 * central directory and the end record, so a test can find a header by its signature and overwrite
 * a field at a known offset. A problem shows either when the archive opens or when a member is
 * read. A failed read must leave the budget as it was.
 */
#include "ZipArchive.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <zlib.h>

#include <functional>

namespace {

// A small zip writer for the tests: each member's local header and data, then the central directory and its
// end record, with every field at hand to be spoiled.
struct Member {
    QByteArray name;
    QByteArray content;
    // 8 makes zipOf deflate the content; any other value stores it as it is.
    quint16 method = 8;
    quint16 flags = 0;
    bool zip64Sizes = false; // sizes and offset in the zip64 extra field of the directory
};

// Writes v as two little-endian bytes, the byte order of every zip field; le32 and le64 below do
// the same with four and eight bytes.
QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le64(quint64 v)
{
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A negative window size makes zlib write a raw deflate stream with no zlib header or checksum,
// which is what zip members hold. The output is sized by deflateBound, so one call with Z_FINISH
// fits the whole stream and total_out gives its length.
QByteArray rawDeflate(const QByteArray &data)
{
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&s, uLong(data.size()))), '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

// CRC-32 of the unpacked content, started from 0 as zlib expects for a new checksum.
quint32 crcOf(const QByteArray &data)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// Offsets follow from the field widths written here. A local header is 30 bytes, so the name
// starts at 30 and the data at 30 plus the name's length. A central header is 46 bytes, with the
// crc at 16, packed size at 20, unpacked size at 24, name length at 28 and local offset at 42. The
// end record holds the entry count at 10 and the directory's offset at 16. Time and date are
// written as zero.
QByteArray zipOf(const QList<Member> &members, const QByteArray &comment = {})
{
    QByteArray out, directory;
    for (const Member &m : members) {
        const QByteArray packed = m.method == 8 ? rawDeflate(m.content) : m.content;
        // Taken before the local header is appended, so it is the offset the directory entry
        // points to.
        const quint32 offset = quint32(out.size());
        out += le32(0x04034b50) + le16(20) + le16(m.flags) + le16(m.method) + le32(0) + le32(crcOf(m.content)) +
               le32(quint32(packed.size())) + le32(quint32(m.content.size())) + le16(quint16(m.name.size())) + le16(0) +
               m.name + packed;
        QByteArray extra;
        // Tag 1 and 24 bytes, then unpacked size, packed size and local offset in that order. The
        // directory's own fields then hold all ones, so a reader must take the values from here.
        if (m.zip64Sizes)
            extra = le16(1) + le16(24) + le64(quint64(m.content.size())) + le64(quint64(packed.size())) + le64(offset);
        const quint32 big = 0xffffffff;
        directory += le32(0x02014b50) + le16(20) + le16(20) + le16(m.flags) + le16(m.method) + le32(0) +
                     le32(crcOf(m.content)) + le32(m.zip64Sizes ? big : quint32(packed.size())) +
                     le32(m.zip64Sizes ? big : quint32(m.content.size())) + le16(quint16(m.name.size())) +
                     le16(quint16(extra.size())) + le16(0) + le16(0) + le16(0) + le32(0) +
                     le32(m.zip64Sizes ? big : offset) + m.name + extra;
    }
    // The directory starts where the last member's data ends. The end record carries that offset,
    // the directory's length, and the member count twice (this disk and in all).
    const quint32 start = quint32(out.size());
    out += directory;
    out += le32(0x06054b50) + le16(0) + le16(0) + le16(quint16(members.size())) + le16(quint16(members.size())) +
           le32(quint32(directory.size())) + le32(start) + le16(quint16(comment.size())) + comment;
    return out;
}

// 11 + 200 × 26 + 12 = 5223 bytes of repeated text, so it deflates to far fewer bytes than it
// unpacks to.
const QByteArray Sheet =
    QByteArray("<sheetData>") + QByteArray("<row><c><v>1</v></c></row>").repeated(200) + QByteArray("</sheetData>");

TEST(ZipArchive, ReadsStoredAndDeflatedMembersAndCountsThemAgainstTheBudget)
{
    const QByteArray bytes =
        zipOf({{"[Content_Types].xml", "<Types/>", 0}, {"xl/worksheets/sheet1.xml", Sheet, 8}}, "a comment");
    const ZipArchive archive(bytes);
    ASSERT_TRUE(archive.isOpen());
    ASSERT_EQ(archive.entries().size(), 2);
    EXPECT_EQ(archive.find("nothing.xml"), nullptr);
    // Looked up in other letter case; the test expects the match to ignore case.
    const ZipArchive::Entry *sheet = archive.find("XL/Worksheets/Sheet1.XML");
    ASSERT_NE(sheet, nullptr);
    qint64 budget = 1 << 20;
    ZipArchive::Problem problem = ZipArchive::Problem::None;
    EXPECT_EQ(archive.read(*sheet, budget, &problem), Sheet);
    // Each successful read takes the unpacked size from the budget: 5223 bytes here, then 8 more
    // for the stored member below.
    EXPECT_EQ(budget, (1 << 20) - Sheet.size());
    EXPECT_EQ(archive.read(*archive.find("[content_types].xml"), budget, &problem), QByteArray("<Types/>"));
    EXPECT_EQ(budget, (1 << 20) - Sheet.size() - 8);
}

TEST(ZipArchive, TakesSizesAndOffsetsFromTheZip64Field)
{
    // Only b.xml uses the zip64 field, so its local offset, after a.xml's header and data, can
    // only come from the extra field.
    const QByteArray bytes = zipOf({{"a.xml", "first", 0}, {"b.xml", Sheet, 8, 0, true}});
    const ZipArchive archive(bytes);
    ASSERT_TRUE(archive.isOpen());
    qint64 budget = 1 << 20;
    ZipArchive::Problem problem = ZipArchive::Problem::None;
    EXPECT_EQ(archive.read(*archive.find("b.xml"), budget, &problem), Sheet);
}

TEST(ZipArchive, StopsAtTheBudgetWhateverTheDirectorySays)
{
    // The directory claims 10 bytes; the data unpacks to far more than the budget allows.
    QByteArray bytes = zipOf({{"s.xml", Sheet, 8}});
    // The central header's unpacked size sits 24 bytes after its signature.
    const qsizetype sizeInDirectory = bytes.indexOf(QByteArray::fromHex("504b0102")) + 24;
    qToLittleEndian(quint32(10), bytes.data() + sizeInDirectory);
    const ZipArchive archive(bytes);
    // 1000 is below the 5223 bytes the data really unpacks to, so the read must stop on what it
    // inflates rather than trust the claimed 10.
    qint64 budget = 1000;
    ZipArchive::Problem problem = ZipArchive::Problem::None;
    EXPECT_FALSE(archive.read(archive.entries().first(), budget, &problem));
    EXPECT_EQ(problem, ZipArchive::Problem::TooLarge);
    // A refused read takes nothing from the budget.
    EXPECT_EQ(budget, 1000);
}

// One way to spoil a single-member archive, with the problem expected when it opens or, if it
// opens, when the member is read.
struct Damage {
    const char *what;
    std::function<void(QByteArray &)> spoil;
    ZipArchive::Problem openProblem; // None when the archive opens and the member read fails
    ZipArchive::Problem readProblem;
};

// The field's position after the first occurrence of the signature; every test archive holds one
// member, so it has one header of each kind.
qsizetype at(const QByteArray &bytes, const char *signatureHex, qsizetype field)
{
    return bytes.indexOf(QByteArray::fromHex(signatureHex)) + field;
}

class ZipArchiveDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(ZipArchiveDamage, IsNamedAndNothingIsReturned)
{
    QByteArray bytes = zipOf({{"s.xml", Sheet, 8}});
    GetParam().spoil(bytes);
    const ZipArchive archive(bytes);
    EXPECT_EQ(archive.problem(), GetParam().openProblem);
    if (GetParam().openProblem != ZipArchive::Problem::None) {
        EXPECT_TRUE(archive.entries().isEmpty());
        return;
    }
    ASSERT_EQ(archive.entries().size(), 1);
    qint64 budget = 1 << 20;
    ZipArchive::Problem problem = ZipArchive::Problem::None;
    EXPECT_FALSE(archive.read(archive.entries().first(), budget, &problem));
    EXPECT_EQ(problem, GetParam().readProblem);
    // Not even a partial amount is charged for the failed read.
    EXPECT_EQ(budget, 1 << 20);
}

using P = ZipArchive::Problem;
const char *const Local = "504b0304", *const Central = "504b0102", *const End = "504b0506";

// Cases that spoil the end record or the directory leave an archive that fails to open and has no
// entries. The rest open with one entry and fail on read. Each test is named after its what field.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipArchiveDamage,
    ::testing::Values(
        Damage{"cut", [](QByteArray &b) { b.chop(5); }, P::NoDirectory, P::None},
        Damage{"empty", [](QByteArray &b) { b.clear(); }, P::NoDirectory, P::None},
        Damage{"directoryOutside",
               [](QByteArray &b) { qToLittleEndian(quint32(0x7fffffff), b.data() + at(b, End, 16)); }, P::Damaged,
               P::None},
        Damage{"tooManyEntries", [](QByteArray &b) { qToLittleEndian(quint16(40), b.data() + at(b, End, 10)); },
               P::Damaged, P::None},
        Damage{"nameRunsOff", [](QByteArray &b) { qToLittleEndian(quint16(60000), b.data() + at(b, Central, 28)); },
               P::Damaged, P::None},
        Damage{"localHeaderOutside",
               [](QByteArray &b) { qToLittleEndian(quint32(0x7fffff00), b.data() + at(b, Central, 42)); }, P::None,
               P::Damaged},
        Damage{"localNameDiffers", [](QByteArray &b) { b[at(b, Local, 30)] = 'x'; }, P::None, P::Damaged},
        Damage{"dataRunsOff",
               [](QByteArray &b) { qToLittleEndian(quint32(0x00ffffff), b.data() + at(b, Central, 20)); }, P::None,
               P::Damaged},
        Damage{"encrypted", [](QByteArray &b) { qToLittleEndian(quint16(1), b.data() + at(b, Central, 8)); }, P::None,
               P::Unsupported},
        Damage{"otherMethod",
               [](QByteArray &b) {
                   // Both headers get the same method, so they still agree and only the method
                   // itself is expected to be refused.
                   qToLittleEndian(quint16(12), b.data() + at(b, Central, 10));
                   qToLittleEndian(quint16(12), b.data() + at(b, Local, 8));
               },
               P::None, P::Unsupported},
        Damage{"garbledData",
               [](QByteArray &b) {
                   // The name s.xml fills bytes 30 to 34 of the local header, so 35 and 36 are the
                   // first two bytes of the deflated stream.
                   b[at(b, Local, 35)] = char(0xff);
                   b[at(b, Local, 36)] = char(0xff);
               },
               P::None, P::BadData},
        Damage{"dataCutShort",
               [](QByteArray &b) {
                   // Halving the packed size ends the deflated stream before its last block, which
                   // the test expects as BadData rather than Damaged.
                   const qsizetype field = at(b, Central, 20);
                   qToLittleEndian(quint32(qFromLittleEndian<quint32>(b.constData() + field) / 2), b.data() + field);
               },
               P::None, P::BadData},
        Damage{"wrongCrc", [](QByteArray &b) { b[at(b, Central, 16)] = char(b[at(b, Central, 16)] ^ 1); }, P::None,
               P::WrongCrc}),
    [](const auto &info) { return std::string(info.param.what); });

} // namespace
