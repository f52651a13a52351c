/*
 * Keeps one Row per entry of the document's table, holding the entry as last shown, its display
 * texts, the table check's mark and problem texts, and the latest reading from the PLC. The
 * document's replaced signal rebuilds every row and drops all readings; tableChanged runs
 * followTable, which compares the stored entries with the table byte for byte and emits only the
 * inserts, removals or redraws the change needs, so the rows it keeps keep their readings. Each
 * rebuild or follow ends in markProblems, which reruns the check and signals only the rows whose
 * mark or texts moved. setReading and setHealth feed the value column, and readingState decides
 * how it is drawn.
 */
#include "VariableTableModel.h"

#include "RowTexts.h"
#include "TableCheck.h"

#include <QBrush>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// sameEntry compares records with memcmp, which only makes sense for a trivially copyable type;
// the build stops here if the record stops being one.
static_assert(std::is_trivially_copyable_v<TVariableRecord>);

// Equal when every byte of the two records matches; followTable and removeTakenOut use this to
// tell kept rows from changed ones.
bool sameEntry(const TVariableRecord &a, const TVariableRecord &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Station and register are left-aligned, every other column centred; data and headerData both use
// this so header and cells line up.
int alignmentOf(int column)
{
    const bool left = column == VariableTableModel::StationColumn || column == VariableTableModel::RegisterColumn;
    return int((left ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
}

} // namespace

// The rows are filled and checked before the signals are connected, so the first view attached
// sees marked rows.
VariableTableModel::VariableTableModel(const ProjectDocument &document, QObject *parent)
    : QAbstractTableModel(parent), m_document(document)
{
    resetRows();
    markProblems();
    connect(&document, &ProjectDocument::replaced, this, &VariableTableModel::onReplaced);
    connect(&document, &ProjectDocument::tableChanged, this, &VariableTableModel::followTable);
}

int VariableTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int VariableTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant VariableTableModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes of another model or out of range, so m_rows.at below cannot be given a bad
    // row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row &row = m_rows.at(index.row());
    const int column = index.column();
    if (role == MarkRole)
        return int(row.mark);
    if (role == Qt::TextAlignmentRole)
        return alignmentOf(column);
    // The value column goes to valueData whenever the row has a reading, and for ReadingStateRole
    // even without one, so an unread row reports ReadingState::None rather than an empty variant;
    // other roles never reach valueData without a reading, which it dereferences.
    if (column == ValueColumn && (row.reading || role == ReadingStateRole))
        return valueData(row, role);
    switch (role) {
    case Qt::DisplayRole:
        // An unread row's value cell is empty; the other columns take their text by column number
        // from the eleven row texts.
        return column == ValueColumn ? QString() : row.texts.value(column);
    case Qt::ToolTipRole:
        return row.problems.isEmpty() ? QVariant() : QVariant(row.problems);
    case Qt::DecorationRole:
        // The icon is drawn only in the first column, even though MarkRole answers in every
        // column.
        if (column != StationColumn || row.mark == Mark::None)
            return {};
        return row.mark == Mark::Error ? m_errorIcon : m_warningIcon;
    default:
        return {};
    }
}

QVariant VariableTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::TextAlignmentRole)
        return alignmentOf(section);
    if (role != Qt::DisplayRole)
        return {};
    return section == ValueColumn ? tr("当前值") : shownVariableColumnCaptions().value(section);
}

void VariableTableModel::setMarkIcons(const QIcon &error, const QIcon &warning)
{
    m_errorIcon = error;
    m_warningIcon = warning;
    // Only the station column draws the icons, so only its decoration is signalled.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, StationColumn), index(rowCount() - 1, StationColumn), {Qt::DecorationRole});
}

VariableTableModel::Row VariableTableModel::rowOf(const TVariableRecord &entry) const
{
    Row row;
    row.entry = entry;
    row.texts = shownVariableRowTexts(entry);
    return row;
}

void VariableTableModel::resetRows()
{
    beginResetModel();
    m_rows.clear();
    const VariableTable &table = m_document.table();
    for (int i = 0; i < table.Count; ++i)
        m_rows << rowOf(table.Entries[size_t(i)]);
    endResetModel();
}

void VariableTableModel::onReplaced()
{
    // Another project: its rows are not the ones read.
    resetRows();
    markProblems();
}

