/*
 * Converts between register words and engineering values the way the gateway does. Integers are
 * divided by 10^decimals, and floats are rounded to their decimals. For 32-bit types the opposite
 * word order is also decoded into otherOrder. encodeValue reverses the conversion with range
 * checks, and the remaining functions format readings and Modbus errors through the PlcRead
 * translation context.
 */
#include "PlcValue.h"

#include <QCoreApplication>

#include <bit>
#include <cmath>
#include <limits>

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(PlcRead)
};

// raw 1234 with 1 decimal gives 123.4.
double scaled(double raw, int decimals)
{
    return raw / std::pow(10.0, decimals);
}

// 3.14159 with 2 decimals gives 3.14.
double rounded(double value, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    return std::round(value * factor) / factor;
}

// Int32 reads the bits as two's complement (0xFFFFFFFF is -1), and UInt32 reads them as they are.
// Any other type is taken as the IEEE float bit pattern, which is rounded rather than scaled.
double valueOf32(const PlcVariable &v, quint32 bits)
{
    switch (v.type) {
    case PlcType::Int32:
        return scaled(double(qint32(bits)), v.decimals);
    case PlcType::UInt32:
        return scaled(double(bits), v.decimals);
    default:
        return rounded(double(std::bit_cast<float>(bits)), v.decimals);
    }
}

// high 0x1234 and low 0x5678 give 0x12345678.
quint32 joined(quint16 high, quint16 low)
{
    return (quint32(high) << 16) | low;
}

} // namespace

PlcReading decodeReading(const PlcVariable &v, const QList<quint16> &words)
{
    PlcReading r;
    // The raw words are kept even when the reading fails.
    r.raw = words;
    if (words.size() != widthOf(v.type)) {
        r.error = Tr::tr("应答的数据长度不对");
        return r;
    }
    switch (v.type) {
    case PlcType::Bit:
        // Any non-zero word reads as 1.
        r.value = words[0] ? 1.0 : 0.0;
        return r;
    case PlcType::Int16:
        // 0xFFFF reads as -1 before scaling.
        r.value = scaled(double(qint16(words[0])), v.decimals);
        return r;
    case PlcType::UInt16:
        r.value = scaled(double(words[0]), v.decimals);
        return r;
    default:
        break;
    }
    // With lowWordFirst, words[0] is the low half.
    const quint32 asStored = v.lowWordFirst ? joined(words[1], words[0]) : joined(words[0], words[1]);
    const quint32 swapped = v.lowWordFirst ? joined(words[0], words[1]) : joined(words[1], words[0]);
    const double value = valueOf32(v, asStored);
    const double other = valueOf32(v, swapped);
    // Integers are always finite, so otherOrder is always set for them; a float is dropped when
    // its swapped value is NaN or infinite.
    if (std::isfinite(other))
        r.otherOrder = other;
    if (!std::isfinite(value)) {
        r.error = std::isnan(value) ? Tr::tr("不是有效的浮点数（NaN）") : Tr::tr("浮点数无穷大");
        return r;
    }
    r.value = value;
    return r;
}

QList<quint16> encodeValue(const PlcVariable &v, double value, QString *error)
{
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return QList<quint16>{};
    };
    // The error is written only when the pointer is not null; the result is empty in every
    // refusal.
    if (!std::isfinite(value))
        return refuse(Tr::tr("不是有效的数值"));
    if (v.type == PlcType::Bit) {
        if (value != 0.0 && value != 1.0)
            return refuse(Tr::tr("位变量只能写0或1"));
        return {quint16(value)};
    }
    quint32 bits = 0;
    // A float is narrowed with no range check, and its decimals are not used.
    if (v.type == PlcType::Float) {
        bits = std::bit_cast<quint32>(float(value));
    } else {
        // 12.34 with 1 decimal rounds to a raw 123; the range is checked on that raw value.
        const double raw = std::round(value * std::pow(10.0, v.decimals));
        double low = 0;
        double high = 0;
        switch (v.type) {
        case PlcType::Int16:
            low = -32768, high = 32767;
            break;
        case PlcType::UInt16:
            high = 65535;
            break;
        case PlcType::Int32:
            // The default branch covers UInt32, whose lower limit stays 0.
            low = double(std::numeric_limits<qint32>::min()), high = double(std::numeric_limits<qint32>::max());
            break;
        default:
            high = double(std::numeric_limits<quint32>::max());
            break;
        }
        if (raw < low || raw > high)
            return refuse(Tr::tr("数值超出范围（%1 到 %2）")
                              .arg(valueText(v, scaled(low, v.decimals)), valueText(v, scaled(high, v.decimals))));
        // A negative raw goes through qint32 to get its two's complement: -1 becomes 0xFFFFFFFF,
        // and for Int16 the low 16 bits 0xFFFF are sent.
        bits = raw < 0 ? quint32(qint32(raw)) : quint32(raw);
    }
    if (widthOf(v.type) == 1)
        return {quint16(bits)};
    const quint16 high = quint16(bits >> 16);
    const quint16 low = quint16(bits & 0xFFFF);
    return v.lowWordFirst ? QList<quint16>{low, high} : QList<quint16>{high, low};
}

