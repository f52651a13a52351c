/*
 * Tests how projectfile reads and writes the binary project file, against golden files and against
 * bytes built in the test. A Sentinel fills every settings field, protocol block and table entry
 * with recognisable bytes. Each test can then see exactly what a read replaced, and that a refused
 * file left everything as it was. The sizes checked here show the layout: a 10-byte settings head,
 * then only the block of the stored protocol, then a 16-bit count and 58 bytes per record. The
 * blocks are 670 bytes for MQTT, 271 for TCP, 260 for the cloud protocol and none for other
 * values. Damaged files, unusable names, device errors and failed saves each map to their own
 * projectfile::Error, with a message naming the path.
 */
#include "ProjectFile.h"
#include "Gbk.h"
#include "ProjectFileFormat.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

using testfiles::bytesOf;
using testfiles::dataFile;
using testfiles::fileBytes;
using testfiles::putFile;

// A model with something recognisable everywhere, so a test sees whatever a reader touches.
struct Sentinel {
    // Set in the constructor to values that no golden file holds.
    TProjectSettings settings;
    // Room for 1000 records of 58 bytes each, allocated on the heap like every table in these
    // tests.
    std::unique_ptr<VariableTable> table = std::make_unique<VariableTable>();
    Sentinel()
    {
        // Each block is filled with its own letter, so a block a read did not touch still equals a
        // run of that letter.
        std::memset(&settings.MqttBlock, 'M', sizeof settings.MqttBlock);
        std::memset(&settings.TcpBlock, 'T', sizeof settings.TcpBlock);
        std::memset(&settings.CloudBlock, 'C', sizeof settings.CloudBlock);
        // After a refused read these still read 0x1111 to 0x5555, which the damaged-file test
        // compares field by field.
        settings.SerialWord = 0x1111;
        settings.UploadPeriod = 0x2222;
        settings.ReplyWait = 0x3333;
        settings.CommandInterval = 0x4444;
        settings.CloudProtocol = 0x5555;
        // Every entry is 'V', including those past Count, so a test can check that a read wrote
        // only Count records.
        for (auto &e : table->Entries)
            std::memset(&e, 'V', sizeof e);
        // No file here holds 42 records, so a Count of 42 after a read means the table was left
        // alone.
        table->Count = 42;
    }
};

// Field text in the file is GBK, so names and units with Chinese characters are decoded before
// comparing.
QString text(const QByteArray &field)
{
    return gbk::decode(field);
}

} // namespace

