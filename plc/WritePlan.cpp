/*
 * Turns a value typed for one variable into a Modbus write request. The entry is refused first (a
 * read-only area or mark, or no addressable variable). The text is then read as a number, with the
 * unit allowed after it. The number must fit the variable's decimals and, for a float, survive
 * narrowing to float. encodeValue turns it into words, which frameOf wraps by function code. The
 * remaining functions build the message texts, compare a read-back with what was sent, and show a
 * frame as hex.
 */
#include "WritePlan.h"

#include "Gbk.h"
#include "ModbusFrame.h"
#include "PlcValue.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(PlcWrite)
};

QByteArray bigEndian16(int value)
{
    // High byte first: 0x1234 gives the bytes 12 34.
    return QByteArray(1, char((value >> 8) & 0xFF)) + char(value & 0xFF);
}

QByteArray frameOf(const PlcVariable &v, const QList<quint16> &words)
{
    // A coil uses only words[0]; any nonzero value sends FF 00 and zero sends 00 00. planWrite
    // only gets here with a non-empty word list.
    if (v.area == PlcArea::Coils)
        return modbusframe::frameOf(int(v.station), 5, bigEndian16(v.address) + bigEndian16(words[0] ? 0xFF00 : 0));
    if (words.size() == 1)
        return modbusframe::frameOf(int(v.station), 6, bigEndian16(v.address) + bigEndian16(words[0]));
    // For function 16 the data is address, word count, byte count, then the words. Two words at
    // address 100 start 00 64 00 02 04.
    QByteArray data = bigEndian16(v.address) + bigEndian16(int(words.size())) + char(2 * words.size());
    for (quint16 w : words)
        data += bigEndian16(w);
    return modbusframe::frameOf(int(v.station), 16, data);
}

// The smallest and largest value of an integer type, before decimals.
std::pair<double, double> rawRange(PlcType type)
{
    switch (type) {
    case PlcType::Int16:
        return {-32768, 32767};
    case PlcType::UInt16:
        return {0, 65535};
    case PlcType::Int32:
        return {double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max())};
    case PlcType::UInt32:
        return {0, double(std::numeric_limits<quint32>::max())};
    // Bit and any other non-integer type fall here; float is handled separately by its callers.
    default:
        return {0, 1};
    }
}

// The number in text, with the unit after it allowed; nothing when it is no number.
std::optional<double> numberOf(QString text, const QString &unit)
{
    text = text.trimmed();
    // The unit is removed only from the end, and the text is trimmed again, so "12.5 °C" with unit
    // "°C" reads as 12.5.
    if (!unit.isEmpty() && text.endsWith(unit))
        text = text.chopped(unit.size()).trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A non-finite result is refused, so no NaN or infinity reaches the range checks.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Whether value has no more decimals than the variable keeps. The tolerance only absorbs the binary
// representation of a decimal text (0.1 x 10 is not exactly 1), never a real fraction: 1000000.5 with
// 0 decimals does not fit.
bool fitsDecimals(double value, int decimals)
{
    const double scaledValue = value * std::pow(10.0, decimals);
    // With 1 decimal, 12.3 scales to 123 within the tolerance and fits, while 12.35 scales to
    // 123.5 and is refused.
    return std::abs(scaledValue - std::round(scaledValue)) <= 1e-12 * std::max(1.0, std::abs(scaledValue));
}

// Whether a float keeps value to the variable's decimals (a float holds about 7 digits).
bool floatKeeps(double value, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    // 16777217 with 0 decimals narrows to the float 16777216, so the rounded values differ and the
    // value is refused.
    return std::round(double(float(value)) * factor) == std::round(value * factor);
}

} // namespace

int WritePlan::functionCode() const
{
    // The byte after the station address is the function code; a frame shorter than that gives 0.
    return frame.size() > 1 ? quint8(frame[1]) : 0;
}

