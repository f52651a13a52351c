#include "ModbusSlave.h"

#include "ModbusFrame.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

const char *const AreaNames[] = {"0X", "1X", "3X", "4X"};
constexpr double SilenceChars = 3.5; // the silence that ends every RTU frame

quint16 word(const QByteArray &b, int at)
{
    return quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}

QByteArray bigEndian16(int value)
{
    return QByteArray(1, char((value >> 8) & 0xFF)) + char(value & 0xFF);
}

QByteArray exception(int station, quint8 function, quint8 code)
{
    return modbusframe::frameOf(station, quint8(function | 0x80), QByteArray(1, char(code)));
}

std::optional<ModbusSlave::Station> readStation(const QJsonObject &object, const QString &name, QString *error)
{
    ModbusSlave::Station station;
    for (auto it = object.begin(); it != object.end(); ++it) {
        int area = 0;
        while (area < 4 && it.key() != QLatin1String(AreaNames[area]))
            ++area;
        if (area == 4 || !it.value().isObject()) {
            *error =
                QStringLiteral("station %1: \"%2\" is no area (0X, 1X, 3X or 4X with an object)").arg(name, it.key());
            return std::nullopt;
        }
        const QJsonObject values = it.value().toObject();
        for (auto v = values.begin(); v != values.end(); ++v) {
            bool ok = false;
            const uint address = v.key().toUInt(&ok);
            const double value = v.value().toDouble(-1);
            const double most = area < 2 ? 1 : 65535;
            if (!ok || address > 65535 || value < 0 || value > most || value != std::floor(value)) {
                *error = QStringLiteral("station %1, %2: \"%3\": %4 is no address with a value from 0 to %5")
                             .arg(name, it.key(), v.key(), v.value().toVariant().toString())
                             .arg(most);
                return std::nullopt;
            }
            station.areas[size_t(area)].insert(quint16(address), quint16(value));
        }
    }
    return station;
}

// A read's answer with its data changed by delta registers (byte count and CRC made to agree).
QByteArray withRegisters(const QByteArray &answer, int delta)
{
    QByteArray body = answer.left(answer.size() - 2);
    if (delta < 0)
        body.chop(2 * -delta);
    else
        body += QByteArray(2 * delta, '\0');
    body[2] = char(body.size() - 3);
    return modbusframe::withCrc(body);
}

} // namespace

std::optional<ModbusFault> modbusFaultNamed(const QString &name)
{
    static const QList<QPair<const char *, ModbusFault>> names{
        {"duplicate", ModbusFault::Duplicate}, {"short", ModbusFault::Short},
        {"long", ModbusFault::Long},           {"truncate", ModbusFault::Truncate},
        {"noise", ModbusFault::Noise},         {"echo", ModbusFault::Echo},
        {"wrong-ack", ModbusFault::WrongAck},  {"store-plus-one", ModbusFault::StorePlusOne}};
    for (const auto &[text, fault] : names)
        if (name == QLatin1String(text))
            return fault;
    return std::nullopt;
}

QByteArray ModbusSlave::spoiled(QByteArray answer) const
{
    const quint8 function = answer.size() > 2 ? quint8(answer[1]) : 0;
    const bool registerRead = function == 3 || function == 4;
    if (registerRead && m_options.has(ModbusFault::Short) && answer.size() >= 7)
        answer = withRegisters(answer, -1);
    if (registerRead && m_options.has(ModbusFault::Long))
        answer = withRegisters(answer, 1);
    if ((function == 5 || function == 6 || function == 15 || function == 16) && m_options.has(ModbusFault::WrongAck)) {
        QByteArray body = answer.left(answer.size() - 2);
        body[body.size() - 1] = char(body[body.size() - 1] ^ 0x01);
        answer = modbusframe::withCrc(body);
    }
    if (m_options.has(ModbusFault::Truncate))
        answer.chop(3);
    if (m_options.has(ModbusFault::Noise))
        answer.prepend(QByteArray::fromHex("FF0055"));
    return answer;
}