// Example: old rows A B C D, new table A X D: head is 1 and tail 1, so the old middle is B C (2)
// and the new one X (1); removeTakenOut finds no B or C matching X and refuses, and since
// head+tail is 2 the rows B and C are removed and X inserted at row 1.
void VariableTableModel::followTable()
{
    const VariableTable &table = m_document.table();
    const int oldCount = int(m_rows.size());
    const int newCount = table.Count;
    // The rows alike at the start and at the end stay as they are; what lies between them changed.
    int head = 0;
    while (head < std::min(oldCount, newCount) && sameEntry(m_rows.at(head).entry, table.Entries[size_t(head)]))
        ++head;
    int tail = 0;
    // The bound keeps tail from counting rows head already counted: old A A, new A gives head 1,
    // tail 0, old middle 1, new middle 0.
    while (tail < std::min(oldCount, newCount) - head &&
           sameEntry(m_rows.at(oldCount - 1 - tail).entry, table.Entries[size_t(newCount - 1 - tail)]))
        ++tail;
    const int oldMiddle = oldCount - head - tail;
    const int newMiddle = newCount - head - tail;
    // Also taken when nothing changed (both middles 0): no row signal is sent, but markProblems
    // still runs.
    if (oldMiddle == newMiddle) {
        // Edited in place: those rows are drawn anew, and what was read of them belonged to the old entries.
        for (int i = head; i < head + oldMiddle; ++i)
            m_rows[i] = rowOf(table.Entries[size_t(i)]);
        if (oldMiddle > 0)
            emit dataChanged(index(head, 0), index(head + oldMiddle - 1, ColumnCount - 1));
    } else if (removeTakenOut(head, oldMiddle, newMiddle)) {
        // Rows deleted here and there: the others stay.
    } else if (head + tail == 0) {
        // A reset also drops every reading, unlike the branches above, which keep the rows outside
        // the middle untouched.
        resetRows(); // nothing in common: another table took this one's place
    } else {
        if (oldMiddle > 0) {
            beginRemoveRows({}, head, head + oldMiddle - 1);
            m_rows.remove(head, oldMiddle);
            endRemoveRows();
        }
        if (newMiddle > 0) {
            beginInsertRows({}, head, head + newMiddle - 1);
            // Inserting at i as i grows lays the new entries out in table order from head on.
            for (int i = head; i < head + newMiddle; ++i)
                m_rows.insert(i, rowOf(table.Entries[size_t(i)]));
            endInsertRows();
        }
    }
    markProblems();
}

// Example: old middle B C D E from first 1, new middle C E: B is skipped (1), C matches, D is
// skipped (3), E matches, so rows 3 and then 1 are removed. Matching takes the first alike old
// row, and an entry with no alike row left returns false before any row is touched.
bool VariableTableModel::removeTakenOut(int first, int oldCount, int newCount)
{
    if (newCount >= oldCount)
        return false;
    const VariableTable &table = m_document.table();
    // Each entry left is the next old row alike, in order: the others were taken out (a delete of several
    // selected rows).
    QList<int> takenOut;
    int next = first;
    for (int i = first; i < first + newCount; ++i, ++next) {
        while (next < first + oldCount && !sameEntry(m_rows.at(next).entry, table.Entries[size_t(i)]))
            takenOut << next++;
        if (next == first + oldCount)
            return false;
    }
    // Old rows after the last matched entry were taken out too.
    while (next < first + oldCount)
        takenOut << next++;
    // From the last up, a run of neighbours at a time, so the rows still to go keep their numbers.
    for (qsizetype end = takenOut.size(); end > 0;) {
        qsizetype start = end - 1;
        while (start > 0 && takenOut.at(start - 1) == takenOut.at(start) - 1)
            --start;
        const int from = takenOut.at(start);
        const int count = int(end - start);
        beginRemoveRows({}, from, from + count - 1);
        m_rows.remove(from, count);
        endRemoveRows();
        end = start;
    }
    return true;
}

