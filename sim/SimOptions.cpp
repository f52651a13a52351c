#include "SimOptions.h"

#include "Version.h"

#include <QCommandLineParser>

#include <cstdio>

namespace {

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
    "escape counts as the line \"+++++\"); --silent-on wins over --error-on.";

QString optionName(const QCommandLineOption &option)
{
    return option.names().first();
}

// A number >= 0; prints why and returns false otherwise.
bool readCount(const QCommandLineParser &parser, const QCommandLineOption &option, int &value)
{
    bool ok = false;
    value = parser.value(option).toInt(&ok);
    if (ok && value >= 0)
        return true;
    std::fprintf(stderr, "cloudcfg-sim: --%s needs a number >= 0\n", qPrintable(optionName(option)));
    return false;
}

bool readPattern(const QCommandLineParser &parser, const QCommandLineOption &option, QRegularExpression &pattern)
{
    if (!parser.isSet(option))
        return true;
    pattern = QRegularExpression(parser.value(option));
    if (pattern.isValid())
        return true;
    std::fprintf(stderr, "cloudcfg-sim: bad pattern for --%s: %s\n", qPrintable(optionName(option)),
                 qPrintable(pattern.errorString()));
    return false;
}

} // namespace

bool parseSimOptions(const QCoreApplication &app, SimOptions &options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description));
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
    const QCommandLineOption echo(QStringLiteral("echo"),
                                  QStringLiteral("In configuration mode, send every line back before its answer."));
    parser.addOptions({link, log, errorOn, silentOn, latency, byteByByte, gap, nuls, configMode, echo});
    parser.process(app);

    if (!readCount(parser, latency, options.latencyMs) || !readCount(parser, gap, options.byteGapMs) ||
        !readCount(parser, nuls, options.leadingNuls))
        return false;
    options.byteByByte = parser.isSet(byteByByte);
    options.gateway.configMode = parser.isSet(configMode);
    options.gateway.echo = parser.isSet(echo);
    if (!readPattern(parser, errorOn, options.gateway.errorOn) ||
        !readPattern(parser, silentOn, options.gateway.silentOn))
        return false;
    if (parser.isSet(link))
        options.linkPath = parser.value(link);
    if (parser.isSet(log))
        options.logPath = parser.value(log);
    return true;
}
