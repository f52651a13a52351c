#include "VariablePage.h"

#include "ControlNames.h"
#include "Csv.h"
#include "EditVariableDialog.h"
#include "ModalUi.h"
#include "NewVariableDialog.h"
#include "PlcMonitor.h"
#include "PlcReadControls.h"
#include "RegisterBrowserEntry.h"
#include "RowTexts.h"
#include "SeriesDialog.h"
#include "TableCheck.h"
#include "VariableListView.h"
#include "VariableRules.h"
#include "VariableTableModel.h"
#include "VariableWorkbook.h"
#include "VariableWorkbookFile.h"

#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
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

} // namespace

VariablePage::VariablePage(ProjectDocument &document, QWidget *parent)
    : QWidget(parent), m_document(document), m_table(document.table())
{
    setObjectName(QStringLiteral("TabSheet1"));
    setAcceptDrops(true);
    m_model = new VariableTableModel(document, this);
    m_list = new VariableListView(m_model, this);
    controlnames::nameControl(m_list, tr("变量列表"));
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

    connect(newButton, &QPushButton::clicked, this, &VariablePage::onNewClicked);
    connect(editButton, &QPushButton::clicked, this, &VariablePage::onEditClicked);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &VariablePage::onEditClicked);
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

QSize VariablePage::sizeHint() const
{
    const int columns = m_list->columnsWidth();
    const QMargins margins = layout()->contentsMargins();
    const int width = columns + 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width() +
                      margins.left() + margins.right();
    return QWidget::sizeHint().expandedTo(QSize(width, 0));
}

void VariablePage::reportProblemsFrom(int firstRow, const QString &intro)
{
    const QList<TableProblem> problems = problemsFromRow(checkTable(m_table), firstRow);
    if (!problems.isEmpty())
        ModalUi::showProblems(this, intro, problemTexts(problems));
}

QList<int> VariablePage::selectedRows() const
{
    return m_list->selectedRows();
}

bool VariablePage::changeTable(const std::function<bool(VariableTable &)> &change)
{
    return m_document.changeTable(change);
}

void VariablePage::onNewClicked()
{
    if (m_table.Count >= VariableTable::MaxVariables) {
        ModalUi::showMessage(this, tr("数据变量个数已达到最大！"));
        return;
    }
    m_newDialog->startAtStation(newVariableStation(m_table, m_list->editedRow()));
    const std::optional<TVariableRecord> record = m_newDialog->ask(m_table);
    if (record)
        changeTable([&](VariableTable &t) { return appendVariable(t, *record); });
}

void VariablePage::onEditClicked()
{
    const int index = m_list->editedRow();
    if (index < 0 || index >= m_table.Count)
        return;
    const std::optional<TVariableRecord> record = m_editDialog->ask(m_table, index);
    if (!record || !changeTable([&](VariableTable &t) { return replaceVariable(t, index, *record); }))
        return;
    m_list->clearRows();
}

void VariablePage::onDeleteClicked()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    const QString question =
        rows.size() == 1 ? tr("确定删除选中的 1 个变量“%1”吗？")
                               .arg(m_model->index(rows.constFirst(), VariableTableModel::NameColumn).data().toString())
                         : tr("确定删除选中的 %1 个变量吗？").arg(rows.size());
    if (ModalUi::ask(this, tr("删除变量"), question) != ModalUi::Button::Yes)
        return;
    // From the last up, so the rows still to go keep their numbers.
    changeTable([&](VariableTable &t) {
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            removeVariable(t, *it);
        return true;
    });
    m_list->clearRows();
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
    constexpr int Value = VariableTableModel::ValueColumn;
    QList<QStringList> sheet{variableworkbook::header() << m_model->headerData(Value, Qt::Horizontal).toString()};
    for (int row : rows) // the value read last goes along; pasting back ignores its column
        sheet << (variableworkbook::row(m_table.Entries[size_t(row)]) << m_model->index(row, Value).data().toString());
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
        m_list->clearRows();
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