void VariableTableModel::markProblems()
{
    // The check numbers rows from 1; a number of 0 or less names no row and is skipped, and a
    // problem naming two rows marks both.
    QHash<int, QStringList> texts; // by row
    QHash<int, Mark> marks;
    for (const TableProblem &p : checkTable(m_document.table())) {
        for (const int row : {p.row, p.otherRow}) {
            if (row <= 0)
                continue;
            texts[row - 1] << p.text;
            // An error always wins; a warning is set only where the row has no mark yet, so the
            // order of the problems does not matter.
            if (p.level == TableProblem::Level::Error)
                marks[row - 1] = Mark::Error;
            else if (marks.value(row - 1, Mark::None) == Mark::None)
                marks[row - 1] = Mark::Warning;
        }
    }
    for (int i = 0; i < int(m_rows.size()); ++i) {
        Row &row = m_rows[i];
        const QString problems = texts.value(i).join(QLatin1Char('\n'));
        const Mark mark = marks.value(i, Mark::None);
        // Only rows whose texts or mark changed are signalled, so rechecking after every change
        // does not repaint the whole list.
        if (problems == row.problems && mark == row.mark)
            continue;
        row.problems = problems;
        row.mark = mark;
        emit dataChanged(index(i, 0), index(i, ColumnCount - 1), {Qt::DecorationRole, Qt::ToolTipRole, MarkRole});
    }
}

void VariableTableModel::setReading(int row, const ReadoutLine &line)
{
    if (row < 0 || row >= rowCount())
        return;
    // A new reading carries no health, so the health of the previous reading is dropped until
    // setHealth gives it again.
    m_rows[row].reading = Reading{line, std::nullopt};
    emitValueChanged(row);
}

void VariableTableModel::setHealth(int row, const VariableHealth &health)
{
    // Health is kept only with a reading; for an unread or out-of-range row it is ignored.
    if (row < 0 || row >= rowCount() || !m_rows.at(row).reading)
        return;
    m_rows[row].reading->health = health;
    emitValueChanged(row);
}

void VariableTableModel::clearReadings()
{
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows.at(i).reading) {
            m_rows[i].reading.reset();
            emitValueChanged(i);
        }
    }
}

void VariableTableModel::emitValueChanged(int row)
{
    emit dataChanged(index(row, ValueColumn), index(row, ValueColumn));
}

VariableTableModel::ReadingState VariableTableModel::readingState(const Row &row) const
{
    if (!row.reading)
        return ReadingState::None;
    const std::optional<VariableHealth> &h = row.reading->health;
    // A value that stopped updating is not a value that is gone: the last good one stays, greyed.
    if (h && h->stale() && h->lastGoodValue && h->variable)
        return ReadingState::Stale;
    return row.reading->line.ok() ? ReadingState::Fresh : ReadingState::Failed;
}

QVariant VariableTableModel::valueData(const Row &row, int role) const
{
    const ReadingState state = readingState(row);
    switch (role) {
    case ReadingStateRole:
        return int(state);
    case Qt::DisplayRole:
        return valueText(row);
    case Qt::ToolTipRole:
        return valueTip(*row.reading);
    case Qt::ForegroundRole:
        if (state == ReadingState::Failed)
            return QBrush(Qt::red);
        if (state == ReadingState::Stale)
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    default:
        return {};
    }
}

QString VariableTableModel::valueText(const Row &row) const
{
    const Reading &reading = *row.reading;
    if (readingState(row) == ReadingState::Stale)
        return valueWithUnit(row.entry, *reading.health->variable, *reading.health->lastGoodValue);
    return reading.line.ok() ? reading.line.value : reading.line.error;
}

QString VariableTableModel::valueTip(const Reading &reading) const
{
    const ReadoutLine &line = reading.line;
    // The value whole, also when the column shows it cut short; then the words it came from.
    QStringList lines{line.ok() ? line.value : line.error};
    if (!line.raw.isEmpty())
        lines << tr("原始值：%1").arg(line.raw);
    if (!line.otherOrder.isEmpty())
        lines << tr("另一字序：%1").arg(line.otherOrder);
    QString tip = lines.join(QLatin1Char('\n'));
    if (!reading.health)
        return tip;
    const VariableHealth &h = *reading.health;
    // For a stale value the tip is replaced whole by the watch's stale text; otherwise the time of
    // the last good read is added. The counts follow whenever there is health.
    if (h.stale() && h.lastGoodValue && h.variable)
        tip = VariableWatch::staleText(h);
    else if (h.lastGood.isValid() && !h.stale())
        tip += QLatin1Char('\n') + tr("读取时间：%1").arg(h.lastGood.toString(QStringLiteral("HH:mm:ss")));
    return tip + QLatin1Char('\n') + VariableWatch::countsText(h);
}
