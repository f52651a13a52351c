/*
 * Turns the texts that describe a serial line into SerialLine values, and a line back into its
 * short text. serialLineFromText splits one comma-separated text and passes its four fields to
 * serialLineFromTexts. serialLineFromTexts trims and checks each field and keeps one problem text,
 * which becomes the port's parameter message only at the end. plcSerialLine reads a stored serial
 * word through the serialword helpers and never returns nothing.
 */
#include "SerialLine.h"

#include "OpenedSettings.h"
#include "SerialErrors.h"

#include <QCoreApplication>
#include <QStringList>

std::optional<SerialLine> serialLineFromTexts(const QString &port, const QString &baudText, const QString &parityText,
                                              const QString &dataBitsText, const QString &stopBitsText, QString *error)
{
    SerialLine line;
    line.port = port;
    QString problem; // each bad field overwrites it: the last one is named
    const QString baud = baudText.trimmed();
    const QString parity = parityText.trimmed();
    const QString data = dataBitsText.trimmed();
    const QString stop = stopBitsText.trimmed();

    bool ok = false;
    // Fields are trimmed first, so " 9600 " gives 9600. "abc", "0" and "-5" all fail this check.
    line.baud = baud.toInt(&ok);
    if (!ok || line.baud <= 0)
        problem = QCoreApplication::translate("SerialLine", "波特率“%1”").arg(baud);

    // The comparisons are case-sensitive, so "n" is rejected as a bad parity.
    if (parity == QLatin1String("N"))
        line.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("O"))
        line.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("E"))
        line.parity = QSerialPort::EvenParity;
    else if (parity.isEmpty())
        line.parity.reset();
    else
        problem = QCoreApplication::translate("SerialLine", "校验位“%1”").arg(parity);

    // ok is reused here. "4", "9" and "8x" fail, and "7" gives Data7.
    const int dataBits = data.toInt(&ok);
    if (ok && dataBits >= 5 && dataBits <= 8)
        line.dataBits = QSerialPort::DataBits(dataBits);
    else
        problem = QCoreApplication::translate("SerialLine", "数据位“%1”").arg(data);

    // Only exact texts match, so "1.0" and "3" are rejected.
    if (stop == QLatin1String("1"))
        line.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("2"))
        line.stopBits = QSerialPort::TwoStop;
    else if (stop == QLatin1String("1.5"))
        line.stopBits = QSerialPort::OneAndHalfStop;
    else
        problem = QCoreApplication::translate("SerialLine", "停止位“%1”").arg(stop);

    // All four fields are checked before this point. With baud "x" and stop "3", only the stop
    // bits are named in the message.
    if (problem.isEmpty())
        return line;
    if (error)
        *error = serialParamsErrorText(port, problem);
    return std::nullopt;
}

std::optional<SerialLine> serialLineFromText(const QString &port, const QString &text, QString *error,
                                             bool *wrongFieldCount)
{
    // Empty parts are kept. "9600,,8,1" is four fields with an empty parity, so the port keeps its
    // parity. "9600,N,8" is three fields.
    const QStringList fields = text.split(QLatin1Char(','));
    if (wrongFieldCount)
        *wrongFieldCount = fields.size() != 4;
    if (fields.size() != 4) {
        if (error)
            *error = serialParamsErrorText(
                port, QCoreApplication::translate("SerialLine", "“%1”应为四项：波特率,校验位,数据位,停止位").arg(text));
        return std::nullopt;
    }
    return serialLineFromTexts(port, fields.at(0), fields.at(1), fields.at(2), fields.at(3), error);
}

std::optional<SerialLine> plcSerialLine(const QString &port, quint16 serialWord, QString *)
{
    // Straight from the word's indexes: the items the boxes show for it, the parity as stored.
    const quint16 shown = serialword::opened(serialWord);
    SerialLine line;
    line.port = port;
    line.baud = serialword::baudRate(serialWord);
    // Data and stop bits are read from the shown form of the word, while parity is read from the
    // stored word. Index 0 gives Data7 or OneStop, and any other index gives Data8 or TwoStop.
    line.dataBits = serialword::dataBitsIndex(shown) == 0 ? QSerialPort::Data7 : QSerialPort::Data8;
    line.stopBits = serialword::stopBitsIndex(shown) == 0 ? QSerialPort::OneStop : QSerialPort::TwoStop;
    switch (serialword::parityIndex(serialWord)) {
    case 0:
        line.parity = QSerialPort::NoParity;
        break;
    case 1:
        line.parity = QSerialPort::OddParity;
        break;
    case 2:
        line.parity = QSerialPort::EvenParity;
        break;
    default:
        line.parity.reset(); // no box item stands for it: the port keeps its own
        break;
    }
    return line;
}

QString serialLineText(const SerialLine &line)
{
    // '?' remains when parity has no value, that is when the port keeps its own.
    QChar parity = QLatin1Char('?');
    if (line.parity) {
        switch (*line.parity) {
        case QSerialPort::NoParity:
            parity = QLatin1Char('N');
            break;
        case QSerialPort::OddParity:
            parity = QLatin1Char('O');
            break;
        case QSerialPort::EvenParity:
            parity = QLatin1Char('E');
            break;
        case QSerialPort::MarkParity:
            parity = QLatin1Char('M');
            break;
        case QSerialPort::SpaceParity:
            parity = QLatin1Char('S');
            break;
        }
    }
    // Any stop bits value other than 1.5 or 2 is written as "1".
    const QString stop = line.stopBits == QSerialPort::OneAndHalfStop ? QStringLiteral("1.5")
                         : line.stopBits == QSerialPort::TwoStop      ? QStringLiteral("2")
                                                                      : QStringLiteral("1");
    // For example, baud 9600 with Data8, NoParity and OneStop gives "9600 8N1".
    return QStringLiteral("%1 %2%3%4").arg(line.baud).arg(int(line.dataBits)).arg(parity).arg(stop);
}