TEST(ProjectFile, ReadsTcpGoldenFileFieldByField)
{
    Sentinel m;
    const auto r = projectfile::readFile(dataFile("tcp_three.cloudv2"), m.settings, *m.table);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // A successful read carries an empty message, not just an ok error code.
    EXPECT_TRUE(r.message.isEmpty());

    const TProjectSettings &s = m.settings;
    EXPECT_EQ(s.SerialWord, 0x2419);
    EXPECT_EQ(s.UploadPeriod, 3000);
    EXPECT_EQ(s.ReplyWait, 300);
    EXPECT_EQ(s.CommandInterval, 500);
    EXPECT_EQ(s.CloudProtocol, ProtocolTcp);
    EXPECT_EQ(s.TcpBlock.Hart.text(), "heart");
    EXPECT_EQ(s.TcpBlock.HartStep.text(), "60");
    EXPECT_EQ(s.TcpBlock.Addr.text(), "192.168.10.20");
    EXPECT_EQ(s.TcpBlock.Port.text(), "502");
    EXPECT_EQ(s.TcpBlock.RegEnabled, 0);
    EXPECT_EQ(s.TcpBlock.REGPag.text(), "1234");
    // The bytes after the packet's terminator came along too.
    EXPECT_EQ(QByteArray(s.TcpBlock.REGPag.bytes + 5, 3), QByteArray("\xAA\x55j"));

    // Blocks the file does not hold keep their content.
    EXPECT_EQ(bytesOf(s.MqttBlock), QByteArray(sizeof(TMqttBlock), 'M'));
    // A TCP file holds only the TCP block, so the MQTT and cloud blocks keep their sentinel
    // letters.
    EXPECT_EQ(bytesOf(s.CloudBlock), QByteArray(sizeof(TCloudBlock), 'C'));

    ASSERT_EQ(m.table->Count, 3);
    const TVariableRecord &a = m.table->Entries[0];
    EXPECT_EQ(a.RegisterAddress(), 100);
    // The packed bit fields are read back through their accessors, which gives the same layout
    // that ModelTest pins.
    EXPECT_EQ(a.RegisterType(), unsigned(Reg4X));
    EXPECT_EQ(a.DataType(), unsigned(DataFloat));
    EXPECT_EQ(a.StationAddress(), 1u);
    EXPECT_EQ(a.DecimalPlaces(), 2u);
    EXPECT_EQ(a.WordOrder(), 1u);
    EXPECT_EQ(text(a.VarName.text()), QString::fromUtf8("温度"));
    EXPECT_EQ(a.ReadWrite, 1);
    EXPECT_EQ(a.SafeConfig, 0);
    EXPECT_EQ(a.StoreMode, 1);
    EXPECT_EQ(text(a.VarUnit.text()), QString::fromUtf8("℃"));
    EXPECT_EQ(a.Period.text(), "5");

    const TVariableRecord &b = m.table->Entries[1];
    EXPECT_EQ(b.RegisterAddress(), 0);
    EXPECT_EQ(b.StationAddress(), 255u);
    EXPECT_EQ(b.DataType(), unsigned(DataBit));
    EXPECT_EQ(b.VarName.text(), "pump");
    EXPECT_EQ(b.SafeConfig, 1);
    EXPECT_EQ(b.VarUnit.text(), "");

    const TVariableRecord &c = m.table->Entries[2];
    EXPECT_EQ(c.RegisterAddress(), 65535);
    EXPECT_EQ(c.RegisterType(), unsigned(Reg3X));
    EXPECT_EQ(c.DataType(), unsigned(DataUInt32));
    EXPECT_EQ(c.StationAddress(), 17u);
    EXPECT_EQ(c.DecimalPlaces(), 4u);
    EXPECT_EQ(c.VarName.text(), "flow_total");
    EXPECT_EQ(c.Period.text(), "12345678");

    // Entries past Count are not touched.
    EXPECT_EQ(bytesOf(m.table->Entries[3]), QByteArray(58, 'V'));
}

TEST(ProjectFile, ReadsMqttAndCloudGoldenFiles)
{
    Sentinel mqtt;
    ASSERT_TRUE(projectfile::readFile(dataFile("mqtt_empty.cloudv2"), mqtt.settings, *mqtt.table).ok());
    EXPECT_EQ(mqtt.settings.SerialWord, 0x0810);
    EXPECT_EQ(mqtt.settings.CloudProtocol, ProtocolMqtt);
    EXPECT_EQ(mqtt.settings.MqttBlock.HartStep.text(), "120");
    EXPECT_EQ(mqtt.settings.MqttBlock.Port.text(), "1883");
    EXPECT_EQ(text(mqtt.settings.MqttBlock.ClientID.text()), QString::fromUtf8("客户1"));
    EXPECT_EQ(mqtt.settings.MqttBlock.GetMesReq.text(), "ack");
    // An MQTT file holds no TCP block, so the TCP block keeps its 'T's.
    EXPECT_EQ(bytesOf(mqtt.settings.TcpBlock), QByteArray(sizeof(TTcpBlock), 'T'));
    // A stored count of 0 sets Count to 0 and leaves the entries alone.
    EXPECT_EQ(mqtt.table->Count, 0);

    Sentinel cloud;
    ASSERT_TRUE(projectfile::readFile(dataFile("cloud_one.cloudv2"), cloud.settings, *cloud.table).ok());
    EXPECT_EQ(cloud.settings.SerialWord, 0x1404);
    EXPECT_EQ(cloud.settings.CloudProtocol, ProtocolCloud);
    EXPECT_EQ(cloud.settings.CloudBlock.Addr.text(), "cloud.example.cn");
    EXPECT_EQ(cloud.settings.CloudBlock.DeviceID.text(), "DTU0001");
    EXPECT_EQ(bytesOf(cloud.settings.MqttBlock), QByteArray(sizeof(TMqttBlock), 'M'));
    ASSERT_EQ(cloud.table->Count, 1);
    EXPECT_EQ(text(cloud.table->Entries[0].VarName.text()), QString::fromUtf8("压力"));
}

