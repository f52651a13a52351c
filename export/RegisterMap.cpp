/*
 * Turns a tab-separated register map into rows the gateway can hold, then places those rows into a
 * variable table. readTabSeparated decodes the bytes, splits lines and cells, and finds columns by
 * their header names. It then settles whether addresses are one-based numbers such as 40001 or
 * offsets into one area taken from the options or the file name. TsvRows::read checks each row's
 * address, type, offset and scale, and adds either a MapRow or a Skipped reason to the MapRead.
 * place checks every row against a growing copy of the table, and appendPlaced later appends the
 * accepted entries to a real table.
 */
#include "RegisterMap.h"

#include "CellText.h"
#include "Gbk.h"
#include "VariableRules.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <numeric>

namespace registermap {

namespace {

// The texts of this file are translated under the context "RegisterMap".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(RegisterMap)
};

// --- scales -------------------------------------------------------------------------------------------

// A decimal number as its significant digits and a power of ten; empty for anything else or more digits
// than the arithmetic below may multiply.
struct Decimal {
    // The value is digits × 10^exponent, with the sign kept apart, so 0.25 is digits 25 and
    // exponent -2.
    quint64 digits = 0;
    int exponent = 0;
    bool negative = false;
};

// Accepts an optional sign, digits and a fraction after '.' or ','. For example "1.50" gives the
// digits "150" with exponent -2; dropping the trailing zero leaves 15 with exponent -1. At least
// one digit is required, so "." or "-" alone is refused. "0.00" strips to no digits, which
// converts to 0.
std::optional<Decimal> decimalOf(QString text)
{
    static const QRegularExpression pattern(QStringLiteral("\\A([+-]?)([0-9]*)(?:[.,]([0-9]*))?\\z"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch() || m.captured(2).size() + m.captured(3).size() == 0)
        return std::nullopt;
    QString digits = m.captured(2) + m.captured(3);
    Decimal d;
    d.negative = m.captured(1) == QLatin1String("-");
    d.exponent = -int(m.captured(3).size());
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('0'))) {
        digits.chop(1);
        ++d.exponent;
    }
    // Nine digits keep each value below 10^9, so a product of two stays below 10^18, under the
    // 64-bit limit of about 1.8×10^19.
    if (digits.size() > 9) // two such numbers multiply within 64 bits
        return std::nullopt;
    d.digits = digits.toULongLong();
    return d;
}

// Takes the trailing zeros of n into exponent.
void normalise(quint64 &n, int &exponent, int sign)
{
    // sign is +1 for a numerator and -1 for a denominator, so a denominator of 100 becomes 1 and
    // lowers the exponent by 2.
    while (n != 0 && n % 10 == 0) {
        n /= 10;
        exponent += sign;
    }
}

} // namespace

// Reduces factor × formula to numerator/denominator × 10^exponent and accepts only 10^0 to 10^-4.
// For example, factor "0.5" (5, exponent -1) with formula "x / 5" gives 5/5; the gcd leaves 1/1
// with exponent -1, so decimals is 1. "x * 0.5" alone stays at numerator 5 and is refused. With
// both texts empty the result is no scale and 0 decimals.
Scale scaleOf(const QString &factorText, const QString &formulaText)
{
    Scale scale;
    quint64 numerator = 1, denominator = 1;
    int exponent = 0;
    bool negative = false;
    if (!factorText.trimmed().isEmpty()) {
        const std::optional<Decimal> factor = decimalOf(factorText);
        if (!factor) {
            scale.problem = Tr::tr("比例“%1”不是数").arg(celltext::quoted(factorText.trimmed()));
            return scale;
        }
        if (factor->digits != 0) { // a factor of 0 means no scale
            numerator = factor->digits;
            exponent = factor->exponent;
            negative = factor->negative;
        }
    }
    if (!formulaText.trimmed().isEmpty()) {
        static const QRegularExpression pattern(QStringLiteral("\\A\\s*x\\s*([*/])\\s*(\\S+)\\s*\\z"));
        const QRegularExpressionMatch m = pattern.match(formulaText);
        const std::optional<Decimal> m2 = m.hasMatch() ? decimalOf(m.captured(2)) : std::nullopt;
        // A zero multiplier is refused here, since "x / 0" would divide by zero and "x * 0" would
        // erase the value.
        if (!m2 || m2->digits == 0) {
            scale.problem = Tr::tr("公式“%1”不是 x * 倍数 或 x / 倍数").arg(celltext::quoted(formulaText.trimmed()));
            return scale;
        }
        const bool divide = m.captured(1) == QLatin1String("/");
        (divide ? denominator : numerator) *= m2->digits;
        exponent += divide ? -m2->exponent : m2->exponent;
        // Signs combine as exclusive-or: a negative factor with a negative multiplier gives a
        // positive scale.
        negative = negative != m2->negative;
    }
    const quint64 common = std::gcd(numerator, denominator);
    numerator /= common;
    denominator /= common;
    normalise(numerator, exponent, 1);
    normalise(denominator, exponent, -1);
    // Set before the range check, so a refused scale still reports that the row had one.
    scale.hasScale = !(numerator == 1 && denominator == 1 && exponent == 0 && !negative);
    // A positive exponent means multiplying by 10 or more. Anything left on either side of the
    // fraction, such as 3 or 1/2, is not a power of ten.
    if (negative || numerator != 1 || denominator != 1 || exponent > 0 || exponent < -4) {
        scale.problem = Tr::tr("倍数不是 1、0.1、0.01、0.001 或 0.0001，网关不能这样换算");
        return scale;
    }
    scale.decimals = -exponent;
    return scale;
}