QString writeRefusal(const TVariableRecord &entry)
{
    // Input areas are refused before the read-write mark is looked at, so their message takes
    // precedence.
    if (entry.RegisterType() == Reg1X || entry.RegisterType() == Reg3X)
        return Tr::tr("1X、3X 寄存器只能读取，Modbus 没有写入它们的功能码");
    if (entry.ReadWrite != 1)
        return Tr::tr("变量是只读的");
    // Row 0 is used only to learn whether a variable can be built at all; only the problem text is
    // kept.
    const PlcVariableCheck check = plcVariableOf(entry, 0);
    return check.variable ? QString() : check.problem;
}

QString writeRangeText(const PlcVariable &v)
{
    if (v.type == PlcType::Bit)
        return Tr::tr("0 或 1");
    if (v.type == PlcType::Float) {
        const double most = double(std::numeric_limits<float>::max());
        return Tr::tr("%1 到 %2").arg(QString::number(-most, 'g', 7), QString::number(most, 'g', 7));
    }
    const auto [low, high] = rawRange(v.type);
    const double factor = std::pow(10.0, v.decimals);
    // The raw integer range is divided by 10^decimals. Int16 with 1 decimal gives -3276.8 to
    // 3276.7.
    return Tr::tr("%1 到 %2").arg(valueText(v, low / factor), valueText(v, high / factor));
}

std::optional<WritePlan> planWrite(const TVariableRecord &entry, int row, const QString &valueText, QString *error)
{
    // The lambda writes the reason only when the caller passed somewhere to put it.
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (const QString refusal = writeRefusal(entry); !refusal.isEmpty())
        return refuse(refusal);
    // Dereferencing relies on writeRefusal having found, through plcVariableOf, that this entry
    // yields a variable.
    const PlcVariable v = *plcVariableOf(entry, row).variable;
    const QString range = writeRangeText(v);
    // The unit is stored GBK-encoded, so it is decoded before it is compared with the typed text.
    const std::optional<double> value = numberOf(valueText, gbk::decode(entry.VarUnit.text()));
    if (!value)
        return refuse(Tr::tr("“%1”不是数值（可写 %2）").arg(valueText.trimmed(), range));
    // A float's magnitude is checked here; the integer types are checked by encodeValue.
    if (v.type == PlcType::Float && std::abs(*value) > double(std::numeric_limits<float>::max()))
        return refuse(Tr::tr("数值超出范围（%1）").arg(range));
    // Bits skip the decimals check; whether a bit value is acceptable is left to encodeValue.
    if (v.type != PlcType::Bit && !fitsDecimals(*value, v.decimals))
        return refuse(
            Tr::tr("%1 的小数位数多于变量的 %2 位（可写 %3）").arg(valueText.trimmed()).arg(v.decimals).arg(range));
    if (v.type == PlcType::Float && !floatKeeps(*value, v.decimals))
        return refuse(Tr::tr("%1 不能用浮点数精确表示到 %2 位小数").arg(valueText.trimmed()).arg(v.decimals));
    QString encodeError;
    WritePlan plan;
    plan.variable = v;
    plan.value = *value;
    plan.words = encodeValue(v, *value, &encodeError);
    // An empty word list means the type cannot hold the value; only the wording of the message
    // depends on whether the variable is a bit.
    if (plan.words.isEmpty())
        return refuse(v.type == PlcType::Bit ? Tr::tr("位变量只能写 %1").arg(range)
                                             : Tr::tr("数值超出范围（%1）").arg(range));
    plan.frame = frameOf(v, plan.words);
    return plan;
}

QString writtenValueText(const WritePlan &plan)
{
    if (plan.variable.type == PlcType::Float)
        return QString::number(double(float(plan.value)), 'g', 7);
    return valueText(plan.variable, plan.value);
}

bool readBackMatches(const WritePlan &plan, const PlcReading &readBack)
{
    // The comparison is against the words sent, decoded again, rather than the typed value. Both
    // sides are rendered with the variable's decimals, so differences below those decimals do not
    // count.
    const PlcReading written = decodeReading(plan.variable, plan.words);
    return readBack.value && written.value &&
           valueText(plan.variable, *readBack.value) == valueText(plan.variable, *written.value);
}

QString frameText(const QByteArray &frame)
{
    // toHex gives lower-case pairs separated by spaces; they are upper-cased for display.
    return QString::fromLatin1(frame.toHex(' ')).toUpper();
}
