#include "VariableSeries.h"

#include "Utf8.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <memory>

namespace variableseries {

namespace {

// The texts of this file are translated under the context "VariableSeries".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(VariableSeries)
};

// The column captions of the fields a problem can lie in, as the list and the sheet name them.
QString captionOf(DraftField field)
{
    const QStringList captions = variableworkbook::header();
    switch (field) {
    case DraftField::Address:
        return captions.at(2);
    case DraftField::Name:
        return captions.at(5);
    case DraftField::Station:
        return captions.at(0);
    case DraftField::Unit:
        return captions.at(6);
    case DraftField::Period:
        return captions.at(10);
    }
    return QString();
}

// Settings every entry of the series shares: a problem there is the template's, reported once.
bool isShared(DraftField field)
{
    return field == DraftField::Station || field == DraftField::Unit || field == DraftField::Period;
}

class SeriesCheck {
public:
    explicit SeriesCheck(const VariableTable &table) : m_names(std::make_unique<VariableTable>(table)) {}

    void shared(DraftField field, const QString &what)
    {
        const QString line = Tr::tr("“%1”：%2").arg(captionOf(field), what);
        if (!m_sharedLines.contains(line)) {
            m_sharedLines.insert(line);
            m_problems << line;
        }
    }
    void entryProblem(int number, const QString &name, DraftField field, const QString &what)
    {
        m_problems << Tr::tr("第 %1 个变量（%2），“%3”：%4").arg(number).arg(name, captionOf(field), what);
    }
    // Checks one entry's draft, reporting every rule it breaks, and counts it among the names when it passes.
    void check(int number, VariableDraft draft);
    variableworkbook::Import result()
    {
        variableworkbook::Import import;
        import.problems = m_problems;
        if (m_problems.isEmpty())
            import.entries = m_entries;
        return import;
    }

private:
    std::unique_ptr<VariableTable> m_names; // the table's entries, then each entry of the series that passed
    QList<TVariableRecord> m_entries;
    QStringList m_problems;
    QSet<QString> m_sharedLines;
};

void SeriesCheck::check(int number, VariableDraft draft)
{
    const QString name = draft.name;
    bool good = true;
    if (!hasOnlyNameCharacters(name)) {
        entryProblem(number, name, DraftField::Name, Tr::tr("变量名称只能含有字母和数字，请修改！"));
        passingStandIn(draft, DraftField::Name);
        good = false;
    } else if (name.size() > variablelimits::Name) {
        entryProblem(number, name, DraftField::Name,
                     Tr::tr("变量名称超过 %1 个字符，请修改！").arg(variablelimits::Name));
        passingStandIn(draft, DraftField::Name);
        good = false;
    }
    for (;;) {
        const VariableCheck c = checkVariableDraft(draft, *m_names, -1, TVariableRecord{});
        if (c.ok()) {
            if (good) {
                m_entries << *c.record;
                appendVariable(*m_names, *c.record);
            }
            return;
        }
        good = false;
        const DraftProblem &p = *c.problem;
        if (isShared(p.field))
            shared(p.field, p.text);
        else
            entryProblem(number, name, p.field, p.text);
        passingStandIn(draft, p.field);
    }
}

} // namespace

int registerWidth(int dataType)
{
    return dataType == int(DataInt32) || dataType == int(DataUInt32) || dataType == int(DataFloat) ? 2 : 1;
}

QString numberedName(const QString &pattern, int number)
{
    // A name that ends in a number goes on from it, as a spreadsheet's fill does, keeping leading zeros.
    qsizetype digits = 0;
    while (digits < pattern.size() && pattern.at(pattern.size() - 1 - digits).isDigit())
        ++digits;
    bool ok = false;
    const qint64 first = digits > 0 && digits <= 15 ? pattern.right(digits).toLongLong(&ok) : 0;
    if (!ok)
        return pattern + QString::number(number);
    return pattern.left(pattern.size() - digits) +
           QString::number(first + number - 1).rightJustified(int(digits), QLatin1Char('0'));
}

variableworkbook::Import make(const VariableDraft &pattern, int count, int step, const VariableTable &table)
{
    SeriesCheck check(table);
    const int existing = std::min<int>(table.Count, VariableTable::Capacity);
    if (count < 1) {
        variableworkbook::Import none;
        none.problems << QCoreApplication::translate("VariableSeries", "个数至少为 1。");
        return none;
    }
    if (existing + count > VariableTable::MaxVariables) {
        variableworkbook::Import none;
        none.problems << QCoreApplication::translate("VariableSeries",
                                                     "变量表已有 %1 个变量，再建 %2 个共 %3 个，超过最多 %4 个。")
                             .arg(existing)
                             .arg(count)
                             .arg(existing + count)
                             .arg(VariableTable::MaxVariables);
        return none;
    }
    // Texts that are no whole number are the template's problem, named once in words, as the sheet does.
    VariableDraft base = pattern;
    const std::optional<int> firstAddress = parseWholeNumber(pattern.address.trimmed());
    if (!firstAddress) {
        check.shared(DraftField::Address,
                     QCoreApplication::translate("VariableSeries", "“%1”不是整数。").arg(pattern.address));
        passingStandIn(base, DraftField::Address);
    }
    if (!parseWholeNumber(pattern.station.trimmed())) {
        check.shared(DraftField::Station,
                     QCoreApplication::translate("VariableSeries", "“%1”不是整数。").arg(pattern.station));
        passingStandIn(base, DraftField::Station);
    }
    for (int n = 1; n <= count; ++n) {
        VariableDraft draft = base;
        draft.name = numberedName(pattern.name, n);
        // Past the register range the rules refuse it; held just past it so the text stays a whole number.
        if (firstAddress)
            draft.address =
                QString::number(std::clamp<qint64>(qint64(*firstAddress) + qint64(n - 1) * step, -1, 65536));
        check.check(n, draft);
    }
    return check.result();
}

} // namespace variableseries