QString rawText(const PlcVariable &v, const QList<quint16> &raw)
{
    if (v.type == PlcType::Bit)
        return raw.isEmpty() ? QString() : QString::number(raw[0] ? 1 : 0);
    QStringList words;
    for (quint16 w : raw)
        words << QStringLiteral("%1").arg(w, 4, 16, QLatin1Char('0')).toUpper();
    return words.join(QLatin1Char(' '));
}

QString valueText(const PlcVariable &v, double value)
{
    if (v.type == PlcType::Bit)
        return QString::number(value != 0.0 ? 1 : 0);
    return QString::number(value, 'f', v.decimals);
}

QString otherOrderText(const PlcVariable &v, double value)
{
    // A whole number is exact in either order and shown whole; only a float comes out huge or tiny.
    const double size = std::abs(value);
    // The lower bound is one unit of the last decimal: with 2 decimals, 0.004 is shown as 0.004
    // rather than 0.00.
    if (v.type == PlcType::Float && size != 0.0 && (size >= 1e9 || size < std::pow(10.0, -v.decimals)))
        return QString::number(value, 'g', 7);
    return valueText(v, value);
}

QString exceptionText(int code)
{
    static const char *const meanings[] = {
        nullptr,
        QT_TRANSLATE_NOOP("PlcRead", "非法功能"),
        QT_TRANSLATE_NOOP("PlcRead", "非法数据地址"),
        QT_TRANSLATE_NOOP("PlcRead", "非法数据值"),
        QT_TRANSLATE_NOOP("PlcRead", "从站设备故障"),
        QT_TRANSLATE_NOOP("PlcRead", "确认（请求需较长时间处理）"),
        QT_TRANSLATE_NOOP("PlcRead", "从站设备忙"),
        nullptr,
        QT_TRANSLATE_NOOP("PlcRead", "存储奇偶性差错"),
        nullptr,
        QT_TRANSLATE_NOOP("PlcRead", "网关路径不可用"),
        QT_TRANSLATE_NOOP("PlcRead", "网关目标设备响应失败"),
    };
    // The code is printed as two uppercase hex digits, so 11 prints as 0B.
    const QString number = QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    static const char *const unknown = QT_TRANSLATE_NOOP("PlcRead", "未知异常");
    // The table is indexed by code; the empty slots (0, 7, 9) and any code outside 0..11 give the
    // unknown text.
    const char *meaning = code >= 0 && code < int(std::size(meanings)) ? meanings[code] : nullptr;
    return Tr::tr("异常码%1：%2").arg(number, Tr::tr(meaning ? meaning : unknown));
}

QString silentStationText(unsigned station)
{
    // ReadRound::nothingAnswered compares reading errors with this text, so both sides always
    // agree on its wording.
    return Tr::tr("站%1没有应答").arg(station);
}

QString invalidAnswerText(unsigned station)
{
    return Tr::tr("站%1的应答不完整/无效（重试后仍然如此）").arg(station);
}

QString echoAnswerText(unsigned station)
{
    return Tr::tr("站%1没有应答：只收到了请求本身的回显（RS-485 转换器把发送的数据送了回来）").arg(station);
}

QString garbledAnswerText(unsigned station)
{
    return Tr::tr("站%1的应答校验错误（重试后仍然错误）").arg(station);
}
