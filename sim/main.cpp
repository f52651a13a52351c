// cloudcfg-sim: a simulated 4G gateway on a pseudo-terminal, so the tool can be tried without hardware.
#include "Gateway.h"
#include "ModbusServe.h"
#include "ModbusSlave.h"
#include "PseudoTerminal.h"
#include "ServeLoop.h"
#include "SimOptions.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cloudcfg-sim"));
    SimOptions options;
    if (!parseSimOptions(app, options))
        return 2;

    std::optional<QHash<int, ModbusSlave::Station>> stations;
    if (options.modbusMapPath) {
        QFile map(*options.modbusMapPath);
        QString error;
        if (!map.open(QIODevice::ReadOnly))
            error = map.errorString();
        else
            stations = ModbusSlave::readMap(map.readAll(), &error);
        if (!stations) {
            std::fprintf(stderr, "cloudcfg-sim: cannot use the map %s: %s\n", qPrintable(*options.modbusMapPath),
                         qPrintable(error));
            return 2;
        }
    }

    ByteLog log;
    if (options.logPath && !log.open(*options.logPath))
        return 1;
    PseudoTerminal terminal;
    if (!terminal.open() || (options.linkPath && !terminal.makeLink(*options.linkPath)))
        return 1;
    catchStopSignals();

    // The first line of output is the device path: the tests and the user open it.
    std::printf("%s\n", terminal.devicePath().constData());
    std::fflush(stdout);

    if (stations) {
        ModbusSlave slave(*stations, options.modbus);
        serveModbus(terminal, slave, log, options.strictLine);
        return 0;
    }
    Gateway gateway(options.gateway);
    const ReplyTiming timing{options.latencyMs, options.byteByByte, options.byteGapMs, options.leadingNuls};
    serve(terminal, gateway, timing, log, options.unplugAfterLines);
    return 0;
}
