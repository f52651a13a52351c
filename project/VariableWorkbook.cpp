#include "VariableWorkbook.h"

#include "Gbk.h"
#include "RowTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>

namespace variableworkbook {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("VariableWorkbook", text);
}
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The columns in the list's order.
enum Column { Station, DataType, Register, Decimals, WordOrder, Name, Unit, Access, Safety, Storage, Period, Count };

// The dialogs' limits in GBK bytes (a Chinese character takes two).
constexpr int NameLimit = 10;
constexpr int UnitLimit = 8;
constexpr int PeriodLimit = 8;

const char *const Minutes = "分钟";

// One choice of a list column: the texts that mean it (the one messages name first) and its stored value.
struct Choice {
    std::initializer_list<const char *> texts;
    unsigned value;
};

const std::initializer_list<Choice> DataTypeChoices = {
    {{"位变量"}, DataBit},
    {{"有符号16位", "有符号16位整数"}, DataInt16},
    {{"无符号16位", "无符号16位整数"}, DataUInt16},
    {{"有符号32位", "有符号32位整数"}, DataInt32},
    {{"无符号32位", "无符号32位整数"}, DataUInt32},
    {{"10进制浮点数"}, DataFloat},
};
const std::initializer_list<Choice> DecimalChoices = {
    {{"无小数", "0"}, 0}, {{"1位小数", "1"}, 1}, {{"2位小数", "2"}, 2}, {{"3位小数", "3"}, 3}, {{"4位小数", "4"}, 4},
};
const std::initializer_list<Choice> WordOrderChoices = {
    {{"高位前低位后", "NULL"}, 0},
    {{"低位前高位后"}, 1},
};
const std::initializer_list<Choice> AccessChoices = {{{"只读"}, 0}, {{"读写"}, 1}};
const std::initializer_list<Choice> SafetyChoices = {{{"不启用"}, 0}, {{"启用"}, 1}};
const std::initializer_list<Choice> StorageChoices = {{{"不存储"}, 0}, {{"存储"}, 1}};

// The list texts of a column's choices, for the message that names them.
QString choiceList(std::initializer_list<Choice> choices)
{
    QStringList texts;
    for (const Choice &c : choices)
        texts << u(*c.texts.begin());
    return texts.join(u("、"));
}

// A whole number as a spreadsheet may hold it ("7", "+7", "7.0"); empty for anything else. Numbers too large
// for 64 bits come back as the largest, so range checks refuse them.
std::optional<qint64> wholeNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\A\\s*([+-]?[0-9]+)(?:\\.0*)?\\s*\\z"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = m.captured(1).toLongLong(&ok);
    if (!ok)
        return m.captured(1).startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min()
                                                          : std::numeric_limits<qint64>::max();
    return v;
}

struct Columns {
    std::array<int, Count> at{}; // the sheet column of each of the list's columns
};

// Reads the cells of one row into an entry, reporting every problem of the row.
class RowReader {
public:
    RowReader(const SheetRow &row, const Columns &columns, QStringList &problems)
        : row(row), columns(columns), problems(problems)
    {
    }

    std::optional<unsigned> choice(Column column, std::initializer_list<Choice> choices, const QString &what);
    std::optional<qint64> number(Column column, const QString &text);
    std::optional<QByteArray> text(Column column, const QString &value, int limit, const QString &what);
    QString cell(Column column) const { return row.cell(columns.at[column]); }
    void problem(Column column, const QString &what)
    {
        problems << tr("第 %1 行，“%2”：%3").arg(row.number).arg(header().at(column), what);
        good = false;
    }
    bool ok() const { return good; }
    int number() const { return row.number; }

private:
    const SheetRow &row;
    const Columns &columns;
    QStringList &problems;
    bool good = true;
};

std::optional<unsigned> RowReader::choice(Column column, std::initializer_list<Choice> choices, const QString &what)
{
    const QString value = cell(column).trimmed();
    if (value.isEmpty()) {
        problem(column, tr("没有填写。"));
        return std::nullopt;
    }
    for (const Choice &c : choices)
        for (const char *t : c.texts)
            if (value == u(t))
                return c.value;
    problem(column, tr("“%1”不是可选的%2（%3）。").arg(value, what, choiceList(choices)));
    return std::nullopt;
}

std::optional<qint64> RowReader::number(Column column, const QString &text)
{
    if (text.trimmed().isEmpty()) {
        problem(column, tr("没有填写。"));
        return std::nullopt;
    }
    const std::optional<qint64> v = wholeNumber(text);
    if (!v)
        problem(column, tr("“%1”不是整数。").arg(text.trimmed()));
    return v;
}

std::optional<QByteArray> RowReader::text(Column column, const QString &value, int limit, const QString &what)
{
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1F\\x7F]"));
    bool encodable = false;
    const QByteArray bytes = gbk::encode(value, &encodable);
    if (value.contains(control) || !encodable) {
        problem(column, tr("%1含有无法保存的字符，请修改！").arg(what));
        return std::nullopt;
    }
    if (bytes.size() > limit) {
        problem(column, tr("%1超过 %2 个字节（一个汉字占 2 个字节），请修改！").arg(what).arg(limit));
        return std::nullopt;
    }
    return bytes;
}