TEST(ProjectFile, ProtocolWithoutBlockLeavesAllBlocks)
{
    Sentinel m;
    ASSERT_TRUE(projectfile::readFile(dataFile("no_block.cloudv2"), m.settings, *m.table).ok());
    // Protocol 7 has no block, so the count follows the head directly at offset 10 and all three
    // blocks stay as they were.
    EXPECT_EQ(m.settings.CloudProtocol, 7);
    EXPECT_EQ(m.settings.ReplyWait, 200);
    EXPECT_EQ(bytesOf(m.settings.MqttBlock), QByteArray(sizeof(TMqttBlock), 'M'));
    EXPECT_EQ(bytesOf(m.settings.TcpBlock), QByteArray(sizeof(TTcpBlock), 'T'));
    EXPECT_EQ(bytesOf(m.settings.CloudBlock), QByteArray(sizeof(TCloudBlock), 'C'));
    ASSERT_EQ(m.table->Count, 1);
    EXPECT_EQ(m.table->Entries[0].VarName.text(), "x1");
}

// Reading a golden file and writing it again gives the same bytes, through memory and through a file.
class GoldenRoundTrip : public ::testing::TestWithParam<const char *> {};

TEST_P(GoldenRoundTrip, WritesTheSameBytes)
{
    const QByteArray original = fileBytes(dataFile(GetParam()));
    ASSERT_FALSE(original.isEmpty());
    Sentinel m;
    ASSERT_TRUE(projectfile::readFile(dataFile(GetParam()), m.settings, *m.table).ok());
    // toBytes writes only the stored protocol's block and only Count records, so the sentinel
    // blocks and entries left in the model cannot appear in the output.
    EXPECT_EQ(projectfile::toBytes(m.settings, *m.table), original);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.cloudv2"));
    // The same models go through writeFile as well, so the path through a real file must give the
    // same bytes as toBytes.
    const auto w = projectfile::writeFile(path, m.settings, *m.table);
    ASSERT_TRUE(w.ok()) << w.message.toStdString();
    EXPECT_EQ(fileBytes(path), original);
}

// One golden file for each protocol with a block, plus one for a protocol without a block.
INSTANTIATE_TEST_SUITE_P(ProjectFile, GoldenRoundTrip,
                         ::testing::Values("mqtt_empty.cloudv2", "tcp_three.cloudv2", "cloud_one.cloudv2",
                                           "no_block.cloudv2"));

TEST(ProjectFile, SizeFollowsProtocolAndCount)
{
    const struct {
        quint16 protocol;
        int count;
        qint64 size;
    } cases[] = {
        {ProtocolMqtt, 0, 682}, {ProtocolTcp, 3, 457}, {ProtocolCloud, 0, 272}, {ProtocolCloud, 2, 388}, {3, 0, 12},
        {65535, 1, 70}};
    // The expected size is 10 for the head, plus the block, plus 2 for the count, plus 58 per
    // record. MQTT: 10+670+2 = 682. TCP with three records: 10+271+2+174 = 457. Cloud: 272, or 388
    // with two records. Protocol 3: 12. Protocol 65535 with one record: 70.
    for (const auto &c : cases) {
        TProjectSettings s;
        s.CloudProtocol = c.protocol;
        auto table = std::make_unique<VariableTable>();
        table->Count = quint16(c.count);
        const QByteArray bytes = projectfile::toBytes(s, *table);
        EXPECT_EQ(bytes.size(), c.size) << c.protocol << " " << c.count;
        // The count sits right before the records.
        EXPECT_EQ(quint8(bytes[int(c.size - 58 * c.count - 2)]), c.count);
    }
}

