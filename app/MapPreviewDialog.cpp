/*
 * Previews the rows read from a register map before they are added to the variable table. Three
 * lists show the rows that can be added (each with a tick box), the rows the read skipped, and the
 * check of the table as it would be after adding. Each change of the ticks runs refresh, which
 * places the ticked rows against the current table, shows the names and notes placing gave them,
 * checks the resulting table and enables OK only when the result fits. ask runs the dialog and
 * hands back the last placement. m_refreshing keeps the list's own text and tick changes from
 * re-entering refresh.
 */
#include "MapPreviewDialog.h"

#include "ControlNames.h"
#include "RowTexts.h"
#include "TableCheck.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using controlnames::named;

namespace {

// The columns of the rows' list.
enum RowColumn { Line, MapName, VarName, Station, DataType, Register, Decimals, WordOrder, Unit, Access, Note };

// A row as an entry, for the texts the variable list would show (the name and unit come from placing).
TVariableRecord entryOf(const registermap::MapRow &row)
{
    // Fields the row does not carry stay value-initialized; only those the shown texts read are
    // set.
    TVariableRecord e{};
    e.setStationAddress(unsigned(row.station));
    e.setRegisterType(row.area);
    e.setDataType(row.dataType);
    e.setRegisterAddress(quint16(row.offset));
    e.setDecimalPlaces(unsigned(row.decimals));
    e.setWordOrder(unsigned(row.wordOrder));
    // ReadWrite is 1 for a writable row and 0 for a read-only one.
    e.ReadWrite = row.writable ? 1 : 0;
    return e;
}

// A flat list with no selection: ticks are the only input, and the last column stretches to the
// width.
QTreeWidget *list(QWidget *parent, const char *name, const QStringList &captions, const QString &accessibleName)
{
    auto *l = named(new QTreeWidget(parent), name);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setSelectionMode(QAbstractItemView::NoSelection);
    l->setHeaderLabels(captions);
    l->header()->setStretchLastSection(true);
    controlnames::nameControl(l, accessibleName);
    return l;
}

} // namespace

MapPreviewDialog::MapPreviewDialog(const registermap::MapRead &read, const VariableTable &table, const QString &title,
                                   QWidget *parent)
    : QDialog(parent), m_read(read), m_table(table)
{
    setObjectName(QStringLiteral("FormMapPreview"));
    setWindowTitle(title);
    const QStringList captions = shownVariableColumnCaptions();
    // The captions follow RowColumn's order; those shared with the variable list come from its
    // captions, so index 5 heads the name column and 0 to 4, 6 and 7 head station through word
    // order, unit and access.
    m_rows = list(this, "ListMapRows",
                  {tr("行"), tr("表中名称"), captions.at(5), captions.at(0), captions.at(1), captions.at(2),
                   captions.at(3), captions.at(4), captions.at(6), captions.at(7), tr("说明")},
                  tr("可添加的行"));
    m_skipped = list(this, "ListMapSkipped", {tr("行"), tr("表中名称"), tr("跳过的原因")}, tr("跳过的行"));
    m_problems = list(this, "ListMapProblems", {tr("级别"), tr("变量表检查的结果")}, tr("变量表检查"));
    m_count = named(new QLabel(this), "LabelMapCount");
    m_count->setWordWrap(true);

    auto *tickAll = named(new QPushButton(tr("全选"), this), "ButtonTickAll");
    auto *tickNone = named(new QPushButton(tr("全不选"), this), "ButtonTickNone");
    auto *buttons = new QDialogButtonBox(this);
    m_ok = named(buttons->addButton(tr("确定"), QDialogButtonBox::AcceptRole), "ButtonOk");
    named(buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole), "ButtonCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tickAll, &QPushButton::clicked, this, [this] { setAllTicked(true); });
    connect(tickNone, &QPushButton::clicked, this, [this] { setAllTicked(false); });

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_rows);
    splitter->addWidget(m_skipped);
    splitter->addWidget(m_problems);
    // The rows' list takes the larger share when the splitter grows.
    splitter->setStretchFactor(0, 3);
    auto *row = new QHBoxLayout;
    row->addWidget(tickAll);
    row->addWidget(tickNone);
    row->addWidget(m_count, 1);
    row->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(row);

    // The rows are built and first refreshed before itemChanged is connected, so ticking each row
    // while building does not run refresh once per row.
    buildRows();
    buildSkipped();
    refresh();
    connect(m_rows, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        // Only the tick column counts; texts written by showPlacement change other columns, and
        // they are written while m_refreshing is true.
        if (column == Line && !m_refreshing)
            refresh();
    });
    resize(960, 620);
}

