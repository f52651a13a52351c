#pragma once
// The AT exchange with the device: a command is sent, the answer polled for and the command resent, all on
// the caller's thread. The serial device and the way of waiting come from the caller, so tests run the
// polls in virtual time.
#include "SerialIo.h"

#include <QByteArray>

namespace at {
constexpr int PollIntervalMs = 200;
constexpr int PollsPerAttempt = 10;
constexpr int Attempts = 3;
constexpr int ChunkBytes = 100;
constexpr int ReplyBytes = 1000;
constexpr int QueryBytes = 1000;
// The device commands and the markers of their answers.
inline const QByteArray EnterConfigCommand = QByteArrayLiteral("+++++\n");
inline const QByteArray EnterConfigMarker = QByteArrayLiteral("4G DTU Enter Config Mode OK");
inline const QByteArray RebootCommand = QByteArrayLiteral("AT+REBOOT\r\n");
inline const QByteArray InfoCommand = QByteArrayLiteral("AT+MINFO\r\n");
inline const QByteArray SignalCommand = QByteArrayLiteral("AT+CSQ?\r\n");
// How the answer to InfoCommand begins, so one that comes too late is not taken for a later command's.
inline const QByteArray InfoAnswerTag = QByteArrayLiteral("+MINFO");
inline const QByteArray OkMarker = QByteArrayLiteral("OK");
inline const QByteArray ErrorMarker = QByteArrayLiteral("ERROR");
constexpr int RebootWaitMs = 500;
constexpr int QueryWaitMs = 1000;
// How much longer the identity query waits for an answer that is still arriving when its second is up.
constexpr int IdentityTailMs = 10000;
// What the user is told (UTF-8; translated where it is shown, context "AtExchange").
inline const char *const PortNotOpenText = QT_TRANSLATE_NOOP("AtExchange", "请先打开串口！");
inline const char *const EnteredConfigText = QT_TRANSLATE_NOOP("AtExchange", "成功进入配置模式！");
inline const char *const EnterConfigFailedText =
    QT_TRANSLATE_NOOP("AtExchange", "进入配置模式失败！可能设备已经进入配置模式，或重启设备再试！");
} // namespace at

struct AtExchangeResult {
    bool ok = false;
    int writes = 0;
    // Every byte the last attempt received (zero bytes too), at most at::ReplyBytes bytes.
    QByteArray lastReply;
    bool refused = false;  // the last attempt ended with the error marker
    bool portLost = false; // the port closed while the command waited for its answer
    // An answer that arrived during this call was passed over as owed to an earlier send: the device
    // answers, but too late for the send it answers.
    bool lateAnswerSeen = false;
};

// Sends command up to three times and polls ten times every 200 ms after each send. Returns true as soon
// as the reply of the current attempt holds successMarker (case-sensitive, anywhere); an attempt ends early
// when errorMarker (if given) turns up. Returns false at once when the port closes while it runs.
// An answer (a success or error marker) only counts for the send it answers: a send that got none in its
// attempt is owed one, and the answers owed to earlier sends are passed over before one counts for the
// current send. *unansweredSends carries what is owed from one call to the next (a sequence of commands);
// without it, only the attempts of this call are tracked.
// When the port has a traffic log, every byte written and read goes into it (what arrived before a send
// as well, read out before it is discarded), each send with its attempt number, and the end of each
// attempt with the time its answer took or that none came. shownCommand is the command as the log may
// show it (its secrets masked); empty: the command itself. An answer that begins with strayAnswerTag (if
// given) answers an earlier query that was given up on, and is passed over.
bool SendAtCommand(SerialIo &io, Waiter &wait, const QByteArray &command, const QByteArray &successMarker,
                   const QByteArray &errorMarker = {}, AtExchangeResult *result = nullptr,
                   int *unansweredSends = nullptr, const QByteArray &shownCommand = {},
                   const QByteArray &strayAnswerTag = {});

// Purges, sends command, waits waitMs, reads once up to 1000 bytes and returns them up to the first zero
// byte. Sends nothing and returns nothing while the port is closed. Logged as SendAtCommand logs.
QByteArray SendAtQuery(SerialIo &io, Waiter &wait, const QByteArray &command, int waitMs);

// Purges, sends command once and polls every 200 ms for at most waitMs until the answer holds "OK" or
// "ERROR"; returns what arrived (at most 1000 bytes, up to a zero byte). A device that answers at once
// costs one poll, a silent one no more than waitMs. A device still sending when waitMs is up (a slow line)
// is polled on until its answer holds a marker or a poll brings nothing, for at most tailMs more, so the
// next command is not sent into the tail of this answer. Logged as SendAtCommand logs.
struct PolledAnswer {
    QByteArray reply;
    bool ok = false;       // the answer holds "OK" and no "ERROR"
    bool answered = false; // either marker came
};
PolledAnswer SendAtQueryPolled(SerialIo &io, Waiter &wait, const QByteArray &command, int waitMs, int tailMs = 0);