TEST(ProjectFile, RecordSurvivesRoundTripInAll58Bytes)
{
    // Every byte different, including the bytes after each text's terminator and the spare bits.
    auto table = std::make_unique<VariableTable>();
    TVariableRecord &r = table->Entries[0];
    // Each of the 58 bytes gets its own value, 0xC0 up to 0xF9, so any byte dropped, moved or
    // masked on the way breaks the comparison.
    auto *raw = reinterpret_cast<unsigned char *>(&r);
    for (int i = 0; i < 58; ++i)
        raw[i] = static_cast<unsigned char>(0xC0 + i);
    // setText writes only the text and its terminator, so the rest of VarName keeps the pattern
    // and must survive too.
    r.VarName.setText("a");
    r.VarUnit.setText("");
    table->Count = 1;
    TProjectSettings s;
    s.CloudProtocol = ProtocolCloud;

    // One buffer serves for both writing and reading. The seek back to 0 is needed, or the read
    // would start at the end of what was written.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(projectfile::write(&buffer, QStringLiteral("mem"), s, *table).ok());
    buffer.seek(0);
    Sentinel back;
    ASSERT_TRUE(projectfile::read(&buffer, QStringLiteral("mem"), back.settings, *back.table).ok());
    // All 58 bytes are compared, not only the fields the accessors expose.
    EXPECT_EQ(bytesOf(back.table->Entries[0]), bytesOf(r));
}

TEST(ProjectFile, LoadsUpTo1000RecordsAndRefusesTrailingBytes)
{
    TProjectSettings s;
    s.CloudProtocol = ProtocolTcp;
    auto table = std::make_unique<VariableTable>();
    // 1000 is the largest count the format accepts. The last entry's register address shows that
    // record 999 was read from its own place.
    table->Count = 1000;
    for (int i = 0; i < 1000; ++i)
        table->Entries[size_t(i)].setRegisterAddress(quint16(i));
    QByteArray bytes = projectfile::toBytes(s, *table);
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Sentinel m;
        const auto r = projectfile::read(&buffer, QStringLiteral("big"), m.settings, *m.table);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(m.table->Count, 1000);
        EXPECT_EQ(m.table->Entries[999].RegisterAddress(), 999);
    }
    // Any byte after the last record makes the data longer than the head and count call for. The
    // read is refused as TooLong and the table keeps its count of 42.
    bytes.append("trailing bytes");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Sentinel m;
    const auto r = projectfile::read(&buffer, QStringLiteral("big"), m.settings, *m.table);
    EXPECT_EQ(r.error, projectfile::Error::TooLong);
    EXPECT_EQ(m.table->Count, 42);
}

TEST(ProjectFile, AnEndlessFileIsRefusedAfterOneByteTooMany)
{
    Sentinel m;
    // /dev/zero never ends, so the reader can only find the file too long by reading one byte past
    // the expected length. The test finishes only if the read stops there.
    const auto r = projectfile::readFile(QStringLiteral("/dev/zero"), m.settings, *m.table);
    EXPECT_EQ(r.error, projectfile::Error::TooLong);
    // 682 is the length that the zero bytes read so far call for, and the message must state it.
    EXPECT_TRUE(r.message.contains(QStringLiteral("682"))) << r.message.toStdString();
    EXPECT_EQ(m.table->Count, 42);
}

