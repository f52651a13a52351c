#include "VariablePage.h"

#include "ControlNames.h"
#include "Csv.h"
#include "EditVariableDialog.h"
#include "GridLineDelegate.h"
#include "ModalUi.h"
#include "NewVariableDialog.h"
#include "PlcMonitor.h"
#include "PlcReadControls.h"
#include "RegisterBrowserEntry.h"
#include "RowTexts.h"
#include "SeriesDialog.h"
#include "TableCheck.h"
#include "VariableRules.h"
#include "VariableWorkbook.h"
#include "VariableWorkbookFile.h"

#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using controlnames::named;

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = named(new QPushButton(caption, parent), name);
    b->setMinimumWidth(129); // the form's width, wider where a caption needs it
    return b;
}

// The one local .xlsx or .csv file a drop carries; empty when it carries anything else.
QString sheetFileOf(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().constFirst().isLocalFile())
        return QString();
    const QString path = mime->urls().constFirst().toLocalFile();
    return variableworkbookfile::isSheetFile(path) ? path : QString();
}

// The column the value read from the PLC is shown after: the variable's name.
constexpr int ValueShownAfter = 5;

// The widest the value column grows to fit its rows: a long failure is elided rather than pushing the
// columns after it out of sight.
int valueColumnMaxWidth(const QTreeWidget *list)
{
    return list->fontMetrics().horizontalAdvance(QStringLiteral("-2147483648.000 mm")) + 16;
}

Qt::Alignment columnAlignment(int column)
{
    return ((column == 0 || column == 2) ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
}

// Widens the columns first..last so that the texts of rows first..last show whole; never narrows one.
void fitColumns(QTreeWidget *list, int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    const QFontMetrics metrics = list->fontMetrics();
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 8;
    for (int column = std::max(firstColumn, 0); column <= lastColumn && column < list->columnCount(); ++column) {
        int needed = 0;
        for (int row = std::max(firstRow, 0); row <= lastRow && row < list->topLevelItemCount(); ++row)
            needed = std::max(needed, metrics.horizontalAdvance(list->topLevelItem(row)->text(column)) + margin);
        if (column == PlcReadControls::ValueColumn)
            needed = std::min(needed, std::max(valueColumnMaxWidth(list), list->header()->sectionSizeHint(column)));
        if (needed > list->columnWidth(column))
            list->setColumnWidth(column, needed);
    }
}

} // namespace

VariablePage::VariablePage(ProjectDocument &document, QWidget *parent)
    : QWidget(parent), m_document(document), m_table(document.table())
{
    setObjectName(QStringLiteral("TabSheet1"));
    setAcceptDrops(true);
    buildList();
    auto *newButton = button(this, "ButtonNew", tr("新建变量"));
    auto *editButton = button(this, "ButtonModify", tr("编辑变量"));
    auto *deleteButton = button(this, "ButtonDel", tr("删除变量"));
    auto *seriesButton = button(this, "ButtonSeries", tr("批量新建"));
    // The list takes all the room; the buttons lie in a row under it, spread as on the form.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(2);
    for (QPushButton *b : {newButton, editButton, deleteButton, seriesButton}) {
        buttons->addWidget(b);
        buttons->addStretch(2);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    fitColumnsToRows();
    addShortcuts();
    m_newDialog = new NewVariableDialog(this);
    m_editDialog = new EditVariableDialog(this);
    m_seriesDialog = new SeriesDialog(this);
    m_plcRead = new PlcReadControls(this, m_list, m_document);
    layout->addLayout(m_plcRead->layout());
    m_registerBrowser = new RegisterBrowserEntry(this, m_list, m_table, m_plcRead, [this](const VariableDraft &place) {
        m_newDialog->showPlace(place);
        onNewClicked();
    });
    m_monitor = new PlcMonitor(this, m_list, m_table, m_plcRead);
    connect(&m_document, &ProjectDocument::tableChanged, this, &VariablePage::onDocumentTableChanged);

    connect(newButton, &QPushButton::clicked, this, &VariablePage::onNewClicked);
    connect(editButton, &QPushButton::clicked, this, &VariablePage::onEditClicked);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &VariablePage::onEditClicked);
    connect(deleteButton, &QPushButton::clicked, this, &VariablePage::onDeleteClicked);
    connect(seriesButton, &QPushButton::clicked, this, &VariablePage::onSeriesClicked);
}

