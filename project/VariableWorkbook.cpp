#include "VariableWorkbook.h"

#include "CellText.h"
#include "Gbk.h"
#include "RowTexts.h"
#include "Utf8.h"
#include "VariableRules.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>

namespace variableworkbook {

namespace {

// The texts of this file are translated under the context "VariableWorkbook".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(VariableWorkbook)
};

// The columns in the list's order.
enum Column { Station, DataType, Register, Decimals, WordOrder, Name, Unit, Access, Safety, Storage, Period, Count };

const char *const Minutes = "分钟";

// One choice of a list column: the texts that mean it (the one messages name first) and its item index in
// the dialog's box.
struct Choice {
    std::initializer_list<const char *> texts;
    int item;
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
    return texts.join(Tr::tr("、"));
}

// Reads a text from the front: the few shapes the sheet's cells are read by.
class Cursor {
public:
    explicit Cursor(QStringView text) : m_text(text) {}
    bool atEnd() const { return m_at == m_text.size(); }
    // Blanks as a pattern's \s takes them: space, tab, line feed, vertical tab, form feed, carriage return.
    void skipBlanks()
    {
        while (!atEnd() && (m_text[m_at] == u' ' || (m_text[m_at] >= u'\t' && m_text[m_at] <= u'\r')))
            ++m_at;
    }
    bool take(char16_t c)
    {
        if (atEnd() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }
    // The longest run of characters that pass.
    template <typename Test> QStringView takeWhile(Test passes)
    {
        const qsizetype from = m_at;
        while (!atEnd() && passes(m_text[m_at]))
            ++m_at;
        return m_text.mid(from, m_at - from);
    }
    QStringView rest() const { return m_text.mid(m_at); }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A whole number as a spreadsheet may hold it ("7", "+7", "7.0", with blanks around), as the dialog's edit
// would hold it ("7"); empty for anything else. Numbers past the range of the edit's conversion come back at
// its bounds, so the range checks refuse them.
std::optional<QString> wholeNumberText(const QString &text)
{
    Cursor cursor(text);
    cursor.skipBlanks();
    const bool negative = cursor.take(u'-');
    if (!negative)
        cursor.take(u'+');
    const QStringView digits = cursor.takeWhile(isDigit);
    if (digits.isEmpty())
        return std::nullopt;
    if (cursor.take(u'.'))
        cursor.takeWhile([](QChar c) { return c == u'0'; });
    cursor.skipBlanks();
    if (!cursor.atEnd())
        return std::nullopt;
    bool ok = false;
    qint64 v = digits.toLongLong(&ok);
    if (!ok)
        v = std::numeric_limits<qint64>::max();
    if (negative)
        v = -v;
    return QString::number(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The column of the sheet that shows a draft field.
Column columnOf(DraftField field)
{
    switch (field) {
    case DraftField::Address:
        return Register;
    case DraftField::Name:
        return Name;
    case DraftField::Station:
        return Station;
    case DraftField::Unit:
        return Unit;
    case DraftField::Period:
        return Period;
    }
    return Name;
}

struct Columns {
    std::array<int, Count> at{}; // the sheet column of each of the list's columns
};

// Turns the cells of one row into what the dialog would hold, checking what the dialog's boxes and edits
// allow (the item texts, letters and digits in names, the typing limits); the variable rules then check the
// draft. Problems are collected by column.
class RowReader {
public:
    RowReader(const SheetRow &row, const Columns &columns) : row(row), columns(columns) {}

    VariableDraft draft();
    void problem(Column column, const QString &what) { found.append({column, what}); }
    // The row's problems, one line each, in column order.
    QStringList problems() const;
    int number() const { return row.number; }

private:
    QString cell(Column column) const { return row.cell(columns.at[column]); }
    std::optional<int> choice(Column column, std::initializer_list<Choice> choices, const char *what);
    QString number(Column column, const QString &text, const QString &standIn);
    QString limitedText(Column column, const QString &value, int limit, const char *what);
    bool readRegister(VariableDraft &d);
    void readName(VariableDraft &d);

    const SheetRow &row;
    const Columns &columns;
    QList<QPair<int, QString>> found;
};

std::optional<int> RowReader::choice(Column column, std::initializer_list<Choice> choices, const char *what)
{
    const QString value = cell(column).trimmed();
    if (value.isEmpty()) {
        problem(column, Tr::tr("没有填写。"));
        return std::nullopt;
    }
    // Compared as UTF-8, as the item texts are written; a number stored as a number by its whole form (2.0 is 2).
    const QByteArray text = value.toUtf8();
    const std::optional<QString> n = wholeNumberText(value);
    const QByteArray number = n ? n->toUtf8() : QByteArray();
    for (const Choice &c : choices)
        for (const char *t : c.texts)
            if (text == t || (n && number == t))
                return c.item;
    problem(column, Tr::tr("“%1”不是可选的%2（%3）。").arg(celltext::quoted(value), Tr::tr(what), choiceList(choices)));
    return std::nullopt;
}

// The cell as the dialog's number edit would hold it; standIn after a reported problem.
QString RowReader::number(Column column, const QString &text, const QString &standIn)
{
    if (text.trimmed().isEmpty()) {
        problem(column, Tr::tr("没有填写。"));
        return standIn;
    }
    const std::optional<QString> n = wholeNumberText(text);
    if (!n) {
        problem(column, Tr::tr("“%1”不是整数。").arg(celltext::quoted(text.trimmed())));
        return standIn;
    }
    return *n;
}

// What the dialog's edit lets through: no control characters, at most `limit` GBK bytes. A character GBK
// cannot hold is left to the variable rules.
QString RowReader::limitedText(Column column, const QString &value, int limit, const char *what)
{
    if (std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c < u'\x20' || c == u'\x7F'; })) {
        problem(column, Tr::tr("%1含有控制字符，请修改！").arg(Tr::tr(what)));
        return QString();
    }
    const int bytes = gbk::byteLength(value);
    if (bytes > limit) {
        problem(column, Tr::tr("%1超过 %2 个字节（一个汉字占 2 个字节），请修改！").arg(Tr::tr(what)).arg(limit));
        return QString();
    }
    return value;
}

// "4X(D)100" as the list shows it, "4X (D)100" as the dialog's item reads, with any blanks between.
bool RowReader::readRegister(VariableDraft &d)
{
    const QString value = cell(Register).trimmed();
    if (value.isEmpty()) {
        problem(Register, Tr::tr("没有填写。"));
        return false;
    }
    // A digit, "X", a letter in brackets, then the address, with blanks between; no line break in the address.
    Cursor cursor(value);
    QString kind = cursor.takeWhile(isDigit).left(2).toString();
    cursor.skipBlanks();
    bool shaped = kind.size() == 1 && (cursor.take(u'X') || cursor.take(u'x'));
    cursor.skipBlanks();
    shaped = shaped && cursor.take(u'(');
    cursor.skipBlanks();
    kind += cursor.takeWhile([](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); })
                .left(2)
                .toString()
                .toUpper();
    cursor.skipBlanks();
    shaped = shaped && kind.size() == 2 && cursor.take(u')');
    cursor.skipBlanks();
    const QString address = cursor.rest().toString();
    static const char *const kinds[] = {"0M", "1M", "3D", "4D"};
    const auto found = std::find_if(std::begin(kinds), std::end(kinds), [&](const char *k) { return kind == u(k); });
    if (!shaped || address.contains(u'\n') || found == std::end(kinds)) {
        problem(Register, Tr::tr("“%1”不是可选的变量地址（0X(M)、1X(M)、3X(D) 或 4X(D) 后接地址，如 4X(D)100）。")
                              .arg(celltext::quoted(value)));
        return false;
    }
    d.registerType = int(found - std::begin(kinds));
    d.address = number(Register, address, QStringLiteral("0"));
    return true;
}

// The dialog's name edit takes letters and digits only, up to its limit.
void RowReader::readName(VariableDraft &d)
{
    d.name = cell(Name).trimmed().isEmpty() ? QString() : cell(Name); // empty: the rules say so
    if (!hasOnlyNameCharacters(d.name)) {
        problem(Name, Tr::tr("变量名称“%1”含有字母和数字以外的字符，请修改！").arg(celltext::quoted(d.name)));
        passingStandIn(d, DraftField::Name);
    } else if (d.name.size() > variablelimits::Name) {
        problem(Name, Tr::tr("变量名称超过 %1 个字符，请修改！").arg(variablelimits::Name));
        passingStandIn(d, DraftField::Name);
    }
}

VariableDraft RowReader::draft()
{
    VariableDraft d;
    d.station = number(Station, cell(Station), QStringLiteral("1"));
    const std::optional<int> dataType =
        choice(DataType, DataTypeChoices, QT_TRANSLATE_NOOP("VariableWorkbook", "数据类型"));
    const bool registerRead = readRegister(d);
    if (dataType)
        d.dataType = *dataType;
    if (dataType && registerRead) {
        // As the dialog's boxes allow: a bit register holds bits only, a word register no bit.
        if (d.registerType <= int(Reg1X) && *dataType != int(DataBit))
            problem(DataType, Tr::tr("0X、1X 寄存器只能是位变量。"));
        else if (d.registerType >= int(Reg3X) && *dataType == int(DataBit))
            problem(DataType, Tr::tr("3X、4X 寄存器不能是位变量。"));
    }
    d.decimalPlaces = choice(Decimals, DecimalChoices, QT_TRANSLATE_NOOP("VariableWorkbook", "小数位数")).value_or(0);
    d.wordOrder = choice(WordOrder, WordOrderChoices, QT_TRANSLATE_NOOP("VariableWorkbook", "寄存器顺序")).value_or(0);
    readName(d);
    d.unit = limitedText(Unit, cell(Unit), variablelimits::Unit, QT_TRANSLATE_NOOP("VariableWorkbook", "变量单位"));
    d.readWrite = choice(Access, AccessChoices, QT_TRANSLATE_NOOP("VariableWorkbook", "读写类型")).value_or(0);
    d.safeConfig = choice(Safety, SafetyChoices, QT_TRANSLATE_NOOP("VariableWorkbook", "安全配置")).value_or(0);
    d.storeMode = choice(Storage, StorageChoices, QT_TRANSLATE_NOOP("VariableWorkbook", "存储方式")).value_or(0);
    QString period = cell(Period);
    if (period.endsWith(u(Minutes)))
        period.chop(u(Minutes).size());
    d.period = limitedText(Period, period, variablelimits::Period, QT_TRANSLATE_NOOP("VariableWorkbook", "采集周期"));
    return d;
}

QStringList RowReader::problems() const
{
    QList<QPair<int, QString>> sorted = found;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList lines;
    for (const auto &[column, what] : sorted)
        lines << Tr::tr("第 %1 行，“%2”：%3").arg(row.number).arg(header().at(column), what);
    return lines;
}

// Checks a draft by the variable rules against the entries so far (the table's, when appending, and the rows
// before), reporting every rule the draft breaks: after each problem its field gets a stand-in and the
// check runs again.
std::optional<TVariableRecord> checkDraft(VariableDraft draft, const VariableTable &names, RowReader &reader,
                                          const QHash<QByteArray, int> &nameRows)
{
    bool good = true;
    for (;;) {
        const VariableCheck check = checkVariableDraft(draft, names, -1, TVariableRecord{});
        if (check.ok())
            return good ? check.record : std::nullopt;
        good = false;
        const DraftProblem &p = *check.problem;
        QString text = p.text;
        const QByteArray name = draft.name.toLatin1();
        if (p.field == DraftField::Name && nameRows.contains(name) && !draft.name.isEmpty())
            text += Tr::tr("（第 %1 行已有此名称）").arg(nameRows.value(name));
        reader.problem(columnOf(p.field), text);
        passingStandIn(draft, p.field);
    }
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
            problems << Tr::tr("第 %1 行：列“%2”出现了不止一次。").arg(headerRow.number).arg(captions.at(k));
        else
            columns.at[size_t(k)] = i;
    }
    for (int k = 0; k < Count; ++k)
        if (columns.at[size_t(k)] < 0)
            problems << Tr::tr("第 %1 行：缺少列“%2”。").arg(headerRow.number).arg(captions.at(k));
    return columns;
}

QString tooManyText(Mode mode, int existing, int read)
{
    const int max = VariableTable::MaxVariables;
    if (mode == Mode::Append)
        return Tr::tr("变量表已有 %1 个变量，再加 %2 个共 %3 个，超过最多 %4 个。")
            .arg(existing)
            .arg(read)
            .arg(existing + read)
            .arg(max);
    return Tr::tr("表中有 %1 个变量，超过最多 %2 个。").arg(read).arg(max);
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
        result.problems << Tr::tr("表中没有内容：第 1 行应是列标题（%1）。").arg(header().join(Tr::tr("、")));
        return result;
    }
    const Columns columns = findColumns(*first, result.problems);
    if (!result.problems.isEmpty())
        return result;