namespace {

// Writes a 16-bit count at the given offset, low byte first.
QByteArray withCount(QByteArray bytes, int countOffset, quint16 count)
{
    bytes[countOffset] = char(count & 0xFF);
    bytes[countOffset + 1] = char(count >> 8);
    return bytes;
}

struct DamagedCase {
    const char *name;
    QByteArray bytes;
    projectfile::Error error;
};

// Each case pairs damaged bytes with the error they must give. Some cases cut a golden file short;
// others change a count or a protocol bit in bytes built here.
std::vector<DamagedCase> damagedCases()
{
    using projectfile::Error;
    const QByteArray mqtt = fileBytes(dataFile("mqtt_empty.cloudv2"));
    const QByteArray tcp = fileBytes(dataFile("tcp_three.cloudv2"));
    const QByteArray noBlock = fileBytes(dataFile("no_block.cloudv2"));
    // A file that really holds 1001 records: still refused, the table has room for 1000.
    const QByteArray full1001 = withCount(noBlock, 10, 1001) + QByteArray(58 * 1000, '\x01');
    // An MQTT project of five variables (972 bytes) with one bit flipped.
    TProjectSettings s;
    s.CloudProtocol = ProtocolMqtt;
    auto five = std::make_unique<VariableTable>();
    five->Count = 5;
    const QByteArray mqtt5 = projectfile::toBytes(s, *five);
    QByteArray cloudFlip = mqtt5;
    // Bit 1 of byte 8 is flipped. The stored protocol then calls for a shorter file than the 972
    // bytes present, so the read reports TooLong.
    cloudFlip[8] = char(cloudFlip[8] ^ 0x02);
    // Count 4 leaves one 58-byte record over, which is TooLong. Count 7 lacks two records. 681
    // bytes stop one byte into the count. 456 bytes cut the last TCP record by one byte, and 399
    // drop it whole. Count 65535 in a file holding no records is still CountTooLarge, so the count
    // limit is checked before the record length.
    return {
        {"long_by_one", tcp + 'x', Error::TooLong},
        {"protocol_bit_flipped", cloudFlip, Error::TooLong},
        {"count_bit_flipped_down", withCount(mqtt5, 680, 4), Error::TooLong},
        {"count_bit_flipped_up", withCount(mqtt5, 680, 7), Error::TruncatedRecords},
        {"empty", QByteArray(), Error::TruncatedSettings},
        {"nine_bytes", mqtt.left(9), Error::TruncatedSettings},
        {"settings_only", mqtt.left(10), Error::TruncatedBlock},
        {"cut_mqtt_block", mqtt.left(300), Error::TruncatedBlock},
        {"cut_tcp_block", tcp.left(10 + 270), Error::TruncatedBlock},
        {"no_count", mqtt.left(681), Error::TruncatedCount},
        {"cut_record", tcp.left(456), Error::TruncatedRecords},
        {"record_missing", tcp.left(457 - 58), Error::TruncatedRecords},
        {"count_1001", full1001, Error::CountTooLarge},
        {"count_65535", withCount(mqtt, 680, 65535), Error::CountTooLarge},
    };
}

} // namespace

TEST(ProjectFile, DamagedFilesAreRefusedAndChangeNothing)
{
    QTemporaryDir dir;
    for (const DamagedCase &c : damagedCases()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".cloudv2"));
        putFile(path, c.bytes);

        Sentinel m;
        // A fresh Sentinel to compare against, since m must still hold exactly these bytes after
        // the refused read.
        const Sentinel untouched;
        const auto r = projectfile::readFile(path, m.settings, *m.table);
        EXPECT_EQ(r.error, c.error);
        EXPECT_FALSE(r.ok());
        // Every refusal names the path in the system's native separators.
        EXPECT_TRUE(r.message.contains(QDir::toNativeSeparators(path))) << r.message.toStdString();
        EXPECT_EQ(bytesOf(m.settings.MqttBlock), bytesOf(untouched.settings.MqttBlock));
        EXPECT_EQ(bytesOf(m.settings.TcpBlock), bytesOf(untouched.settings.TcpBlock));
        EXPECT_EQ(bytesOf(m.settings.CloudBlock), bytesOf(untouched.settings.CloudBlock));
        EXPECT_EQ(m.settings.SerialWord, untouched.settings.SerialWord);
        EXPECT_EQ(m.settings.CloudProtocol, untouched.settings.CloudProtocol);
        EXPECT_EQ(m.settings.CommandInterval, untouched.settings.CommandInterval);
        EXPECT_EQ(m.table->Count, 42);
        // All entries are compared, including those past Count.
        EXPECT_EQ(std::memcmp(m.table->Entries.data(), untouched.table->Entries.data(), sizeof m.table->Entries), 0);
    }
}