void VariablePage::addShortcuts()
{
    const struct {
        const char *name;
        QKeySequence::StandardKey key;
        void (VariablePage::*command)();
    } shortcuts[] = {
        {"ActionCopyRows", QKeySequence::Copy, &VariablePage::copyRows},
        {"ActionPasteRows", QKeySequence::Paste, &VariablePage::pasteRows},
        {"ActionDeleteRows", QKeySequence::Delete, &VariablePage::onDeleteClicked},
    };
    for (const auto &s : shortcuts) {
        auto *action = named(new QAction(m_list), s.name);
        action->setShortcut(s.key);
        action->setShortcutContext(Qt::WidgetShortcut); // the keys act on the list when it has the focus
        m_list->addAction(action);
        connect(action, &QAction::triggered, this, s.command);
    }
}

void VariablePage::buildList()
{
    m_list = named(new QTreeWidget(this), "ListView1");
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection); // Shift and Ctrl pick several rows
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSortingEnabled(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setItemDelegate(new GridLineDelegate(m_list)); // grid lines that keep the selection visible
    // The entry's columns, then the value a read of the PLC found.
    const QStringList captions = shownVariableColumnCaptions() << tr("当前值");
    m_list->setColumnCount(int(captions.size()));
    m_list->setHeaderLabels(captions);
    static constexpr int widths[] = {50, 90, 70, 60, 100, 120, 60, 60, 85, 60, 60, 110};
    for (int i = 0; i < int(captions.size()); ++i) {
        // The value's column starts as wide as it may grow, so the window opens wide enough for it.
        m_list->setColumnWidth(i, i == PlcReadControls::ValueColumn ? valueColumnMaxWidth(m_list) : widths[i]);
        m_list->headerItem()->setTextAlignment(i, columnAlignment(i));
    }
    // The value read from the PLC stands right after the name, so it is in sight without scrolling; a text
    // longer than its column ends in "…" and shows whole in its tooltip.
    m_list->header()->moveSection(PlcReadControls::ValueColumn, ValueShownAfter + 1);
    m_list->setTextElideMode(Qt::ElideRight);
    // Every column at least as wide as its caption; the last one takes what is left.
    m_list->header()->setStretchLastSection(true);
    m_list->header()->setSectionsMovable(false);
    fitColumnsToCaptions();
    controlnames::nameControl(m_list, tr("变量列表"));
}

QSize VariablePage::sizeHint() const
{
    int columns = 0;
    for (int column = 0; column < m_list->columnCount(); ++column)
        columns += m_list->columnWidth(column);
    const QMargins margins = layout()->contentsMargins();
    const int width = columns + 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width() +
                      margins.left() + margins.right();
    return QWidget::sizeHint().expandedTo(QSize(width, 0));
}

void VariablePage::fitColumnsToCaptions()
{
    QHeaderView *header = m_list->header();
    for (int column = 0; column < m_list->columnCount(); ++column)
        m_list->setColumnWidth(column, std::max(m_list->columnWidth(column), header->sectionSizeHint(column)));
}

void VariablePage::fitColumnsToRows()
{
    // The design's widths were made for another font: a register address such as 4X(D)65535 or a long
    // period would be cut short at them, so a column grows when a row needs more room.
    QAbstractItemModel *model = m_list->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid())
            fitColumns(m_list, first, last, 0, m_list->columnCount() - 1);
    });
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        if (!from.parent().isValid())
            fitColumns(m_list, from.row(), to.row(), from.column(), to.column());
    });
}

void VariablePage::fillRow(QTreeWidgetItem *row, const TVariableRecord &entry)
{
    const QStringList texts = shownVariableRowTexts(entry);
    for (int i = 0; i < int(texts.size()); ++i) {
        row->setText(i, texts.at(i));
        row->setTextAlignment(i, columnAlignment(i));
    }
}

void VariablePage::showTable()
{
    m_list->clear();
    for (int i = 0; i < m_table.Count; ++i)
        fillRow(new QTreeWidgetItem(m_list), m_table.Entries[size_t(i)]);
    markProblemRows();
}