    // The entries so far, for the name rule: the table's when appending, then each row that passes.
    auto names = std::make_unique<VariableTable>();
    if (mode == Mode::Append)
        *names = table;
    const int existing = mode == Mode::Append ? std::min<int>(table.Count, VariableTable::Capacity) : 0;
    names->Count = quint16(existing);
    QHash<QByteArray, int> nameRows; // name -> the row that has it
    int rowsRead = 0;
    for (auto it = first + 1; it != rows.end(); ++it) {
        if (it->isEmpty())
            continue;
        // Rows past the limit are only counted: the table cannot hold them, and the sheet is refused.
        if (++rowsRead > VariableTable::MaxVariables)
            continue;
        RowReader reader(*it, columns);
        const VariableDraft draft = reader.draft();
        const std::optional<TVariableRecord> entry = checkDraft(draft, *names, reader, nameRows);
        const QStringList problems = reader.problems();
        if (problems.isEmpty() && entry) {
            result.entries << *entry;
            appendVariable(*names, *entry); // past the storage only in a sheet refused for its size anyway
            nameRows.insert(entry->VarName.text(), it->number);
        }
        result.problems << problems;
    }
    if (existing + rowsRead > VariableTable::MaxVariables)
        result.problems.prepend(tooManyText(mode, existing, rowsRead));
    if (result.problems.size() > MaxProblems) {
        const qsizetype more = result.problems.size() - MaxProblems;
        result.problems.resize(MaxProblems);
        result.problems << Tr::tr("…还有 %1 个问题").arg(more);
    }
    if (!result.problems.isEmpty())
        result.entries.clear();
    return result;
}

Import readPasted(const SheetRows &rows, const VariableTable &table)
{
    const auto first = std::find_if(rows.begin(), rows.end(), [](const SheetRow &r) { return !r.isEmpty(); });
    const QStringList captions = header();
    const bool hasHeader =
        first != rows.end() && std::any_of(first->cells.begin(), first->cells.end(),
                                           [&](const QString &c) { return captions.contains(c.trimmed()); });
    if (hasHeader)
        return read(rows, table, Mode::Append);
    // Text that is no rows of cells (a few lines of prose): one message, not one per empty cell.
    if (std::none_of(rows.begin(), rows.end(), [](const SheetRow &r) { return r.cells.size() > 1; })) {
        Import none;
        none.problems << Tr::tr("剪贴板中没有变量行：请从变量列表或表格中复制整行（各列以制表符分隔）。");
        return none;
    }
    SheetRows withHeader{SheetRow{0, captions}};
    withHeader << rows;
    return read(withHeader, table, Mode::Append);
}

void apply(const Import &import, VariableTable &table, Mode mode)
{
    if (mode == Mode::Replace)
        table.Count = 0;
    for (const TVariableRecord &entry : import.entries)
        appendVariable(table, entry);
}

} // namespace variableworkbook
