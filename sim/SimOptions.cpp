/*
 * Reads cloudcfg-sim's command line into SimOptions. A QCommandLineParser is filled with every
 * option and processed, and the values are then checked in turn. The first bad one prints its
 * reason on standard error and makes the function return false, leaving options partly filled. The
 * options that belong to Modbus (map, pace, serial line, corrupt answers, faults, strict line) are
 * read only when --modbus is given. --latency feeds both the reply delay and the Modbus slave's
 * answer time.
 */
#include "SimOptions.h"

#include "Version.h"

#include <QCommandLineParser>

#include <algorithm>

#include <cstdio>

namespace {

// Handed to the parser as the application description, so --help prints it above the list of
// options.
const char *const Description =
    "A simulated 4G cloud gateway on a pseudo-terminal.\n"
    "\n"
    "Prints the device path of the terminal on its first line, then serves until SIGTERM or SIGINT.\n"
    "Open that path (or the --link path) as the serial port in cloudcfg.\n"
    "\n"
    "Normal mode: bytes are transparent data and get no answer, except the configuration escape\n"
    "\"+++++\\n\", answered \"4G DTU Enter Config Mode OK\\r\\n\", which switches to configuration mode.\n"
    "Configuration mode: every line ending in CR LF is answered. The configuration commands\n"
    "(AT+CLRVAR?, AT+DSCADDRV2@mqtt,... with 10 fields / tcp,... with 6 fields, AT+DTUID@..., AT+UARTCFG@\n"
    "with 8 fields, AT+HEARTIME@<number>, AT+SET0X@/AT+SET1X@ with 6 fields, AT+SET3X@/AT+SET4X@ with 8\n"
    "fields) get \"OK\\r\\n\" when their form is right, \"ERROR\\r\\n\" otherwise. AT+MINFO and AT+CSQ? get\n"
    "a plausible text ending in OK; AT+REBOOT answers OK and returns to normal mode; the escape answers\n"
    "only \"OK\\r\\n\".\n"
    "\n"
    "The patterns of --error-on and --silent-on are matched against each line without its CR LF (the\n"
    "escape counts as the line \"+++++\"); --silent-on wins over --error-on.\n"
    "\n"
    "Modbus mode (--modbus MAP.json): a Modbus RTU slave with the stations and registers of the map, e.g.\n"
    "{\"1\": {\"4X\": {\"100\": 17142, \"101\": 59769}, \"0X\": {\"5\": 1}}, \"3\": {\"3X\": {\"0\": 7}}}\n"
    "(areas 0X coils, 1X discrete inputs, 3X input registers, 4X holding registers; register values 0 to\n"
    "65535, bits 0 or 1). It answers functions 1 to 6, 15 and 16, exception 02 for an address the map does\n"
    "not hold, nothing to a station it does not know or a request with a wrong CRC. --latency is the\n"
    "answer time; with --pace an answer also waits for the time a wire at the --serial line's speed takes\n"
    "to carry the request, the 3.5-character silence after it and the answer. A request that begins less\n"
    "than 3.5 characters after the end of an answer is reported on standard error. With --strict-line it\n"
    "hears nothing while the client's end is not set to the --serial line's baud rate and stop bits (a\n"
    "pseudo-terminal shows the simulator those two, not the parity), as a PLC on another line would.\n"
    "--fault spoils the answers as a hostile slave or a bad line would: duplicate (every answer twice),\n"
    "short or long (a register read's answer with one register less or more, its byte count and CRC\n"
    "agreeing), truncate (the last three bytes missing), noise (three bytes before each answer), echo (the\n"
    "request sent back first, as an echoing RS-485 adapter does), wrong-ack (a write acknowledged with\n"
    "another value), store-plus-one (a register write stores the value plus one).";

// Each option here is built with a single name, so the first name is its long name, printed after
// "--" in the messages.
QString optionName(const QCommandLineOption &option)
{
    return option.names().first();
}

// A number >= 0; prints why and returns false otherwise.
bool readCount(const QCommandLineParser &parser, const QCommandLineOption &option, int &value)
{
    bool ok = false;
    // toInt() fails on an empty or non-numeric value, and a negative number is turned away
    // afterwards. Every option read this way has a default of "0" or "5", so an absent option
    // yields that default.
    value = parser.value(option).toInt(&ok);
    if (ok && value >= 0)
        return true;
    std::fprintf(stderr, "cloudcfg-sim: --%s needs a number >= 0\n", qPrintable(optionName(option)));
    return false;
}

bool readPattern(const QCommandLineParser &parser, const QCommandLineOption &option, QRegularExpression &pattern)
{
    // An absent option leaves pattern as it was, so only a given pattern is compiled and checked.
    if (!parser.isSet(option))
        return true;
    pattern = QRegularExpression(parser.value(option));
    if (pattern.isValid())
        return true;
    std::fprintf(stderr, "cloudcfg-sim: bad pattern for --%s: %s\n", qPrintable(optionName(option)),
                 qPrintable(pattern.errorString()));
    return false;
}

// BAUD,PARITY,DATA,STOP into the slave's line: its speed and the bits of one character.
bool readLine(const QCommandLineParser &parser, const QCommandLineOption &option, ModbusSlaveOptions &modbus)
{
    // parts.value() gives an empty string past the end, so a missing field makes toInt() fail or
    // the set check miss instead of reading out of range. The size check still turns away a fifth
    // field.
    const QStringList parts = parser.value(option).split(QLatin1Char(','));
    bool baudOk = false;
    bool dataOk = false;
    const int baud = parts.value(0).toInt(&baudOk);
    const int data = parts.value(2).toInt(&dataOk);
    const QString parity = parts.value(1).toUpper();
    const QString stop = parts.value(3);
    if (parts.size() != 4 || !baudOk || baud <= 0 || !dataOk || data < 5 || data > 8 ||
        !QStringList{QStringLiteral("N"), QStringLiteral("E"), QStringLiteral("O")}.contains(parity) ||
        !QStringList{QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")}.contains(stop)) {
        std::fprintf(stderr, "cloudcfg-sim: --serial needs BAUD,PARITY,DATA,STOP such as 9600,N,8,1\n");
        return false;
    }
    modbus.baud = baud;
    // One start bit, the data bits, one bit unless the parity is N, and one stop bit for "1" but
    // two for "1.5" or "2". Example: 9600,N,8,1 gives 1+8+0+1 = 10; 19200,E,8,1 gives 11;
    // 9600,O,7,1.5 gives 1+7+1+2 = 11.
    modbus.bitsPerCharacter = 1 + data + (parity == QLatin1String("N") ? 0 : 1) + (stop == QLatin1String("1") ? 1 : 2);
    return true;
}

} // namespace

bool parseSimOptions(const QCoreApplication &app, SimOptions &options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description));
    // Set before process(), so --version has the version to print.
    QCoreApplication::setApplicationVersion(QLatin1String(CloudcfgVersion));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Also make a symbolic link PATH to the device."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption log(
        QStringLiteral("log"),
        QStringLiteral("Record every byte received, exactly, in FILE (written after each read)."),
        QStringLiteral("FILE"));
    const QCommandLineOption errorOn(QStringLiteral("error-on"),
                                     QStringLiteral("Answer ERROR to lines matching REGEX."), QStringLiteral("REGEX"));
    const QCommandLineOption silentOn(QStringLiteral("silent-on"),
                                      QStringLiteral("Do not answer lines matching REGEX."), QStringLiteral("REGEX"));
    const QCommandLineOption latency(QStringLiteral("latency"),
                                     QStringLiteral("Wait MS milliseconds before each reply."), QStringLiteral("MS"),
                                     QStringLiteral("0"));
    const QCommandLineOption byteByByte(QStringLiteral("byte-by-byte"),
                                        QStringLiteral("Send replies one byte at a time (see --byte-gap)."));
    const QCommandLineOption gap(QStringLiteral("byte-gap"),
                                 QStringLiteral("Milliseconds between the bytes of --byte-by-byte (default 5)."),
                                 QStringLiteral("MS"), QStringLiteral("5"));
    const QCommandLineOption nuls(QStringLiteral("leading-nul"), QStringLiteral("Put N zero bytes before each reply."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption configMode(QStringLiteral("config-mode"), QStringLiteral("Start in configuration mode."));
    const QCommandLineOption modbus(QStringLiteral("modbus"),
                                    QStringLiteral("Serve as a Modbus RTU slave with the registers of MAP.json."),
                                    QStringLiteral("MAP.json"));
    const QCommandLineOption pace(QStringLiteral("pace"),
                                  QStringLiteral("Modbus: answer when a wire at the line's speed would carry it."));
    const QCommandLineOption serial(QStringLiteral("serial"),
                                    QStringLiteral("Modbus: the line that --pace models (default 9600,N,8,1)."),
                                    QStringLiteral("BAUD,PARITY,DATA,STOP"), QStringLiteral("9600,N,8,1"));
    const QCommandLineOption corrupt(QStringLiteral("corrupt-answers"),
                                     QStringLiteral("Modbus: send the first N answers with a wrong CRC."),
                                     QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption echo(QStringLiteral("echo"),
                                  QStringLiteral("In configuration mode, send every line back before its answer."));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("Modbus: spoil the answers: duplicate, short, long, truncate, noise, echo, wrong-ack or "
                       "store-plus-one (several separated by commas)."),
        QStringLiteral("KINDS"));
    const QCommandLineOption imei(QStringLiteral("imei"),
                                  QStringLiteral("The IMEI AT+MINFO names (default 860000000000001)."),
                                  QStringLiteral("DIGITS"));
    const QCommandLineOption unplug(
        QStringLiteral("unplug-after-lines"),
        QStringLiteral("Go away (link and terminal) once N lines have come, the last one unanswered."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption strictLine(
        QStringLiteral("strict-line"),
        QStringLiteral("Modbus: hear nothing while the client is not on --serial's baud rate and stop bits."));
    parser.addOptions({link, log, errorOn, silentOn, latency, byteByByte, gap, nuls, configMode, echo, modbus, pace,
                       serial, corrupt, fault, strictLine, imei, unplug});
    // process() handles --help and --version itself and ends the program, and it does the same,
    // with a message, for an unknown option.
    parser.process(app);

    // Without --modbus, --pace, --serial, --corrupt-answers, --fault and --strict-line are
    // accepted but have no effect.
    if (parser.isSet(modbus)) {
        options.modbusMapPath = parser.value(modbus);
        options.modbus.pace = parser.isSet(pace);
        if (!readCount(parser, corrupt, options.modbus.corruptAnswers) || !readLine(parser, serial, options.modbus))
            return false;
        // Empty parts are skipped, so a trailing or doubled comma does no harm. Each name is
        // trimmed, so "short, echo" works, while the message shows the name untrimmed. A kind
        // named twice is added twice; has() only asks whether it is present.
        for (const QString &name : parser.value(fault).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const std::optional<ModbusFault> kind = modbusFaultNamed(name.trimmed());
            if (!kind) {
                std::fprintf(stderr, "cloudcfg-sim: --fault: \"%s\" is no fault\n", qPrintable(name));
                return false;
            }
            options.modbus.faults << *kind;
        }
        // readLine has already accepted --serial, so its fourth field is 1, 1.5 or 2. The flag is
        // true for the last two, the same split that counts two stop bits in bitsPerCharacter.
        if (parser.isSet(strictLine))
            options.strictLine = LineCheck{options.modbus.baud,
                                           parser.value(serial).split(QLatin1Char(',')).value(3) != QLatin1String("1")};
    }

    // Taken as a double before readCount checks the same value. A value such as "1.5" fails
    // toInt(), so the function still returns false for it.
    options.modbus.answerMs = parser.value(latency).toDouble();
    // The checks run in this order and stop at the first failure, so only one message is printed.
    if (!readCount(parser, latency, options.latencyMs) || !readCount(parser, gap, options.byteGapMs) ||
        !readCount(parser, nuls, options.leadingNuls) || !readCount(parser, unplug, options.unplugAfterLines))
        return false;
    options.byteByByte = parser.isSet(byteByByte);
    options.gateway.configMode = parser.isSet(configMode);
    options.gateway.echo = parser.isSet(echo);
    if (parser.isSet(imei)) {
        const QByteArray digits = parser.value(imei).toLatin1();
        // The value must be 1 to 20 characters, each an ASCII digit 0 to 9. Anything else,
        // including an empty value, is turned away.
        if (digits.isEmpty() || digits.size() > 20 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            std::fprintf(stderr, "cloudcfg-sim: --imei needs up to 20 digits\n");
            return false;
        }
        options.gateway.imei = digits;
    }
    if (!readPattern(parser, errorOn, options.gateway.errorOn) ||
        !readPattern(parser, silentOn, options.gateway.silentOn))
        return false;
    // --link and --log stay empty optionals when not given.
    if (parser.isSet(link))
        options.linkPath = parser.value(link);
    if (parser.isSet(log))
        options.logPath = parser.value(log);
    return true;
}
