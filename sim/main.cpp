// cloudcfg-sim: a simulated 4G gateway on a pseudo-terminal, so the tool can be tried without hardware.
// The pseudo-terminal code here is the only place of the project that uses POSIX calls.
#include "Gateway.h"
#include "Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int) {
    stopRequested = 1;
}

struct Outgoing {
    qint64 due; // ms on the simulator's clock
    QByteArray bytes;
};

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

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cloudcfg-sim"));
    QCoreApplication::setApplicationVersion(QLatin1String(CloudcfgVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption linkOption(QStringLiteral("link"),
                                        QStringLiteral("Also make a symbolic link PATH to the device."),
                                        QStringLiteral("PATH"));
    const QCommandLineOption logOption(
        QStringLiteral("log"),
        QStringLiteral("Record every byte received, exactly, in FILE (written after each read)."),
        QStringLiteral("FILE"));
    const QCommandLineOption errorOption(
        QStringLiteral("error-on"), QStringLiteral("Answer ERROR to lines matching REGEX."), QStringLiteral("REGEX"));
    const QCommandLineOption silentOption(
        QStringLiteral("silent-on"), QStringLiteral("Do not answer lines matching REGEX."), QStringLiteral("REGEX"));
    const QCommandLineOption latencyOption(QStringLiteral("latency"),
                                           QStringLiteral("Wait MS milliseconds before each reply."),
                                           QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption byteOption(QStringLiteral("byte-by-byte"),
                                        QStringLiteral("Send replies one byte at a time (see --byte-gap)."));
    const QCommandLineOption gapOption(QStringLiteral("byte-gap"),
                                       QStringLiteral("Milliseconds between the bytes of --byte-by-byte (default 5)."),
                                       QStringLiteral("MS"), QStringLiteral("5"));
    const QCommandLineOption nulOption(QStringLiteral("leading-nul"),
                                       QStringLiteral("Put N zero bytes before each reply."), QStringLiteral("N"),
                                       QStringLiteral("0"));
    const QCommandLineOption configOption(QStringLiteral("config-mode"),
                                          QStringLiteral("Start in configuration mode."));
    parser.addOptions({linkOption, logOption, errorOption, silentOption, latencyOption, byteOption, gapOption,
                       nulOption, configOption});
    parser.process(app);

    auto number = [&parser](const QCommandLineOption &option) {
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        if (!ok || value < 0) {
            std::fprintf(stderr, "cloudcfg-sim: --%s needs a number >= 0\n", qPrintable(option.names().first()));
            std::exit(2);
        }
        return value;
    };
    const int latency = number(latencyOption);
    const int gap = number(gapOption);
    const int leadingNul = number(nulOption);
    const bool byteByByte = parser.isSet(byteOption);

    GatewayOptions options;
    options.configMode = parser.isSet(configOption);
    for (const auto &[option, target] :
         {std::pair{&errorOption, &options.errorOn}, std::pair{&silentOption, &options.silentOn}}) {
        if (!parser.isSet(*option))
            continue;
        *target = QRegularExpression(parser.value(*option));
        if (!target->isValid()) {
            std::fprintf(stderr, "cloudcfg-sim: bad pattern for --%s: %s\n", qPrintable(option->names().first()),
                         qPrintable(target->errorString()));
            return 2;
        }
    }

    int logFd = -1;
    if (parser.isSet(logOption)) {
        logFd = ::open(QFile::encodeName(parser.value(logOption)).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                       0644);
        if (logFd < 0) {
            std::fprintf(stderr, "cloudcfg-sim: cannot write the log %s: %s\n", qPrintable(parser.value(logOption)),
                         std::strerror(errno));
            return 1;
        }
    }

    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "cloudcfg-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    // Raw mode: no echo, no line editing, no CR/LF translation; bytes pass unchanged both ways. The slave
    // stays open here, so the terminal survives a client that closes and reopens the port.
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    const QByteArray devicePath = ::ttyname(slave);

    QByteArray linkPath;
    if (parser.isSet(linkOption)) {
        linkPath = QFile::encodeName(parser.value(linkOption));
        struct stat st {};
        // Only a symbolic link of our own kind is replaced; any other file is left alone.
        if (::lstat(linkPath.constData(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                std::fprintf(stderr, "cloudcfg-sim: %s exists and is not a symbolic link\n", linkPath.constData());
                return 1;
            }
            ::unlink(linkPath.constData());
        }
        if (::symlink(devicePath.constData(), linkPath.constData()) != 0) {
            std::fprintf(stderr, "cloudcfg-sim: cannot make the link %s: %s\n", linkPath.constData(),
                         std::strerror(errno));
            return 1;
        }
    }

    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: poll() returns at once on a signal
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    std::printf("%s\n", devicePath.constData());
    std::fflush(stdout);

    Gateway gateway(options);
    std::deque<Outgoing> out;
    QElapsedTimer clock;
    clock.start();
    qint64 lastDue = 0;

    auto schedule = [&](const QByteArray &answer) {
        const QByteArray bytes = QByteArray(leadingNul, '\0') + answer;
        qint64 due = std::max(clock.elapsed() + latency, lastDue);
        if (byteByByte) {
            for (char c : bytes) {
                out.push_back({due, QByteArray(1, c)});
                due += gap;
            }
        } else {
            out.push_back({due, bytes});
        }
        lastDue = due;
    };

    char buffer[4096];
    while (!stopRequested) {
        // Send what is due; a full terminal buffer (nobody reading) is retried shortly.
        const qint64 now = clock.elapsed();
        while (!out.empty() && out.front().due <= now) {
            Outgoing &next = out.front();
            const ssize_t n = ::write(master, next.bytes.constData(), size_t(next.bytes.size()));
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n < 0) {
                out.pop_front(); // nobody can take it
                continue;
            }
            next.bytes.remove(0, n);
            if (next.bytes.isEmpty())
                out.pop_front();
        }
        int timeout = -1;
        if (!out.empty())
            timeout = int(std::clamp<qint64>(out.front().due - clock.elapsed(), 1, 10));
        pollfd pfd{master, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            std::perror("cloudcfg-sim: poll");
            break;
        }
        if (ready == 0 || !(pfd.revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                ::usleep(20000); // no client side at the moment; do not spin
            continue;
        }
        if (logFd >= 0) {
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(logFd, buffer + done, size_t(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    break;
                done += w;
            }
        }
        for (const QByteArray &answer : gateway.receive(QByteArray(buffer, n)))
            schedule(answer);
    }

    if (!linkPath.isEmpty())
        ::unlink(linkPath.constData());
    if (logFd >= 0)
        ::close(logFd);
    ::close(master);
    ::close(slave);
    return 0;
}