std::optional<QHash<int, ModbusSlave::Station>> ModbusSlave::readMap(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                              : QStringLiteral("the map is no JSON object");
        return std::nullopt;
    }
    QHash<int, Station> stations;
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        bool ok = false;
        const int number = it.key().toInt(&ok);
        if (!ok || number < 1 || number > 247 || !it.value().isObject()) {
            *error = QStringLiteral("\"%1\" is no station (1 to 247 with an object)").arg(it.key());
            return std::nullopt;
        }
        const std::optional<Station> station = readStation(it.value().toObject(), it.key(), error);
        if (!station)
            return std::nullopt;
        stations.insert(number, *station);
    }
    return stations;
}

ModbusSlave::ModbusSlave(const QHash<int, Station> &stations, const ModbusSlaveOptions &options)
    : m_stations(stations), m_options(options), m_corruptLeft(options.corruptAnswers)
{
}

double ModbusSlave::characterUs() const
{
    return 1e6 * m_options.bitsPerCharacter / std::max(1, m_options.baud);
}

int ModbusSlave::frameLength() const
{
    if (m_buffer.size() < 2)
        return 0;
    switch (quint8(m_buffer[1])) {
    case 15:
    case 16:
        return m_buffer.size() < 7 ? 0 : 9 + quint8(m_buffer[6]);
    default:
        return 8; // reads 1 to 4 and the single writes 5 and 6; any other function as long as these
    }
}

void ModbusSlave::frameStarts(qint64 nowUs)
{
    m_frameStartUs = nowUs;
    const double silenceUs = SilenceChars * characterUs();
    if (m_lineFreeUs >= 0 && nowUs - m_lineFreeUs < silenceUs) {
        ++m_early;
        m_warnings << QStringLiteral("the master sent %1 ms after the end of an answer, before the %2 ms "
                                     "(3.5 characters) of silence it owes")
                          .arg((nowUs - m_lineFreeUs) / 1000.0, 0, 'f', 2)
                          .arg(silenceUs / 1000.0, 0, 'f', 2);
    }
}

QList<ModbusSlave::Answer> ModbusSlave::receive(const QByteArray &bytes, qint64 nowUs)
{
    if (m_buffer.isEmpty())
        frameStarts(nowUs);
    m_buffer += bytes;
    QList<Answer> answers;
    for (int length = frameLength(); length > 0 && m_buffer.size() >= length; length = frameLength()) {
        const QByteArray request = m_buffer.left(length);
        m_buffer.remove(0, length);
        if (!modbusframe::crcMatches(request)) {
            m_warnings << QStringLiteral("a request with a wrong CRC (%1) was ignored")
                              .arg(QString::fromLatin1(request.toHex(' ')));
            m_buffer.clear(); // the frame's end is lost with it
            break;
        }
        QByteArray answer = answerTo(request);
        if (m_options.has(ModbusFault::Echo))
            answers.append({request, nowUs}); // the adapter's echo comes back at once
        // A request that came while an answer was still on the wire is taken up after it.
        const qint64 startUs = std::max(m_frameStartUs, m_lineFreeUs);
        if (!answer.isEmpty())
            answer = spoiled(answer);
        if (answer.isEmpty()) {
            if (!m_buffer.isEmpty())
                frameStarts(nowUs);
            continue;
        }
        if (m_corruptLeft > 0) {
            --m_corruptLeft;
            answer[answer.size() - 1] = char(answer[answer.size() - 1] ^ 0x5A);
        }
        qint64 due = nowUs;
        if (m_options.pace) {
            const double chars = request.size() + SilenceChars + answer.size();
            due = startUs + qint64(std::ceil(chars * characterUs() + m_options.answerMs * 1000.0));
        } else {
            due += qint64(m_options.answerMs * 1000.0);
        }
        answers.append({answer, due});
        if (m_options.has(ModbusFault::Duplicate))
            answers.append({answer, due});
        m_lineFreeUs = std::max(m_lineFreeUs, due); // on a wire the answer ends then, whenever it is written here
        if (!m_buffer.isEmpty())
            frameStarts(nowUs); // the next request came with this one
    }
    return answers;
}