TEST(ProjectFile, EachFaultHasItsOwnMessage)
{
    QTemporaryDir dir;
    QStringList messages;
    for (const DamagedCase &c : damagedCases()) {
        // Every case uses the same file name, so messages can differ only through the fault they
        // describe.
        const QString path = dir.filePath(QStringLiteral("same.cloudv2"));
        putFile(path, c.bytes);
        Sentinel m;
        const QString message = projectfile::readFile(path, m.settings, *m.table).message;
        // For a count that is too large, the message names the 1000-record limit.
        if (c.error == projectfile::Error::CountTooLarge) {
            EXPECT_TRUE(message.contains(QStringLiteral("1000"))) << message.toStdString();
        }
        messages << message;
    }
    // The cut blocks differ by protocol, the cut records by the sizes named; every message differs.
    messages.removeDuplicates();
    // After duplicates are removed, one message must remain per case, so no two faults share a
    // message.
    EXPECT_EQ(messages.size(), int(damagedCases().size()));
}

TEST(ProjectFile, ANameThatIsNoTextInTheSystemsEncodingIsRefusedNotReportedMissing)
{
    QTemporaryDir dir;
    // "你好.cloudv2" in GBK, as copied from another system: Qt sees replacement characters in its place.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/\xC4\xE3\xBA\xC3.cloudv2";
    {
        // fopen takes the raw bytes as they are, which makes a file whose name Qt cannot turn into
        // text and back.
        FILE *f = std::fopen(raw.constData(), "wb");
        ASSERT_NE(f, nullptr);
        const QByteArray bytes = fileBytes(dataFile("tcp_three.cloudv2"));
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
    // The decoded QString does not encode back to the raw bytes, so opening through it would reach
    // some other name or none.
    const QString path = QFile::decodeName(raw);
    Sentinel m;
    const auto read = projectfile::readFile(path, m.settings, *m.table);
    // The read is reported as UnusableName, not OpenFailed, so the user is not told the file is
    // missing.
    EXPECT_EQ(read.error, projectfile::Error::UnusableName);
    // The message must contain this fixed Chinese phrase.
    EXPECT_TRUE(read.message.contains(QString::fromUtf8("无法识别"))) << read.message.toStdString();
    EXPECT_EQ(m.table->Count, 42);
    // Writing through the same QString is refused too, before any file is created.
    const auto written = projectfile::writeFile(path, m.settings, *m.table);
    EXPECT_EQ(written.error, projectfile::Error::UnusableName);
    // Only the file from the other system: no file of another name was made.
    const auto entries = std::filesystem::directory_iterator(QFile::encodeName(dir.path()).toStdString());
    // The folder must still hold exactly one entry, the file made with fopen.
    EXPECT_EQ(std::distance(std::filesystem::begin(entries), std::filesystem::end(entries)), 1);
}

TEST(ProjectFile, MissingFileIsRefusedWithTheSystemsReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("absent.cloudv2"));
    Sentinel m;
    const auto r = projectfile::readFile(path, m.settings, *m.table);
    EXPECT_EQ(r.error, projectfile::Error::OpenFailed);
    EXPECT_TRUE(r.message.contains(QDir::toNativeSeparators(path)));
    // Opening the same absent path with QFile gives the system's reason, and the read's message
    // must contain that reason word for word.
    QFile probe(path);
    probe.open(QIODevice::ReadOnly);
    EXPECT_TRUE(r.message.contains(probe.errorString())) << r.message.toStdString();
    EXPECT_EQ(m.table->Count, 42);
}