// Names already taken: by the table's entries (when appending) and by the rows read so far.
struct Names {
    QHash<QByteArray, bool> inTable;
    QHash<QByteArray, int> inSheet; // name -> the row that has it
};

struct RegisterCell {
    unsigned type;
    quint16 address;
};

// "4X(D)100" as the list shows it, "4X (D)100" as the dialog's item reads, with any blanks between.
std::optional<RegisterCell> readRegister(RowReader &r)
{
    const QString value = r.cell(Register).trimmed();
    if (value.isEmpty()) {
        r.problem(Register, tr("没有填写。"));
        return std::nullopt;
    }
    static const QRegularExpression pattern(QStringLiteral("\\A([0-9])\\s*X\\s*\\(\\s*([A-Z])\\s*\\)\\s*(.*)\\z"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(value);
    static const char *const kinds[] = {"0M", "1M", "3D", "4D"};
    const QString kind = m.captured(1) + m.captured(2).toUpper();
    const auto found = std::find_if(std::begin(kinds), std::end(kinds), [&](const char *k) { return kind == u(k); });
    if (!m.hasMatch() || found == std::end(kinds)) {
        r.problem(Register,
                  tr("“%1”不是可选的变量地址（0X(M)、1X(M)、3X(D) 或 4X(D) 后接地址，如 4X(D)100）。").arg(value));
        return std::nullopt;
    }
    const std::optional<qint64> address = r.number(Register, m.captured(3));
    if (!address)
        return std::nullopt;
    if (*address < 0 || *address > 65535) {
        r.problem(Register, u("变量地址超过范围，请修改！"));
        return std::nullopt;
    }
    return RegisterCell{unsigned(found - std::begin(kinds)), quint16(*address)};
}

// Stations 1 to 255, as the dialog's group box says.
std::optional<unsigned> readStation(RowReader &r)
{
    const std::optional<qint64> station = r.number(Station, r.cell(Station));
    if (station && (*station < 1 || *station > 255)) {
        r.problem(Station, u("站地址超过范围，请修改！"));
        return std::nullopt;
    }
    return station ? std::optional<unsigned>(unsigned(*station)) : std::nullopt;
}

std::optional<unsigned> readDecimals(RowReader &r)
{
    const std::optional<qint64> n = wholeNumber(r.cell(Decimals));
    if (n && *n >= 0 && *n <= 4)
        return unsigned(*n);
    return r.choice(Decimals, DecimalChoices, tr("小数位数"));
}

// Letters and digits, at most 10, unique in the table (byte for byte, so case-sensitive).
std::optional<QByteArray> readName(RowReader &r, Names &names)
{
    const QString name = r.cell(Name);
    static const QRegularExpression lettersAndDigits(QStringLiteral("\\A[0-9A-Za-z]*\\z"));
    if (name.trimmed().isEmpty()) {
        r.problem(Name, u("变量名称不允许为空，请修改！"));
        return std::nullopt;
    }
    if (!lettersAndDigits.match(name).hasMatch()) {
        r.problem(Name, tr("变量名称“%1”含有字母和数字以外的字符，请修改！").arg(name));
        return std::nullopt;
    }
    if (name.size() > NameLimit) {
        r.problem(Name, tr("变量名称超过 %1 个字符，请修改！").arg(NameLimit));
        return std::nullopt;
    }
    const QByteArray bytes = name.toLatin1();
    if (names.inTable.contains(bytes)) {
        r.problem(Name, u("变量名称已经存在，请修改！"));
        return std::nullopt;
    }
    if (const auto other = names.inSheet.constFind(bytes); other != names.inSheet.constEnd()) {
        r.problem(Name, tr("变量名称与第 %1 行相同，请修改！").arg(other.value()));
        return std::nullopt;
    }
    names.inSheet.insert(bytes, r.number());
    return bytes;
}

// Reads every cell of a row; an entry only when all of them are right.
std::optional<TVariableRecord> readEntry(RowReader &r, Names &names)
{
    const std::optional<unsigned> station = readStation(r);
    const std::optional<unsigned> dataType = r.choice(DataType, DataTypeChoices, tr("数据类型"));
    const std::optional<RegisterCell> reg = readRegister(r);
    if (dataType && reg) {
        // As in the dialog: a bit register holds bits only, a word register no bit.
        if (reg->type <= Reg1X && *dataType != DataBit)
            r.problem(DataType, tr("0X、1X 寄存器只能是位变量。"));
        else if (reg->type >= Reg3X && *dataType == DataBit)
            r.problem(DataType, tr("3X、4X 寄存器不能是位变量。"));
    }
    const std::optional<unsigned> decimals = readDecimals(r);
    const std::optional<unsigned> order = r.choice(WordOrder, WordOrderChoices, tr("寄存器顺序"));
    const std::optional<QByteArray> name = readName(r, names);
    const std::optional<QByteArray> unit = r.text(Unit, r.cell(Unit), UnitLimit, tr("变量单位"));
    const std::optional<unsigned> access = r.choice(Access, AccessChoices, tr("读写类型"));
    const std::optional<unsigned> safety = r.choice(Safety, SafetyChoices, tr("安全配置"));
    const std::optional<unsigned> storage = r.choice(Storage, StorageChoices, tr("存储方式"));
    QString periodText = r.cell(Period);
    if (periodText.endsWith(u(Minutes)))
        periodText.chop(QString(u(Minutes)).size());
    const std::optional<QByteArray> period = r.text(Period, periodText, PeriodLimit, tr("采集周期"));
    if (!r.ok())
        return std::nullopt;

    TVariableRecord e{};
    e.setStationAddress(*station);
    e.setRegisterType(reg->type);
    e.setDataType(*dataType);
    e.setRegisterAddress(reg->address);
    e.setDecimalPlaces(*decimals);
    e.setWordOrder(*order);
    e.VarName.setText(*name);
    e.ReadWrite = quint8(*access);
    e.SafeConfig = quint8(*safety);
    e.StoreMode = quint8(*storage);
    e.VarUnit.setText(*unit);
    e.Period.setText(*period);
    return e;
}

// The sheet column of each caption in the header row; every missing or repeated caption is a problem.
Columns findColumns(const SheetRow &headerRow, QStringList &problems)
{
    Columns columns;
    columns.at.fill(-1);
    const QStringList captions = header();
    for (int i = 0; i < headerRow.cells.size(); ++i) {
        const int k = int(captions.indexOf(headerRow.cells.at(i).trimmed()));
        if (k < 0)
            continue; // a column of the user's own
        if (columns.at[size_t(k)] >= 0)
            problems << tr("第 %1 行：列“%2”出现了不止一次。").arg(headerRow.number).arg(captions.at(k));
        else
            columns.at[size_t(k)] = i;
    }
    for (int k = 0; k < Count; ++k)
        if (columns.at[size_t(k)] < 0)
            problems << tr("第 %1 行：缺少列“%2”。").arg(headerRow.number).arg(captions.at(k));
    return columns;
}

} // namespace

QStringList header()
{
    return variableColumnCaptions();
}

QStringList row(const TVariableRecord &entry)
{
    QStringList texts = variableRowTexts(entry);
    // Nothing the file stores or the device receives may be lost: the word order of every entry, and the
    // period whenever there is one.
    texts[WordOrder] = u(entry.WordOrder() ? "低位前高位后" : "高位前低位后");
    const QString period = gbk::decode(entry.Period.text());
    texts[Period] = period.isEmpty() ? period : period + u(Minutes);
    return texts;
}

QList<QStringList> sheet(const VariableTable &table)
{
    QList<QStringList> rows{header()};
    const int count = std::min<int>(table.Count, VariableTable::Capacity);
    for (int i = 0; i < count; ++i)
        rows << row(table.Entries[size_t(i)]);
    return rows;
}

Import read(const SheetRows &rows, const VariableTable &table, Mode mode)
{
    Import result;
    const auto first = std::find_if(rows.begin(), rows.end(), [](const SheetRow &r) { return !r.isEmpty(); });
    if (first == rows.end()) {
        result.problems << tr("表中没有内容：第 1 行应是列标题（%1）。").arg(header().join(u("、")));
        return result;
    }
    const Columns columns = findColumns(*first, result.problems);
    if (!result.problems.isEmpty())
        return result;

    Names names;
    const int existing = mode == Mode::Append ? std::min<int>(table.Count, VariableTable::Capacity) : 0;
    for (int i = 0; i < existing; ++i)
        names.inTable.insert(table.Entries[size_t(i)].VarName.text(), true);
    int rowsRead = 0;
    for (auto it = first + 1; it != rows.end(); ++it) {
        if (it->isEmpty())
            continue;
        ++rowsRead;
        RowReader reader(*it, columns, result.problems);
        if (const std::optional<TVariableRecord> entry = readEntry(reader, names))
            result.entries << *entry;
    }
    const int total = existing + rowsRead;
    if (total > VariableTable::MaxVariables) {
        result.problems.prepend(
            mode == Mode::Append
                ? tr("变量表已有 %1 个变量，再加 %2 个共 %3 个，超过最多 %4 个。")
                      .arg(existing)
                      .arg(rowsRead)
                      .arg(total)
                      .arg(VariableTable::MaxVariables)
                : tr("表中有 %1 个变量，超过最多 %2 个。").arg(total).arg(VariableTable::MaxVariables));
    }
    if (!result.problems.isEmpty())
        result.entries.clear();
    return result;
}

void apply(const Import &import, VariableTable &table, Mode mode)
{
    int at = mode == Mode::Append ? std::min<int>(table.Count, VariableTable::Capacity) : 0;
    for (const TVariableRecord &entry : import.entries) {
        if (at >= VariableTable::Capacity)
            break; // a read that passed its checks never gets here
        table.Entries[size_t(at++)] = entry;
    }
    table.Count = quint16(at);
}

} // namespace variableworkbook