QStringList ModbusSlave::takeWarnings()
{
    QStringList taken;
    taken.swap(m_warnings);
    return taken;
}

QByteArray ModbusSlave::answerTo(const QByteArray &request)
{
    const int stationNumber = quint8(request[0]);
    auto it = m_stations.find(stationNumber);
    if (it == m_stations.end())
        return {}; // an unknown station is silent, as on a real bus
    Station &s = *it;
    switch (quint8(request[1])) {
    case 1:
        return readBits(s, 0, request);
    case 2:
        return readBits(s, 1, request);
    case 3:
        return readRegisters(s, 3, request);
    case 4:
        return readRegisters(s, 2, request);
    case 5:
    case 6:
        return writeSingle(s, request);
    case 15:
    case 16:
        return writeMultiple(s, request);
    default:
        return exception(stationNumber, quint8(request[1]), 1);
    }
}

QByteArray ModbusSlave::readBits(Station &s, int area, const QByteArray &request)
{
    const int station = quint8(request[0]);
    const quint8 function = quint8(request[1]);
    const int start = word(request, 2);
    const int count = word(request, 4);
    if (count < 1 || count > 2000)
        return exception(station, function, 3);
    QByteArray data((count + 7) / 8, '\0');
    for (int i = 0; i < count; ++i) {
        const auto value = s.areas[size_t(area)].constFind(quint16(start + i));
        if (start + i > 65535 || value == s.areas[size_t(area)].constEnd())
            return exception(station, function, 2);
        if (*value)
            data[i / 8] = char(quint8(data[i / 8]) | (1 << (i % 8)));
    }
    return modbusframe::frameOf(station, function, QByteArray(1, char(data.size())) + data);
}

QByteArray ModbusSlave::readRegisters(Station &s, int area, const QByteArray &request)
{
    const int station = quint8(request[0]);
    const quint8 function = quint8(request[1]);
    const int start = word(request, 2);
    const int count = word(request, 4);
    if (count < 1 || count > 125)
        return exception(station, function, 3);
    QByteArray data;
    for (int i = 0; i < count; ++i) {
        const auto value = s.areas[size_t(area)].constFind(quint16(start + i));
        if (start + i > 65535 || value == s.areas[size_t(area)].constEnd())
            return exception(station, function, 2);
        data += bigEndian16(*value);
    }
    return modbusframe::frameOf(station, function, QByteArray(1, char(data.size())) + data);
}

QByteArray ModbusSlave::writeSingle(Station &s, const QByteArray &request)
{
    const int station = quint8(request[0]);
    const quint8 function = quint8(request[1]);
    const bool coil = function == 5;
    Area &area = s.areas[coil ? 0 : 3];
    const quint16 address = word(request, 2);
    const quint16 value = word(request, 4);
    if (coil && value != 0xFF00 && value != 0x0000)
        return exception(station, function, 3);
    if (!area.contains(address))
        return exception(station, function, 2);
    area[address] = coil ? (value ? 1 : 0) : quint16(value + (m_options.has(ModbusFault::StorePlusOne) ? 1 : 0));
    return request; // the echo
}

QByteArray ModbusSlave::writeMultiple(Station &s, const QByteArray &request)
{
    const int station = quint8(request[0]);
    const quint8 function = quint8(request[1]);
    const bool coils = function == 15;
    Area &area = s.areas[coils ? 0 : 3];
    const int start = word(request, 2);
    const int count = word(request, 4);
    const QByteArray data = request.mid(7, quint8(request[6]));
    if (count < 1 || data.size() != (coils ? (count + 7) / 8 : 2 * count))
        return exception(station, function, 3);
    for (int i = 0; i < count; ++i)
        if (start + i > 65535 || !area.contains(quint16(start + i)))
            return exception(station, function, 2);
    for (int i = 0; i < count; ++i)
        area[quint16(start + i)] =
            coils ? ((quint8(data[i / 8]) >> (i % 8)) & 1)
                  : quint16(word(data, 2 * i) + (m_options.has(ModbusFault::StorePlusOne) ? 1 : 0));
    return modbusframe::frameOf(station, function, request.mid(2, 4));
}