void VariablePage::markProblemRows()
{
    QHash<int, QStringList> texts; // by list row
    QHash<int, bool> errors;
    for (const TableProblem &p : checkTable(m_table)) {
        for (const int row : {p.row, p.otherRow}) {
            if (row <= 0)
                continue;
            texts[row - 1] << p.text;
            errors[row - 1] = errors.value(row - 1) || p.level == TableProblem::Level::Error;
        }
    }
    const QIcon errorIcon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon warningIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    int widest = 0;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = m_list->topLevelItem(row);
        const QString tip = texts.value(row).join(QLatin1Char('\n'));
        item->setIcon(0, tip.isEmpty() ? QIcon() : errors.value(row) ? errorIcon : warningIcon);
        // A value read has a tooltip of its own (the whole value, the raw words).
        for (int column = 0; column < m_list->columnCount(); ++column)
            if (column != PlcReadControls::ValueColumn || item->text(column).isEmpty())
                item->setToolTip(column, tip);
        if (!tip.isEmpty())
            widest = std::max(widest, m_list->fontMetrics().horizontalAdvance(item->text(0)));
    }
    // A marked row's station still shows whole beside its icon.
    const int needed = widest + m_list->iconSize().width() + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 12;
    if (!texts.isEmpty() && needed > m_list->columnWidth(0))
        m_list->setColumnWidth(0, needed);
}

void VariablePage::reportProblemsFrom(int firstRow, const QString &intro)
{
    const QList<TableProblem> problems = problemsFromRow(checkTable(m_table), firstRow);
    if (!problems.isEmpty())
        ModalUi::showProblems(this, intro, problemTexts(problems));
}

int VariablePage::editedRow() const
{
    // The current row when it is selected, else the first selected one.
    QTreeWidgetItem *current = m_list->currentItem();
    if (current && current->isSelected())
        return m_list->indexOfTopLevelItem(current);
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst();
}

QList<int> VariablePage::selectedRows() const
{
    QList<int> rows;
    for (QTreeWidgetItem *item : m_list->selectedItems()) {
        const int row = m_list->indexOfTopLevelItem(item);
        if (row >= 0 && row < m_table.Count)
            rows << row;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void VariablePage::clearSelection()
{
    // No row selected and no current row, so the next command acts on nothing until the user picks.
    m_list->clearSelection();
    m_list->selectionModel()->clearCurrentIndex();
}

bool VariablePage::changeTable(const std::function<bool(VariableTable &)> &change)
{
    // The list follows this page's own changes row by row (each caller then marks the problem rows); a
    // change made elsewhere redraws it whole.
    const QScopedValueRollback changing(m_changing, true);
    return m_document.changeTable(change);
}

void VariablePage::onDocumentTableChanged()
{
    if (!m_changing)
        showTable();
}

void VariablePage::onNewClicked()
{
    if (m_table.Count >= VariableTable::MaxVariables) {
        ModalUi::showMessage(this, tr("数据变量个数已达到最大！"));
        return;
    }
    m_newDialog->startAtStation(newVariableStation(m_table, editedRow()));
    const std::optional<TVariableRecord> record = m_newDialog->ask(m_table);
    if (!record || !changeTable([&](VariableTable &t) { return appendVariable(t, *record); }))
        return;
    auto *row = new QTreeWidgetItem;
    fillRow(row, *record);
    m_list->addTopLevelItem(row);
    markProblemRows();
}

void VariablePage::onEditClicked()
{
    const int index = editedRow();
    if (index < 0 || index >= m_table.Count)
        return;
    const std::optional<TVariableRecord> record = m_editDialog->ask(m_table, index);
    if (!record || !changeTable([&](VariableTable &t) { return replaceVariable(t, index, *record); }))
        return;
    delete m_list->takeTopLevelItem(index);
    auto *row = new QTreeWidgetItem;
    fillRow(row, *record);
    m_list->insertTopLevelItem(index, row);
    clearSelection();
    markProblemRows();
}

void VariablePage::onDeleteClicked()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    const QString question =
        rows.size() == 1 ? tr("确定删除选中的 1 个变量“%1”吗？").arg(m_list->topLevelItem(rows.constFirst())->text(5))
                         : tr("确定删除选中的 %1 个变量吗？").arg(rows.size());
    if (ModalUi::ask(this, tr("删除变量"), question) != ModalUi::Button::Yes)
        return;
    // From the last up, so the rows still to go keep their numbers.
    changeTable([&](VariableTable &t) {
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            removeVariable(t, *it);
        return true;
    });
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        delete m_list->takeTopLevelItem(*it);
    clearSelection();
    markProblemRows();
}

void VariablePage::onSeriesClicked()
{
    if (m_table.Count >= VariableTable::MaxVariables) {
        ModalUi::showMessage(this, tr("数据变量个数已达到最大！"));
        return;
    }
    appendEntries(m_seriesDialog->ask(m_table));
}

void VariablePage::appendEntries(const QList<TVariableRecord> &entries)
{
    if (entries.isEmpty())
        return;
    const int before = m_table.Count;
    changeTable([&](VariableTable &t) {
        for (const TVariableRecord &entry : entries)
            if (!appendVariable(t, entry))
                break; // checked before: the table has room for all
        return t.Count > before;
    });
    for (int i = before; i < m_table.Count; ++i)
        fillRow(new QTreeWidgetItem(m_list), m_table.Entries[size_t(i)]);
    markProblemRows();
}

bool VariablePage::acceptable(const variableworkbook::Import &import, const QString &intro)
{
    if (import.ok())
        return true;
    ModalUi::showProblems(this, intro, import.problems);
    return false;
}

void VariablePage::copyRows()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // With the header row, so the cells paste into a spreadsheet under their captions and back here as they were.
    QList<QStringList> sheet{variableworkbook::header() << m_list->headerItem()->text(PlcReadControls::ValueColumn)};
    for (int row : rows) // the value read last goes along; pasting back ignores its column
        sheet << (variableworkbook::row(m_table.Entries[size_t(row)])
                  << m_list->topLevelItem(row)->text(PlcReadControls::ValueColumn));
    // A cell that starts like a formula carries an apostrophe, as in an exported file: a spreadsheet shows it
    // as text instead of running it, and pasting it back here takes the apostrophe away again.
    QGuiApplication::clipboard()->setText(
        csv::format(csv::markedAsText(sheet), QLatin1Char('\t'), QStringLiteral("\r\n")));
}

