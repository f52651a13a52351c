// cloudcfg-cli peek: a block of registers or bits straight from the PLC, each decoded every way a manual
// may mean it, for an odd address whose meaning is unclear.
#include "Cli.h"

#include "RegisterBlock.h"
#include "SerialLine.h"
#include "TrafficRunLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cmath>

namespace cli {

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(PeekCommand)
};

const char *const PeekHelp =
    "Usage: cloudcfg-cli peek --port PORT [--serial BAUD,PARITY,DATA,STOP] --station S --area 0X|1X|3X|4X\n"
    "                         --address A --count N [--json] [--timeout MS] [--log LOG] [-v]\n"
    "\n"
    "Reads N registers (at most 125) or bits (at most 2000) from the protocol address A (the offset: 4X\n"
    "address 100 is register 40101) of station S over Modbus RTU, in one request, and shows each register\n"
    "with its offset, its one-based number and in hex: unsigned, signed, hex and binary; and each register\n"
    "with the next one as a 32-bit value (signed, unsigned, float) high word first and low word first.\n"
    "A may be written in hex (0x64).\n"
    "\n"
    "--json prints {\"registers\": [{\"address\", \"one_based\", \"value\", \"signed\", \"hex\"}], \"pairs\":\n"
    "[{\"address\", \"int32\", \"uint32\", \"float\", \"int32_swapped\", \"uint32_swapped\", \"float_swapped\"}],\n"
    "\"ms\"} (a float that is no number is null; \"swapped\" is low word first; bits make no pairs).\n"
    "\n"
    "Exit status: 0 read, 1 the PLC answered with an exception or did not answer, 2 a usage or port problem.\n";

struct PeekOptions {
    PlcLineOptions plc; // --port, --log, -v
    QCommandLineOption serial{QStringLiteral("serial"), QStringLiteral("The line (default 9600,N,8,1)."),
                              QStringLiteral("LINE")};
    QCommandLineOption station{QStringLiteral("station"), QStringLiteral("The station, 1 to 247."),
                               QStringLiteral("S")};
    QCommandLineOption area{QStringLiteral("area"),
                            QStringLiteral("0X coils, 1X discrete inputs, 3X input registers, 4X holding registers."),
                            QStringLiteral("AREA")};
    QCommandLineOption address{QStringLiteral("address"), QStringLiteral("The first protocol address, 0 to 65535."),
                               QStringLiteral("A")};
    QCommandLineOption count{QStringLiteral("count"), QStringLiteral("How many registers or bits."),
                             QStringLiteral("N")};
    QCommandLineOption json{QStringLiteral("json"), QStringLiteral("Print JSON.")};
    QCommandLineOption timeout{QStringLiteral("timeout"),
                               QStringLiteral("How long to wait for the answer (default 1000)."), QStringLiteral("MS")};
};

struct PeekSettings {
    SerialLine line;
    unsigned station = 1;
    PlcArea area = PlcArea::HoldingRegisters;
    quint16 address = 0;
    quint16 count = 1;
    int timeoutMs = 1000;
    bool json = false;
};