void MapPreviewDialog::buildRows()
{
    // Ticked while the table has room for them: a map longer than the table takes its first rows.
    int room = VariableTable::MaxVariables - m_table.Count;
    for (const registermap::MapRow &row : m_read.rows) {
        auto *item = new QTreeWidgetItem(m_rows);
        const QStringList texts = shownVariableRowTexts(entryOf(row));
        item->setText(Line, QString::number(row.line));
        item->setText(MapName, row.name);
        for (const auto &[column, text] :
             {QPair<int, int>{Station, 0}, {DataType, 1}, {Register, 2}, {Decimals, 3}, {WordOrder, 4}, {Access, 7}})
            item->setText(column, texts.at(text));
        item->setText(Unit, row.unit);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Line, room-- > 0 ? Qt::Checked : Qt::Unchecked);
    }
    // Note is the last, stretched column, so it is not sized to its contents.
    for (int column = 0; column < Note; ++column)
        m_rows->resizeColumnToContents(column);
}

void MapPreviewDialog::buildSkipped()
{
    for (const registermap::Skipped &s : m_read.skipped)
        new QTreeWidgetItem(m_skipped, {QString::number(s.line), s.name, s.reason});
    m_skipped->resizeColumnToContents(0);
    m_skipped->resizeColumnToContents(1);
}

void MapPreviewDialog::setAllTicked(bool ticked)
{
    {
        // Holds m_refreshing true until the block ends, so each tick set here does not refresh;
        // one refresh follows.
        const QScopedValueRollback refreshing(m_refreshing, true);
        for (int i = 0; i < m_rows->topLevelItemCount(); ++i)
            m_rows->topLevelItem(i)->setCheckState(Line, ticked ? Qt::Checked : Qt::Unchecked);
    }
    refresh();
}

void MapPreviewDialog::refresh()
{
    QList<registermap::MapRow> ticked;
    for (int i = 0; i < m_rows->topLevelItemCount(); ++i)
        if (m_rows->topLevelItem(i)->checkState(Line) == Qt::Checked)
            ticked << m_read.rows.at(i);
    // Placement is redone from scratch against the unchanged table each time.
    m_placement = registermap::place(ticked, m_table);
    const QScopedValueRollback refreshing(m_refreshing, true);
    showPlacement();
    showProblems();
    const int total = m_table.Count + int(m_placement.entries.size());
    // For example, 10 variables in the table and 5 placed entries give 15, which must not exceed
    // MaxVariables.
    const bool fits = total <= VariableTable::MaxVariables;
    m_count->setText(fits ? tr("选中 %1 行；变量表将有 %2 个变量（最多 %3 个）。")
                                .arg(ticked.size())
                                .arg(total)
                                .arg(VariableTable::MaxVariables)
                          : tr("选中 %1 行；变量表将有 %2 个变量，超过最多 %3 个，请少选一些。")
                                .arg(ticked.size())
                                .arg(total)
                                .arg(VariableTable::MaxVariables));
    // OK also needs at least one placed entry, since accepting an empty placement adds nothing.
    m_ok->setEnabled(fits && !m_placement.entries.isEmpty());
}

void MapPreviewDialog::showPlacement()
{
    // What placing said about each line: the name it got, a unit dropped, a refusal.
    QHash<int, QString> names, notes;
    // lines runs beside entries, giving each placed entry the map line it came from.
    for (int i = 0; i < m_placement.entries.size(); ++i)
        names[m_placement.lines.at(i)] = QString::fromLatin1(m_placement.entries.at(i).VarName.text());
    for (const registermap::Renamed &r : m_placement.renamed)
        notes[r.line] += tr("名称按规则改为“%1”。").arg(r.name);
    for (const registermap::Skipped &s : m_placement.droppedUnits)
        notes[s.line] += tr("%1。").arg(s.reason);
    for (const registermap::Skipped &s : m_placement.skipped)
        notes[s.line] += tr("不能添加：%1").arg(s.reason);
    for (int i = 0; i < m_rows->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_rows->topLevelItem(i);
        const int line = m_read.rows.at(i).line;
        const bool ticked = item->checkState(Line) == Qt::Checked;
        // Unticked rows were not placed, so their name and note are cleared.
        item->setText(VarName, ticked ? names.value(line) : QString());
        item->setText(Note, ticked ? notes.value(line) : QString());
    }
    m_rows->resizeColumnToContents(VarName);
}

void MapPreviewDialog::showProblems()
{
    // The check runs on a copy with the placement appended, leaving the dialog's table as it is.
    auto after = std::make_unique<VariableTable>(m_table);
    registermap::appendPlaced(m_placement, *after);
    m_problems->clear();
    const QIcon errorIcon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon warningIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const TableProblem &p : checkTable(*after)) {
        const bool error = p.level == TableProblem::Level::Error;
        auto *item = new QTreeWidgetItem(m_problems, {error ? tr("错误") : tr("警告"), p.text});
        item->setIcon(0, error ? errorIcon : warningIcon);
    }
    // A row saying no problem was found, so the list is never empty.
    if (m_problems->topLevelItemCount() == 0)
        new QTreeWidgetItem(m_problems, {QString(), tr("变量表没有发现问题。")});
    m_problems->resizeColumnToContents(0);
}

std::optional<registermap::Placement> MapPreviewDialog::ask()
{
    // Cancelling, or accepting with nothing placed, gives nothing.
    if (exec() != QDialog::Accepted || m_placement.entries.isEmpty())
        return std::nullopt;
    return m_placement;
}
