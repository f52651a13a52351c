#pragma once
// Failures that explain themselves: which command failed, how often it was sent, what the device last
// answered (or that it was silent) and the likely cause, in one sentence the engineer on site can act on.
// Built here once; the window shows it and cloudcfg-cli prints it.
#include "AtExchange.h"

#include <QByteArray>
#include <QList>
#include <QString>

enum class ExchangeKind {
    DownloadStep, // a command of the configuration download
    EnterConfig,  // "+++++", answered "4G DTU Enter Config Mode OK"
    Query,        // restart, device information, signal strength: one send, one read
};

struct FailedExchange {
    ExchangeKind kind = ExchangeKind::DownloadStep;
    QByteArray shownCommand;   // the command as it may be shown (secrets masked)
    QString source;            // the entry or settings its values come from; empty for none
    AtExchangeResult result;   // writes, the last reply, a refusal, a lost port
    bool firstCommand = false; // nothing had been answered before it in this run
    QList<QByteArray> secrets; // masked in the reply shown
};

// The lines that follow the failure's headline ("下载失败！", the configuration-mode failure text):
// the command, the number of sends, the last answer or the silence, and the likely cause.
QString describeFailedExchange(const FailedExchange &failure);

// A query's answer judged: empty when the device answered, otherwise a headline ("设备没有应答！" or
// "设备拒绝了命令！") and the description of the failure.
QString describeQueryAnswer(const QByteArray &command, const QByteArray &answer);
