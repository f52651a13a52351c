/*
 * Turns the New and Edit dialogs' drafts into table records and back, and runs the list commands
 * on the table's entries. checkVariableDraft reads the number fields with parseWholeNumber and
 * encodes the text fields to GBK through fieldBytes. It checks the name against the entries in use
 * and returns at the first failure; only when every check passes does recordOf write the draft
 * over a copy of the base record. draftOf maps a record's stored codes back to box items.
 * passingStandIn lets a caller clear each reported field and check again, so that every problem of
 * a draft gets listed.
 */
#include "VariableRules.h"

#include "Gbk.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

// Item counts of the dialogs' boxes: a stored code at or past them selects no item.
constexpr unsigned RegisterTypeItems = 4;
constexpr unsigned DataTypeItems = 6;
constexpr unsigned DecimalItems = 5;

// GBK bytes of a text for a field of `width` bytes; empty when it has no GBK form or does not fit.
std::optional<QByteArray> fieldBytes(const QString &text, int width)
{
    bool ok = false;
    QByteArray bytes = gbk::encode(text, &ok);
    // One byte of the field is kept back: a field of width 11 takes at most 10 GBK bytes, so 11
    // bytes are refused like a text GBK cannot encode.
    if (!ok || bytes.size() > width - 1)
        return std::nullopt;
    return bytes;
}

bool nameTaken(const VariableTable &table, int ownIndex, const QByteArray &name)
{
    // Count is clamped to Capacity, so a damaged Count never indexes past Entries.
    const int count = std::min<int>(table.Count, VariableTable::Capacity);
    for (int i = 0; i < count; ++i) {
        // Leaving out ownIndex keeps an edited entry from clashing with its own stored name; -1
        // leaves out none.
        if (i != ownIndex && table.Entries[size_t(i)].VarName.view() == name)
            return true;
    }
    return false;
}

int itemOf(unsigned code, unsigned items)
{
    // For example, code 5 with 5 decimal items gives -1, which selects no item.
    return code < items ? int(code) : -1;
}

VariableCheck refused(DraftField field, const char *title, const char *text)
{
    return {std::nullopt, DraftProblem{field, QCoreApplication::translate("VariableRules", title),
                                       QCoreApplication::translate("VariableRules", text)}};
}

VariableCheck notANumber(DraftField field, const QString &text)
{
    return {std::nullopt, DraftProblem{field, QString(), notAnIntegerText(text)}};
}

// Everything has been checked: writes the draft over base.
TVariableRecord recordOf(const VariableDraft &d, TVariableRecord e, int station, int address, const QByteArray &name,
                         const QByteArray &unit, const QByteArray &period)
{
    // The station was checked to 1..255 and the address to 0..65535 before this, so both casts
    // keep their values.
    e.setStationAddress(unsigned(station));
    // A box without a selected item keeps what the entry has.
    if (d.registerType >= 0)
        e.setRegisterType(unsigned(d.registerType));
    if (d.dataType >= 0)
        e.setDataType(unsigned(d.dataType));
    e.setRegisterAddress(quint16(address));
    if (d.decimalPlaces >= 0)
        e.setDecimalPlaces(unsigned(d.decimalPlaces));
    if (d.wordOrder >= 0)
        e.setWordOrder(unsigned(d.wordOrder));
    e.VarName.setText(name);
    // Any non-zero draft flag is stored as 1.
    e.ReadWrite = d.readWrite != 0 ? 1 : 0;
    e.SafeConfig = d.safeConfig != 0 ? 1 : 0;
    e.StoreMode = d.storeMode != 0 ? 1 : 0;
    e.VarUnit.setText(unit);
    e.Period.setText(period);
    return e;
}

} // namespace