TEST(ProjectFile, DeviceErrorsAreReported)
{
    Sentinel m;
    // A buffer that was never opened makes the read fail as ReadFailed, and the settings keep
    // their sentinel value.
    QBuffer closed;
    EXPECT_EQ(projectfile::read(&closed, QStringLiteral("x"), m.settings, *m.table).error,
              projectfile::Error::ReadFailed);
    EXPECT_EQ(m.settings.SerialWord, 0x1111);

    QByteArray data;
    // A buffer opened read-only refuses the write, which is reported as WriteFailed.
    QBuffer readOnly(&data);
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_EQ(projectfile::write(&readOnly, QStringLiteral("x"), m.settings, VariableTable{}).error,
              projectfile::Error::WriteFailed);
}

namespace {

// Pairs a case name with a function that makes, inside a fresh temporary folder, a path that
// cannot be written.
struct UnwritablePath {
    const char *name;
    QString (*make)(QTemporaryDir &dir);
};

} // namespace

TEST(ProjectFile, FailedSaveSaysWhyAndCreatesNothing)
{
    // Made without permissions, so the test holds when run as root.
    const UnwritablePath cases[] = {
        {"parent_is_a_file",
         [](QTemporaryDir &dir) {
             // A plain file stands where the target's parent folder should be.
             putFile(dir.filePath(QStringLiteral("plain")), "x");
             return dir.filePath(QStringLiteral("plain/p.cloudv2"));
         }},
        {"target_is_a_folder",
         [](QTemporaryDir &dir) {
             QDir(dir.path()).mkdir(QStringLiteral("folder.cloudv2"));
             return dir.filePath(QStringLiteral("folder.cloudv2"));
         }},
        {"missing_folder", [](QTemporaryDir &dir) { return dir.filePath(QStringLiteral("no/such/p.cloudv2")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Each case gets its own temporary folder, so cases cannot disturb each other.
        const QString path = c.make(dir);
        TProjectSettings s;
        const auto r = projectfile::writeFile(path, s, VariableTable{});
        EXPECT_FALSE(r.ok());
        // Either error is accepted, because the refusal may come when the temporary is created or
        // when it is committed.
        EXPECT_TRUE(r.error == projectfile::Error::CreateFailed || r.error == projectfile::Error::CommitFailed);
        EXPECT_TRUE(r.message.contains(QDir::toNativeSeparators(path))) << r.message.toStdString();
        // The system's reason follows the name.
        EXPECT_GT(r.message.size(), QDir::toNativeSeparators(path).size() + 8);
        // No file exists at the path afterwards.
        EXPECT_FALSE(QFileInfo(path).isFile());
    }
}

TEST(ProjectFile, RefusedSaveKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.cloudv2"));
    const QByteArray before = fileBytes(dataFile("tcp_three.cloudv2"));
    putFile(path, before);

    // A table that cannot be stored (more than the format's 1000 records) is refused after the temporary
    // file was opened; the file on disk stays whole and no temporary is left behind.
    TProjectSettings s;
    auto table = std::make_unique<VariableTable>();
    // 1001 is one more than the format's limit.
    table->Count = 1001;
    const auto r = projectfile::writeFile(path, s, *table);
    EXPECT_EQ(r.error, projectfile::Error::TableTooLarge);
    EXPECT_TRUE(r.message.contains(QDir::toNativeSeparators(path)));
    EXPECT_EQ(fileBytes(path), before);
    // Hidden entries are listed too, so a dot-named temporary left behind would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.cloudv2")});
}

TEST(ProjectFile, SaveReplacesAnExistingFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("over.cloudv2"));
    // The old content is 5000 bytes, longer than the new file, so leftover bytes would show if the
    // file were written over in place.
    putFile(path, QByteArray(5000, 'z')); // longer than what replaces it
    TProjectSettings s;                   // MQTT, no variables
    ASSERT_TRUE(projectfile::writeFile(path, s, VariableTable{}).ok());
    const QByteArray now = fileBytes(path);
    // The saved file is exactly 682 bytes, an empty MQTT project, with none of the old 'z' bytes
    // after it.
    EXPECT_EQ(now.size(), 682);
    EXPECT_EQ(now, projectfile::toBytes(s, VariableTable{}));
}