namespace {

// --- areas and addresses ------------------------------------------------------------------------------

// The leading digit of a one-based number and the area it names.
struct OneBasedArea {
    RegisterTypeCode area;
    int digit;
};
// No entry has digit 2, so a number such as 20001 is never one-based.
const OneBasedArea OneBasedAreas[] = {{Reg0X, 0}, {Reg1X, 1}, {Reg3X, 3}, {Reg4X, 4}};

// The area and offset a one-based number stands for: five digits d0001-d9999 or six digits d00001-d65536.
std::optional<QPair<RegisterTypeCode, int>> oneBased(const QString &text)
{
    // Only ASCII digits count. "40001" gives area Reg4X with offset 0. The six-digit "465536"
    // gives offset 65535. "40000" has number 0 and is refused.
    if ((text.size() != 5 && text.size() != 6) ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    const int digit = text.at(0).digitValue();
    const int number = text.mid(1).toInt();
    const int highest = text.size() == 5 ? 9999 : 65536;
    for (const OneBasedArea &a : OneBasedAreas)
        if (a.digit == digit && number >= 1 && number <= highest)
            return QPair<RegisterTypeCode, int>{a.area, number - 1};
    return std::nullopt;
}

bool isOneBasedIn(const QString &text, RegisterTypeCode area)
{
    const auto found = oneBased(text);
    return found && found->first == area;
}

// --- the tab-separated map ----------------------------------------------------------------------------

QString decodeMap(const QByteArray &bytes)
{
    // Bytes that are not valid UTF-8 are decoded as Latin-1 instead, which maps every byte to a
    // character. A leading byte-order mark is removed so that the first header cell still matches
    // its name.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Column indexes the columns array in readTabSeparated and ColumnNames in the same order.
enum Column { Address, DeviceId, Name, Unit, Type, Factor, Offset, Formula, WriteP, WriteC, ColumnCount };
const char *const ColumnNames[] = {"_address", "deviceId", "name",    "unit", "type",
                                   "factor",   "offset",   "formula", "wp",   "cw"};

struct Line {
    int number;
    QStringList cells;
    QString cell(int column) const
    {
        // Returns an empty cell for a column the header lacks (-1) or for a line shorter than the
        // header.
        return column >= 0 && column < cells.size() ? cells.at(column).trimmed() : QString();
    }
};

// How the gateway reads a map type: data type and word order, or why it cannot.
struct TypeReading {
    std::optional<DataTypeCode> dataType;
    int wordOrder = 0;
    QString problem;
};

// The lookup ignores case. The "be" types read with word order 0 and the "sw" types with word
// order 1. The reasons are tried in order, so "int8le" is reported as 8-bit before the "le" check
// could match it.
TypeReading readingOf(const QString &type)
{
    static const QHash<QString, QPair<DataTypeCode, int>> readable = {
        {QStringLiteral("int16be"), {DataInt16, 0}},   {QStringLiteral("uint16be"), {DataUInt16, 0}},
        {QStringLiteral("int32be"), {DataInt32, 0}},   {QStringLiteral("uint32be"), {DataUInt32, 0}},
        {QStringLiteral("floatbe"), {DataFloat, 0}},   {QStringLiteral("int32sw"), {DataInt32, 1}},
        {QStringLiteral("uint32sw"), {DataUInt32, 1}}, {QStringLiteral("floatsw"), {DataFloat, 1}},
    };
    TypeReading r;
    const QString t = type.toLower();
    if (const auto it = readable.constFind(t); it != readable.constEnd()) {
        r.dataType = it->first;
        r.wordOrder = it->second;
        return r;
    }
    const QString quoted = celltext::quoted(type);
    if (t.startsWith(QLatin1String("int8")) || t.startsWith(QLatin1String("uint8")))
        r.problem = Tr::tr("类型“%1”是8位数据（半个寄存器），网关读不了").arg(quoted);
    else if (t.startsWith(QLatin1String("int64")) || t.startsWith(QLatin1String("uint64")))
        r.problem = Tr::tr("类型“%1”是64位数据，网关读不了").arg(quoted);
    else if (t.startsWith(QLatin1String("double")))
        r.problem = Tr::tr("类型“%1”是双精度浮点数，网关读不了").arg(quoted);
    else if (t.startsWith(QLatin1String("string")) || t == QLatin1String("rawhex"))
        r.problem = Tr::tr("类型“%1”是字符串或原始数据，网关读不了").arg(quoted);
    else if (t.endsWith(QLatin1String("le")) || t.endsWith(QLatin1String("sb")))
        r.problem = Tr::tr("类型“%1”的字节顺序是交换的，网关读不了").arg(quoted);
    else if (t.isEmpty())
        r.problem = Tr::tr("没有类型");
    else
        r.problem = Tr::tr("类型“%1”未知").arg(quoted);
    return r;
}

bool isTrue(const QString &text)
{
    // Only "true" in any case or "1" counts; "yes" or "2" does not.
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

// Reads the rows of a map once the header is known and the way its addresses are meant is settled.
class TsvRows {
public:
    // Keeps references to columns and options, so both must outlive the reader, as they do inside
    // readTabSeparated.
    TsvRows(const std::array<int, ColumnCount> &columns, const Options &options, bool oneBasedAddresses,
            std::optional<RegisterTypeCode> area)
        : columns(columns), options(options), oneBasedAddresses(oneBasedAddresses), area(area)
    {
    }
    void read(const Line &line, MapRead &out) const;

private:
    bool address(const Line &line, MapRow &row, QString &problem) const;

    const std::array<int, ColumnCount> &columns;
    const Options &options;
    bool oneBasedAddresses;
    std::optional<RegisterTypeCode> area;
};

bool TsvRows::address(const Line &line, MapRow &row, QString &problem) const
{
    const QString text = line.cell(columns[Address]);
    if (oneBasedAddresses) {
        const auto found = oneBased(text);
        if (!found) {
            problem = Tr::tr("地址“%1”不是从1开始的寄存器编号（如 40001）").arg(celltext::quoted(text));
            return false;
        }
        row.area = found->first;
        row.offset = found->second;
        return true;
    }
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]+\\z"));
    if (!digits.match(text).hasMatch()) {
        problem = Tr::tr("地址“%1”不是数").arg(celltext::quoted(text));
        return false;
    }
    // More than 12 digits would risk overflowing toLongLong, so such text is made the largest
    // value and refused below.
    const qint64 offset = text.size() > 12 ? std::numeric_limits<qint64>::max() : text.toLongLong();
    if (offset > 65535) {
        problem = Tr::tr("偏移%1超过65535").arg(celltext::quoted(text));
        return false;
    }
    // settleAddresses returns false only after it has found an area, so area holds a value here.
    row.area = *area;
    row.offset = int(offset);
    return true;
}

// Checks run in order: address, type, offset, scale. The first failure adds one Skipped entry with
// its reason; otherwise one row is added.
void TsvRows::read(const Line &line, MapRead &out) const
{
    MapRow row;
    row.line = line.number;
    row.name = line.cell(columns[Name]);
    QString problem;
    const auto skip = [&](const QString &reason) { out.skipped << Skipped{line.number, row.name, reason}; };
    if (!address(line, row, problem))
        return skip(problem);
    const bool bitArea = row.area == Reg0X || row.area == Reg1X;
    const QString type = line.cell(columns[Type]);
    const TypeReading reading = readingOf(type);
    // Bit areas ignore the type and skip the scale check, leaving decimals and word order at the
    // MapRow defaults.
    if (bitArea) {
        row.dataType = DataBit; // a coil or an input is one bit, whatever the map calls it
    } else if (!reading.dataType) {
        return skip(reading.problem);
    } else {
        row.dataType = *reading.dataType;
        row.wordOrder = reading.wordOrder;
    }
    const QString offset = line.cell(columns[Offset]);
    if (!offset.isEmpty()) {
        const std::optional<Decimal> value = decimalOf(offset);
        if (!value)
            return skip(Tr::tr("偏移量“%1”不是数").arg(celltext::quoted(offset)));
        // "0" or "0.0" passes, because only a nonzero offset needs adding.
        if (value->digits != 0)
            return skip(Tr::tr("偏移量%1不为0，网关不能加偏移量").arg(celltext::quoted(offset)));
    }
    if (!bitArea) {
        const Scale scale = scaleOf(line.cell(columns[Factor]), line.cell(columns[Formula]));
        // decimals is empty exactly when a problem was set.
        if (!scale.decimals)
            return skip(scale.problem);
        if (row.dataType == DataFloat) {
            // The gateway rounds a float to its decimals but never multiplies it: a scale would be lost.
            if (*scale.decimals != 0)
                return skip(Tr::tr("浮点数带有倍数，网关不能换算浮点数"));
            // A float without a scale is shown with 2 decimals.
            row.decimals = 2;
        } else {
            row.decimals = *scale.decimals;
        }
    }
    bool stationOk = false;
    const int station = line.cell(columns[DeviceId]).toInt(&stationOk);
    // A missing, non-numeric or out-of-range device id such as 0 or 248 falls back to the station
    // in the options.
    row.station = stationOk && station >= 1 && station <= 247 ? station : options.station;
    // Only coils and holding registers can be written; either the wp or the cw cell can make the
    // row writable.
    const bool writableArea = row.area == Reg0X || row.area == Reg4X;
    row.writable = writableArea && (isTrue(line.cell(columns[WriteP])) || isTrue(line.cell(columns[WriteC])));
    row.unit = line.cell(columns[Unit]);
    out.rows << row;
}

QList<Line> linesOf(const QString &text)
{
    QList<Line> lines;
    int number = 0;
    // number counts every line of the file, including blank ones, so messages give the line a text
    // editor shows. Stripping the '\r' handles CRLF files.
    for (QStringView view : QStringView(text).split(QLatin1Char('\n'))) {
        ++number;
        if (view.endsWith(QLatin1Char('\r')))
            view.chop(1);
        if (view.trimmed().isEmpty())
            continue;
        lines << Line{number, view.toString().split(QLatin1Char('\t'))};
    }
    return lines;
}

// Whether the addresses are one-based, or a refusal / a question when that cannot be known.
std::optional<bool> settleAddresses(const QList<Line> &rows, int addressColumn, const Options &options,
                                    std::optional<RegisterTypeCode> area, MapRead &out)
{
    // A forced one-based mode needs no area, because each number names its own. Otherwise the area
    // must be known. In automatic mode, addresses are one-based only if every row holds a
    // one-based number in that same area. A single "12" makes them all offsets, and an empty list
    // counts as one-based.
    if (options.addresses == Addresses::OneBased)
        return true;
    if (!area) {
        out.needsArea = true;
        return std::nullopt;
    }
    if (options.addresses == Addresses::Offset)
        return false;
    return std::all_of(rows.begin(), rows.end(),
                       [&](const Line &l) { return isOneBasedIn(l.cell(addressColumn), *area); });
}

} // namespace

std::optional<RegisterTypeCode> areaOfText(const QString &text)
{
    // Accepts "0X", "1X", "3X" or "4X" in either case, with surrounding spaces, for example "4x"
    // gives Reg4X.
    const QString t = text.trimmed().toUpper();
    for (const OneBasedArea &a : OneBasedAreas)
        if (t == QStringLiteral("%1X").arg(a.digit))
            return a.area;
    return std::nullopt;
}

std::optional<RegisterTypeCode> areaOfFileName(const QString &fileName)
{
    QString name = fileName.toLower();
    // Underscores and spaces become hyphens, so "Holding_Registers.tsv" matches "holding". The
    // first word found in list order wins.
    name.replace(QLatin1Char('_'), QLatin1Char('-')).replace(QLatin1Char(' '), QLatin1Char('-'));
    // The longer words first: "discrete-input" also holds "input".
    const QPair<const char *, RegisterTypeCode> words[] = {
        {"discrete-input", Reg1X}, {"discrete-output", Reg0X}, {"input-register", Reg3X},
        {"eingang", Reg3X},        {"holding", Reg4X},         {"coil", Reg0X},
    };
    for (const auto &[word, area] : words)
        if (name.contains(QLatin1String(word)))
            return area;
    return std::nullopt;
}

MapRead readTabSeparated(const QByteArray &bytes, const QString &fileName, const Options &options)
{
    MapRead out;
    QList<Line> lines = linesOf(decodeMap(bytes));
    if (lines.isEmpty()) {
        out.refusal = Tr::tr("文件是空的，不是寄存器表");
        return out;
    }
    std::array<int, ColumnCount> columns;
    columns.fill(-1);
    // The first nonblank line is the header. When a name appears twice, the first column with that
    // name is kept.
    const QStringList header = lines.takeFirst().cells;
    for (int i = 0; i < int(header.size()); ++i)
        for (int c = 0; c < ColumnCount; ++c)
            if (columns[size_t(c)] < 0 &&
                header.at(i).trimmed().compare(QLatin1String(ColumnNames[c]), Qt::CaseInsensitive) == 0)
                columns[size_t(c)] = i;
    for (const Column required : {Address, Type}) {
        if (columns[required] < 0) {
            out.refusal = Tr::tr("没有“%1”列，不是寄存器表").arg(QLatin1String(ColumnNames[required]));
            return out;
        }
    }
    // An area given in the options takes precedence over one guessed from the file name.
    const std::optional<RegisterTypeCode> area = options.area ? options.area : areaOfFileName(fileName);
    const std::optional<bool> oneBasedAddresses = settleAddresses(lines, columns[Address], options, area, out);
    // Without an answer, out carries needsArea and no rows.
    if (!oneBasedAddresses)
        return out;
    const TsvRows reader(columns, options, *oneBasedAddresses, area);
    for (const Line &line : lines)
        reader.read(line, out);
    return out;
}

// --- placing rows into the table ----------------------------------------------------------------------

Placement place(const QList<MapRow> &rows, const VariableTable &table)
{
    Placement placed;
    // Works on a copy, so the table passed in is left unchanged; accepted records are added to the
    // copy. Later rows are then checked against earlier ones for name clashes and room.
    auto names = std::make_unique<VariableTable>(table);
    // Count is clamped to Capacity so the name loop never reads past Entries.
    names->Count = quint16(std::min<int>(table.Count, VariableTable::Capacity));
    QSet<QByteArray> taken;
    for (int i = 0; i < names->Count; ++i)
        taken.insert(names->Entries[size_t(i)].VarName.text());
    for (const MapRow &row : rows) {
        VariableDraft draft;
        draft.station = QString::number(row.station);
        draft.registerType = int(row.area);
        draft.dataType = int(row.dataType);
        draft.address = QString::number(row.offset);
        draft.decimalPlaces = row.decimals;
        draft.wordOrder = row.wordOrder;
        draft.readWrite = row.writable ? 1 : 0;
        draft.safeConfig = row.safeConfig ? 1 : 0;
        draft.storeMode = row.stored ? 1 : 0;
        draft.period = row.period;
        // The new name is chosen so that it clashes with no name already in the table or given to
        // an earlier row.
        draft.name = fittedName(row.name, [&](const QString &n) { return taken.contains(n.toLatin1()); });
        // A unit the dialogs would not take is dropped, not the row.
        draft.unit = row.unit;
        // A unit that GBK cannot encode, or one longer than variablelimits::Unit bytes, is cleared
        // and reported in droppedUnits; the row itself is kept.
        if (!row.unit.isEmpty() && !gbk::canEncode(row.unit)) {
            placed.droppedUnits << Skipped{
                row.line, row.name, Tr::tr("单位“%1”含有无法保存的字符，已去掉").arg(celltext::quoted(row.unit))};
            draft.unit.clear();
        } else if (gbk::byteLength(row.unit) > variablelimits::Unit) {
            placed.droppedUnits << Skipped{
                row.line, row.name,
                Tr::tr("单位“%1”超过 %2 个字节，已去掉").arg(celltext::quoted(row.unit)).arg(variablelimits::Unit)};
            draft.unit.clear();
        }
        const VariableCheck check = checkVariableDraft(draft, *names, -1, TVariableRecord{});
        if (!check.ok()) {
            placed.skipped << Skipped{row.line, row.name, check.problem->text};
            continue;
        }
        // Recorded only when fittedName had to change the name from the map.
        if (draft.name != row.name)
            placed.renamed << Renamed{row.line, row.name, draft.name};
        appendVariable(*names, *check.record);
        // The stored name is reserved so that later rows cannot take it.
        taken.insert(check.record->VarName.text());
        placed.entries << *check.record;
        // lines stays parallel to entries, one map line for each placed record.
        placed.lines << row.line;
    }
    return placed;
}

void appendPlaced(const Placement &placement, VariableTable &table)
{
    // The entries were checked against a copy of the table given to place; if the table has
    // changed since, those checks may no longer hold.
    for (const TVariableRecord &entry : placement.entries)
        appendVariable(table, entry);
}

} // namespace registermap