std::optional<int> parseWholeNumber(const QString &text)
{
    // A lone "+" or "-" leaves no digits after the sign, so it is refused like an empty text; so
    // is "1 2" or " 7", since blanks are not digits.
    const qsizetype start = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == start ||
        !std::all_of(text.cbegin() + start, text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    // "2147483648" passes the digit test but lies past int's maximum, so it gives nothing; a run
    // of digits too long for qlonglong fails the conversion itself.
    const qlonglong v = text.toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

const QRegularExpression &nameCharacters()
{
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9A-Za-z]*\\z"));
    return pattern;
}

bool hasOnlyNameCharacters(const QString &name)
{
    // Compared with ranges rather than QChar::isLetter, so letters of other scripts fail.
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

QString fittedName(const QString &name, const std::function<bool(const QString &)> &taken)
{
    QString base;
    for (const QChar c : name)
        if (c.unicode() < 128 && c.isLetterOrNumber())
            base += c;
    base.truncate(variablelimits::Name);
    if (base.isEmpty())
        base = QStringLiteral("Var");
    QString fitted = base;
    // Each try keeps the name within the limit: "Temperatur" taken gives "Temperatu2", then
    // "Temperatu3"; from 10 on, two characters give way.
    for (int n = 2; taken(fitted); ++n) {
        const QString number = QString::number(n);
        fitted = base.left(variablelimits::Name - int(number.size())) + number;
    }
    return fitted;
}

QString notAnIntegerText(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

VariableCheck checkVariableDraft(const VariableDraft &d, const VariableTable &table, int ownIndex,
                                 const TVariableRecord &base)
{
    // The order of these checks decides which field the dialog focuses when several are wrong.
    const std::optional<int> address = parseWholeNumber(d.address);
    if (!address)
        return notANumber(DraftField::Address, d.address);
    if (*address < 0 || *address > 65535)
        return refused(DraftField::Address, QT_TRANSLATE_NOOP("VariableRules", "变量地址错误！"),
                       QT_TRANSLATE_NOOP("VariableRules", "变量地址超过范围，请修改！"));

    if (d.name.isEmpty())
        return refused(DraftField::Name, QT_TRANSLATE_NOOP("VariableRules", "变量名称错误！"),
                       QT_TRANSLATE_NOOP("VariableRules", "变量名称不允许为空，请修改！"));
    // The byte width comes from the record's own field type.
    const std::optional<QByteArray> name = fieldBytes(d.name, decltype(TVariableRecord::VarName)::width);
    if (!name)
        return refused(DraftField::Name, QT_TRANSLATE_NOOP("VariableRules", "变量名称错误！"),
                       QT_TRANSLATE_NOOP("VariableRules", "变量名称过长或含有无法保存的字符，请修改！"));
    // Compared byte for byte, so names are case-sensitive.
    if (nameTaken(table, ownIndex, *name))
        return refused(DraftField::Name, QT_TRANSLATE_NOOP("VariableRules", "变量名称错误！"),
                       QT_TRANSLATE_NOOP("VariableRules", "变量名称已经存在，请修改！"));

    const std::optional<int> station = parseWholeNumber(d.station);
    if (!station)
        return notANumber(DraftField::Station, d.station);
    if (*station < 1 || *station > 255)
        return refused(DraftField::Station, QT_TRANSLATE_NOOP("VariableRules", "站地址错误！"),
                       QT_TRANSLATE_NOOP("VariableRules", "站地址超过范围，请修改！"));
    const std::optional<QByteArray> unit = fieldBytes(d.unit, decltype(TVariableRecord::VarUnit)::width);
    if (!unit)
        return refused(DraftField::Unit, QT_TRANSLATE_NOOP("VariableRules", "变量单位错误！"),
                       QT_TRANSLATE_NOOP("VariableRules", "变量单位过长或含有无法保存的字符，请修改！"));
    const std::optional<QByteArray> period = fieldBytes(d.period, decltype(TVariableRecord::Period)::width);
    if (!period)
        return refused(DraftField::Period, QT_TRANSLATE_NOOP("VariableRules", "采集周期错误！"),
                       QT_TRANSLATE_NOOP("VariableRules", "采集周期过长或含有无法保存的字符，请修改！"));

    // base is handed over by value, so recordOf writes into a copy and the caller's record stays
    // as it was.
    return {recordOf(d, base, *station, *address, *name, *unit, *period), std::nullopt};
}

VariableDraft draftOf(const TVariableRecord &e)
{
    VariableDraft d;
    d.station = QString::number(e.StationAddress());
    d.registerType = itemOf(e.RegisterType(), RegisterTypeItems);
    d.dataType = itemOf(e.DataType(), DataTypeItems);
    d.address = QString::number(e.RegisterAddress());
    d.decimalPlaces = itemOf(e.DecimalPlaces(), DecimalItems);
    // Unlike the other boxes, the word order is not passed through itemOf, so a code outside the
    // box's items reaches the draft unchanged.
    d.wordOrder = int(e.WordOrder());
    d.name = gbk::decode(e.VarName.text());
    d.readWrite = e.ReadWrite != 0 ? 1 : 0;
    d.safeConfig = e.SafeConfig != 0 ? 1 : 0;
    d.storeMode = e.StoreMode != 0 ? 1 : 0;
    d.unit = gbk::decode(e.VarUnit.text());
    d.period = gbk::decode(e.Period.text());
    return d;
}

const TVariableRecord &newEntryBase(const VariableTable &table)
{
    // A full storage has no free slot; the last one stands in, and appendVariable then refuses.
    return table.Entries[size_t(std::min<int>(table.Count, VariableTable::Capacity - 1))];
}

unsigned newVariableStation(const VariableTable &table, int selectedRow)
{
    // A selection past the last entry falls back to the last entry; an empty table makes row -1,
    // which gives 1.
    const int row = (selectedRow >= 0 && selectedRow < table.Count) ? selectedRow : table.Count - 1;
    if (row < 0)
        return 1;
    const unsigned station = table.Entries[size_t(row)].StationAddress();
    return (station >= 1 && station <= 255) ? station : 1;
}

bool appendVariable(VariableTable &table, const TVariableRecord &record)
{
    // Only the storage's Capacity is checked here, not MaxVariables.
    if (table.Count >= VariableTable::Capacity)
        return false;
    table.Entries[table.Count] = record;
    ++table.Count;
    return true;
}

bool replaceVariable(VariableTable &table, int index, const TVariableRecord &record)
{
    if (index < 0 || index >= std::min<int>(table.Count, VariableTable::Capacity))
        return false;
    table.Entries[size_t(index)] = record;
    return true;
}

bool removeVariable(VariableTable &table, int index)
{
    if (index < 0 || index >= std::min<int>(table.Count, VariableTable::Capacity))
        return false;
    // Count drops first, so the loop stops before reading past the old last entry: with 4 entries
    // and index 1, entries 2 and 3 move to 1 and 2, and slot 3 keeps its old bytes.
    --table.Count;
    for (int i = index; i < table.Count; ++i)
        table.Entries[size_t(i)] = table.Entries[size_t(i) + 1];
    return true;
}

void passingStandIn(VariableDraft &draft, DraftField field)
{
    switch (field) {
    case DraftField::Address:
        draft.address = QStringLiteral("0");
        break;
    case DraftField::Name:
        draft.name = QStringLiteral("\x01"); // no entry has it: typed names are letters and digits
        break;
    case DraftField::Station:
        draft.station = QStringLiteral("1");
        break;
    case DraftField::Unit:
        draft.unit.clear();
        break;
    case DraftField::Period:
        draft.period.clear();
        break;
    }
}
