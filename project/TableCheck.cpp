#include "TableCheck.h"

#include "Gbk.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The texts of this file are translated under the context "TableCheck".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(TableCheck)
};

using Level = TableProblem::Level;
using Entry = TVariableRecord;

bool isWide(const Entry &e)
{
    return e.DataType() == DataInt32 || e.DataType() == DataUInt32 || e.DataType() == DataFloat;
}

// Registers a variable takes from its address: a 32-bit value or a float in a word area takes two.
int registerWidth(const Entry &e)
{
    const bool wordArea = e.RegisterType() == Reg3X || e.RegisterType() == Reg4X;
    return wordArea && isWide(e) ? 2 : 1;
}

// The offset a one-based address stands for (4X 40001 and 3X 30001 are the offset 0 of their area), or -1
// for an address that does not look one-based.
int oneBasedOffset(const Entry &e)
{
    const int address = e.RegisterAddress();
    if (e.RegisterType() == Reg4X && address >= 40001 && address <= 49999)
        return address - 40001;
    if (e.RegisterType() == Reg3X && address >= 30001 && address <= 39999)
        return address - 30001;
    return -1;
}

// A period the gateway can count: one or more minutes, in decimal digits alone.
bool isWholeMinutes(const QByteArray &period)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(QString::fromLatin1(period)).hasMatch() && period.toLongLong() > 0;
}

bool sameRegister(const Entry &earlier, const Entry &later)
{
    return earlier.RegisterAddress() == later.RegisterAddress();
}

bool overlapping(const Entry &earlier, const Entry &later)
{
    const int a = earlier.RegisterAddress(), b = later.RegisterAddress();
    return a != b && a < b + registerWidth(later) && b < a + registerWidth(earlier);
}

// A rule on one variable. Its text may name the variable's {area}, {address}, {offset}, {station} and
// {period}. Errors come first so that a row lists them first.
struct RowRule {
    Level level;
    const char *id;
    bool (*applies)(const Entry &);
    const char *text;
};

const RowRule RowRules[] = {
    {Level::Error, "no-second-register",
     [](const Entry &e) { return registerWidth(e) == 2 && e.RegisterAddress() == 65535; },
     QT_TRANSLATE_NOOP("TableCheck", "32位数据或浮点数位于地址65535，它的第二个寄存器不存在")},
    {Level::Error, "broadcast-station", [](const Entry &e) { return e.StationAddress() == 0; },
     QT_TRANSLATE_NOOP("TableCheck", "站地址0是广播地址，没有PLC会应答")},
    {Level::Warning, "one-based-address", [](const Entry &e) { return oneBasedOffset(e) >= 0; },
     QT_TRANSLATE_NOOP("TableCheck", "{area}地址{address}像是从1开始的编号，是否应为偏移 {offset}？")},
    {Level::Warning, "write-read-only-area",
     [](const Entry &e) { return e.ReadWrite != 0 && (e.RegisterType() == Reg1X || e.RegisterType() == Reg3X); },
     QT_TRANSLATE_NOOP("TableCheck", "{area}区不能写入，却设为读写")},
    {Level::Warning, "reserved-station", [](const Entry &e) { return e.StationAddress() >= 248; },
     QT_TRANSLATE_NOOP("TableCheck", "站地址{station}是协议保留的地址（248-255）")},
    {Level::Warning, "empty-period", [](const Entry &e) { return e.StoreMode != 0 && e.Period.text().isEmpty(); },
     QT_TRANSLATE_NOOP("TableCheck", "启用了存储，但采集周期为空")},
    {Level::Warning, "period-not-minutes",
     [](const Entry &e) { return e.StoreMode != 0 && !e.Period.text().isEmpty() && !isWholeMinutes(e.Period.text()); },
     QT_TRANSLATE_NOOP("TableCheck", "采集周期“{period}”不是整分钟数")},
};

// A rule on two variables of the same station and register type; the later one is reported. Its text may
// also name the earlier one's {otherRow} and {otherName}.
struct PairRule {
    Level level;
    const char *id;
    bool (*clash)(const Entry &earlier, const Entry &later);
    const char *text;
};

const PairRule PairRules[] = {
    {Level::Warning, "same-register", sameRegister,
     QT_TRANSLATE_NOOP("TableCheck", "与第{otherRow}个变量“{otherName}”配置了同一个寄存器{area}{address}")},
    {Level::Warning, "register-overlap", overlapping,
     QT_TRANSLATE_NOOP("TableCheck", "寄存器与第{otherRow}个变量“{otherName}”重叠（32位数据和浮点数占两个寄存器）")},
};

using Values = QList<QPair<QString, QString>>;