void VariablePage::pasteRows()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.trimmed().isEmpty())
        return;
    SheetRead sheet = csv::parse(text, QLatin1Char('\t'));
    csv::removeTextMarks(sheet);
    if (!sheet.ok()) {
        ModalUi::showMessage(this, sheet.message);
        return;
    }
    const variableworkbook::Import import = variableworkbook::readPasted(sheet.rows, m_table);
    if (!acceptable(import, tr("粘贴的内容有以下问题，一个变量也没有粘贴：")))
        return;
    const int firstNewRow = m_table.Count + 1;
    appendEntries(import.entries);
    reportProblemsFrom(firstNewRow, tr("变量已粘贴，但粘贴的变量有以下问题："));
}

void VariablePage::importFile(const QString &path)
{
    const SheetRead sheet = variableworkbookfile::read(path);
    if (!sheet.ok()) {
        ModalUi::showMessage(this, sheet.message);
        return;
    }
    // The sheet is checked on its own before the user is asked anything: a sheet that cannot be imported
    // says so at once.
    const QString fileName = QFileInfo(path).fileName();
    const QString intro = tr("“%1”有以下问题，一个变量也没有导入：").arg(fileName);
    const variableworkbook::Import alone = variableworkbook::read(sheet.rows, m_table, variableworkbook::Mode::Replace);
    if (!acceptable(alone, intro))
        return;
    if (alone.entries.isEmpty()) {
        // A sheet of captions only would empty the table without a word: nothing is imported.
        ModalUi::showMessage(this, tr("“%1”中没有变量，变量表没有改动。").arg(fileName));
        return;
    }
    variableworkbook::Mode mode = variableworkbook::Mode::Replace;
    if (m_table.Count > 0) {
        const int choice = ModalUi::choose(
            this, tr("变量表中已有 %1 个变量。要用导入的变量替换它们，还是接在它们后面？").arg(m_table.Count),
            {tr("替换"), tr("追加")});
        if (choice < 0)
            return;
        mode = choice == 0 ? variableworkbook::Mode::Replace : variableworkbook::Mode::Append;
    }
    // Appending checks the names and the count against the table's entries as well.
    const variableworkbook::Import import =
        mode == variableworkbook::Mode::Replace ? alone : variableworkbook::read(sheet.rows, m_table, mode);
    if (!acceptable(import, intro))
        return;
    const int firstNewRow = mode == variableworkbook::Mode::Replace ? 1 : m_table.Count + 1;
    if (mode == variableworkbook::Mode::Replace) {
        changeTable([&](VariableTable &t) {
            variableworkbook::apply(import, t, mode);
            return true;
        });
        showTable();
        clearSelection();
    } else {
        appendEntries(import.entries);
    }
    reportProblemsFrom(firstNewRow, tr("“%1”的变量已导入，但导入的变量有以下问题：").arg(fileName));
}

void VariablePage::dragEnterEvent(QDragEnterEvent *event)
{
    if (sheetFileOf(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void VariablePage::dropEvent(QDropEvent *event)
{
    const QString path = sheetFileOf(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The import asks questions: they come after the drop has ended, so the program the file came from is
    // not held up while they are shown.
    QTimer::singleShot(0, this, [this, path] { importFile(path); });
}