// A whole number from text, decimal or 0x hex; nothing when it is not one within [low, high].
std::optional<int> numberIn(const QString &text, int low, int high)
{
    bool ok = false;
    const QString t = text.trimmed();
    const int value = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toInt(&ok, 16) : t.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

int readSettings(const CommandLine &line, const PeekOptions &o, PeekSettings &s)
{
    s.json = line.isSet(o.json);
    const QString port = line.value(o.plc.port);
    if (port.trimmed().isEmpty())
        return line.usageError(QStringLiteral("--port needs a port name"));
    const std::optional<PlcArea> area = areaOfText(line.value(o.area));
    if (!area)
        return line.usageError(QStringLiteral("--area takes 0X, 1X, 3X or 4X"));
    s.area = *area;
    const auto station = numberIn(line.value(o.station), 1, 247);
    if (!station)
        return line.usageError(QStringLiteral("--station takes a station from 1 to 247"));
    const auto address = numberIn(line.value(o.address), 0, 65535);
    if (!address)
        return line.usageError(QStringLiteral("--address takes an address from 0 to 65535"));
    const int most = std::min(maxBlockCount(s.area), 65536 - *address);
    const auto count = numberIn(line.value(o.count), 1, most);
    if (!count)
        return line.usageError(
            QStringLiteral("--count takes 1 to %1 here (the area and the address's room)").arg(most));
    if (line.isSet(o.timeout)) {
        const auto timeout = numberIn(line.value(o.timeout), 10, 60000);
        if (!timeout)
            return line.usageError(QStringLiteral("--timeout takes milliseconds from 10 to 60000"));
        s.timeoutMs = *timeout;
    }
    s.station = unsigned(*station);
    s.address = quint16(*address);
    s.count = quint16(*count);
    const std::optional<SerialLine> serial =
        serialOptionLine(line, port, line.value(o.serial, QStringLiteral("9600,N,8,1")));
    if (!serial)
        return Unusable;
    s.line = *serial;
    return GoOn;
}

QJsonValue floatJson(float value)
{
    return std::isfinite(value) ? QJsonValue(double(value)) : QJsonValue(QJsonValue::Null);
}

QByteArray jsonOf(const RegisterBlock &block, qint64 ms)
{
    QJsonArray registers, pairs;
    for (const BlockRegister &r : block.registers)
        registers.append(QJsonObject{{QStringLiteral("address"), r.offset},
                                     {QStringLiteral("one_based"), r.oneBased},
                                     {QStringLiteral("value"), r.value},
                                     {QStringLiteral("signed"), r.signedValue},
                                     {QStringLiteral("hex"), r.hex}});
    for (const BlockPair &p : block.pairs)
        pairs.append(QJsonObject{{QStringLiteral("address"), p.offset},
                                 {QStringLiteral("int32"), p.int32},
                                 {QStringLiteral("uint32"), qint64(p.uint32)},
                                 {QStringLiteral("float"), floatJson(p.real)},
                                 {QStringLiteral("int32_swapped"), p.int32Swapped},
                                 {QStringLiteral("uint32_swapped"), qint64(p.uint32Swapped)},
                                 {QStringLiteral("float_swapped"), floatJson(p.realSwapped)}});
    const QJsonObject o{
        {QStringLiteral("registers"), registers}, {QStringLiteral("pairs"), pairs}, {QStringLiteral("ms"), ms}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

QString plainOf(const RegisterBlock &block, qint64 ms)
{
    QString text;
    for (const BlockRegister &r : block.registers) {
        QStringList fields{QString::number(r.offset), oneBasedText(block.area, r.offset), hexAddressText(r.offset),
                           QString::number(r.value)};
        if (!isBitArea(block.area))
            fields << QString::number(r.signedValue) << r.hex << r.binary;
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    for (const BlockPair &p : block.pairs)
        text += Tr::tr("%1-%2\t高位前：%3\t%4\t%5\t低位前：%6\t%7\t%8")
                    .arg(p.offset)
                    .arg(p.offset + 1)
                    .arg(p.int32)
                    .arg(p.uint32)
                    .arg(floatText(p.real))
                    .arg(p.int32Swapped)
                    .arg(p.uint32Swapped)
                    .arg(floatText(p.realSwapped)) +
                QLatin1Char('\n');
    text += Tr::tr("用时 %1 ms").arg(ms) + QLatin1Char('\n');
    return text;
}

} // namespace

int runPeek(const QStringList &args)
{
    const PeekOptions o;
    CommandLine line(QStringLiteral("peek"), QString::fromUtf8(PeekHelp));
    line.add(o.plc.port, CommandLine::Required);
    line.add(o.serial);
    for (const QCommandLineOption *option : {&o.station, &o.area, &o.address, &o.count})
        line.add(*option, CommandLine::Required);
    line.add(o.json);
    line.add(o.timeout);
    o.plc.logging.addTo(line);
    if (const int early = line.parse(args); early != GoOn)
        return early;
    PeekSettings s;
    if (const int early = readSettings(line, o, s); early != GoOn)
        return early;
    TrafficRunLog log;
    if (!log.start(line, o.plc.logging))
        return Unusable;

    ModbusLink link;
    link.setUse(PortUse::RegisterBrowser);
    link.setTrafficLog(log.log());
    QString error;
    if (!link.open(s.line, s.timeoutMs, &error)) {
        printErr(error);
        log.finish();
        return Unusable;
    }
    ModbusAnswer answer;
    QEventLoop loop;
    QObject::connect(&link, &ModbusLink::answered, &loop, [&](const ModbusAnswer &a) {
        answer = a;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, &link, [&] { link.read(s.station, s.area, s.address, s.count); });
    loop.exec();
    const qint64 ms = clock.elapsed();
    link.close();
    const bool logged = log.finish();
    if (answer.kind != ModbusAnswer::Kind::Data) {
        printErr(answerErrorText(answer, s.station));
        return answer.kind == ModbusAnswer::Kind::Failed ? Unusable : DeviceFailed;
    }
    const RegisterBlock block = decodeBlock(s.area, s.address, answer.values.mid(0, s.count));
    const bool printed = s.json ? writeOut(jsonOf(block, ms)) : printOut(plainOf(block, ms));
    return printed && logged ? Done : Unusable;
}

} // namespace cli