// text with every {key} of values replaced in one pass, so a value that looks like a key stays as it is.
QString fillIn(const QString &text, const Values &values)
{
    static const QRegularExpression key(QStringLiteral("\\{([A-Za-z]+)\\}"));
    QString out;
    qsizetype from = 0;
    for (auto it = key.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        QString value = m.captured(0);
        for (const auto &v : values)
            if (v.first == m.captured(1))
                value = v.second;
        out += value;
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

QString areaText(const Entry &e)
{
    static const char *const areas[] = {"0X", "1X", "3X", "4X"};
    return e.RegisterType() < 4 ? QString::fromLatin1(areas[e.RegisterType()]) : QString::number(e.RegisterType());
}

Values valuesOf(const Entry &e)
{
    return {{QStringLiteral("area"), areaText(e)},
            {QStringLiteral("address"), QString::number(e.RegisterAddress())},
            {QStringLiteral("offset"), QString::number(oneBasedOffset(e))},
            {QStringLiteral("station"), QString::number(e.StationAddress())},
            {QStringLiteral("period"), gbk::decode(e.Period.text())}};
}

TableProblem problem(Level level, const char *id, int row, const Entry &e, const QString &what)
{
    TableProblem p;
    p.level = level;
    p.row = row;
    p.name = gbk::decode(e.VarName.text());
    p.rule = QString::fromLatin1(id);
    // One substitution for all three, so a name holding "%1" stays as it is.
    p.text = Tr::tr("第%1个变量“%2”：%3").arg(QString::number(row), p.name, what);
    return p;
}

void checkRow(const VariableTable &table, int index, QList<TableProblem> &problems)
{
    const Entry &e = table.Entries[size_t(index)];
    const int row = index + 1;
    for (const RowRule &rule : RowRules)
        if (rule.applies(e))
            problems << problem(rule.level, rule.id, row, e, fillIn(Tr::tr(rule.text), valuesOf(e)));
    for (const PairRule &rule : PairRules) {
        for (int i = 0; i < index; ++i) {
            const Entry &earlier = table.Entries[size_t(i)];
            if (earlier.StationAddress() != e.StationAddress() || earlier.RegisterType() != e.RegisterType() ||
                !rule.clash(earlier, e))
                continue;
            Values values = valuesOf(e);
            values << QPair(QStringLiteral("otherRow"), QString::number(i + 1))
                   << QPair(QStringLiteral("otherName"), gbk::decode(earlier.VarName.text()));
            problems << problem(rule.level, rule.id, row, e, fillIn(Tr::tr(rule.text), values));
            problems.last().otherRow = i + 1;
            break; // the first earlier row is enough: the rest show at that row or its own clash
        }
    }
}

const char *const VariableLimitRule = "too-many-variables";

} // namespace

std::optional<TableProblem> variableLimitProblem(const VariableTable &table)
{
    // A file may hold more entries than the list and the gateway take (one made elsewhere): reported at the
    // first entry past the limit.
    const int count = std::min<int>(table.Count, VariableTable::Capacity);
    if (count <= VariableTable::MaxVariables)
        return std::nullopt;
    const int row = VariableTable::MaxVariables + 1;
    return problem(Level::Error, VariableLimitRule, row, table.Entries[size_t(row - 1)],
                   Tr::tr("表格有%1个变量，网关最多接受%2个").arg(count).arg(VariableTable::MaxVariables));
}

QList<TableProblem> checkTable(const VariableTable &table)
{
    QList<TableProblem> problems;
    const int count = std::min<int>(table.Count, VariableTable::Capacity);
    for (int index = 0; index < count; ++index)
        checkRow(table, index, problems);
    if (const std::optional<TableProblem> limit = variableLimitProblem(table))
        problems << *limit;
    std::stable_sort(problems.begin(), problems.end(), [](const TableProblem &a, const TableProblem &b) {
        return a.row != b.row ? a.row < b.row : a.level < b.level;
    });
    return problems;
}

QStringList tableRuleIds()
{
    QStringList ids;
    for (const RowRule &rule : RowRules)
        ids << QString::fromLatin1(rule.id);
    for (const PairRule &rule : PairRules)
        ids << QString::fromLatin1(rule.id);
    ids << QString::fromLatin1(VariableLimitRule);
    return ids;
}

bool hasErrors(const QList<TableProblem> &problems)
{
    return std::any_of(problems.begin(), problems.end(),
                       [](const TableProblem &p) { return p.level == TableProblem::Level::Error; });
}

QList<TableProblem> problemsOfLevel(const QList<TableProblem> &problems, TableProblem::Level level)
{
    QList<TableProblem> found;
    for (const TableProblem &p : problems)
        if (p.level == level)
            found << p;
    return found;
}

QList<TableProblem> problemsFromRow(const QList<TableProblem> &problems, int firstRow)
{
    QList<TableProblem> found;
    for (const TableProblem &p : problems)
        if (p.row >= firstRow)
            found << p;
    return found;
}

QStringList problemTexts(const QList<TableProblem> &problems)
{
    QStringList texts;
    for (const TableProblem &p : problems)
        texts << p.text;
    return texts;
}
