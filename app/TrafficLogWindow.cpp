/*
 * Shows a TrafficLog as a three-column tree with one row per record, coloured by direction, plus
 * bold port header rows that span all columns. The constructor replays the log's records, then
 * installs a sink that appends new ones on the window's thread; the destructor removes the sink.
 * Each row keeps its plain line under LineRole, and text() joins those lines for saving through an
 * atomic write. Return in the command line emits commandEntered. The owner answers with
 * commandHandled(), which records the command in the history and clears the line. Up and Down,
 * caught by the event filter, walk that history.
 */
#include "TrafficLogWindow.h"

#include "AtomicFile.h"
#include "ControlNames.h"
#include "LastUsed.h"
#include "ModalUi.h"
#include "WrappingTextDelegate.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sent bytes in blue, received in dark green: the two directions apart at a glance.
const QColor SentColour(0x1f, 0x4e, 0xb4);
const QColor ReceivedColour(0x1e, 0x7a, 0x2e);

// ColumnCount, the last enumerator, equals the number of columns, 3.
enum Column { TimeColumn, DirectionColumn, TextColumn, ColumnCount };

// The line a row stands for in text() and the saved file.
constexpr int LineRole = Qt::UserRole;

} // namespace

TrafficLogWindow::TrafficLogWindow(TrafficLog &log, QWidget *parent) : QWidget(parent, Qt::Window), m_log(log)
{
    setObjectName(QStringLiteral("TrafficLogWindow"));
    setWindowTitle(tr("通讯日志"));
    resize(720, 420);

    // Time and direction keep their columns in sight; a long run of bytes wraps within its own.
    m_view = new QTreeWidget(this);
    m_view->setObjectName(QStringLiteral("TrafficLogView"));
    m_view->setColumnCount(ColumnCount);
    m_view->setHeaderLabels({tr("时间"), tr("方向"), tr("内容")});
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With no horizontal scrolling, the stretched text column must wrap instead of scrolling.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed-width font keeps the bytes in columns.
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_view->header()->setSectionResizeMode(TimeColumn, QHeaderView::ResizeToContents);
    m_view->header()->setSectionResizeMode(DirectionColumn, QHeaderView::ResizeToContents);
    m_view->header()->setStretchLastSection(true);
    WrappingTextDelegate::wrapTextOf(m_view, TextColumn);
    controlnames::nameControl(m_view, tr("通讯记录"));
    m_clearButton = new QPushButton(tr("清空"), this);
    m_clearButton->setObjectName(QStringLiteral("ButtonClearLog"));
    m_saveButton = new QPushButton(tr("保存…"), this);
    m_saveButton->setObjectName(QStringLiteral("ButtonSaveLog"));
    m_commandLine = new QLineEdit(this);
    m_commandLine->setObjectName(QStringLiteral("EditAtCommand"));
    m_commandLine->setPlaceholderText(tr("输入AT命令，回车发送（自动加回车换行）"));
    // The filter catches Up and Down for the history.
    m_commandLine->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_clearButton);
    buttons->addWidget(m_saveButton);
    auto *console = new QHBoxLayout;
    // Kept as a member so setConsoleShown() can hide the label along with the line.
    auto *commandLabel = m_commandLabel = new QLabel(tr("AT命令："), this);
    controlnames::labelControl(commandLabel, m_commandLine);
    console->addWidget(commandLabel);
    console->addWidget(m_commandLine, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_view, 1);
    layout->addLayout(console);

    // A tool window: Esc closes it, as it does a dialog.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    connect(m_clearButton, &QPushButton::clicked, this, &TrafficLogWindow::onClear);
    connect(m_saveButton, &QPushButton::clicked, this, &TrafficLogWindow::onSave);
    connect(m_commandLine, &QLineEdit::returnPressed, this, &TrafficLogWindow::onReturn);

    // Existing records are shown before the sink is installed, so older lines come first.
    for (const TrafficRecord &r : m_log.records())
        appendRecord(r);
    // Records made on another thread reach the view through the event loop.
    QPointer<TrafficLogWindow> self(this);
    m_log.setSink([self](const TrafficRecord &r) {
        if (!self)
            return;
        // On the window's own thread the record is appended directly. Otherwise the functor is
        // queued to the window's thread with r captured by value, and self is checked again there
        // because the window may be gone by the time it runs.
        if (self->thread() == QThread::currentThread())
            self->appendRecord(r);
        else
            QMetaObject::invokeMethod(self, [self, r] {
                if (self)
                    self->appendRecord(r);
            });
    });
}

TrafficLogWindow::~TrafficLogWindow()
{
    // Clears the sink so the log stops calling into a destroyed window.
    m_log.setSink({});
}

void TrafficLogWindow::setConsoleShown(bool shown)
{
    m_commandLabel->setVisible(shown);
    m_commandLine->setVisible(shown);
}

void TrafficLogWindow::appendRecord(const TrafficRecord &record)
{
    const TrafficLineParts parts = trafficLineParts(record);
    // The three cells come from trafficLineParts; the full line for text() is stored on column 0.
    auto *row = new QTreeWidgetItem({parts.time, parts.direction, parts.text});
    const QColor colour = record.direction == TrafficDirection::Sent ? SentColour : ReceivedColour;
    for (int column = 0; column < ColumnCount; ++column) {
        row->setForeground(column, colour);
        row->setTextAlignment(column, Qt::AlignLeft | Qt::AlignTop); // beside the first line of a long run
    }
    row->setData(0, LineRole, trafficLine(record));
    appendRow(row);
}

void TrafficLogWindow::addPortHeader(const QString &port, const QString &line, const QDateTime &openedAt)
{
    const QString text =
        tr("串口 %1，%2，打开于 %3")
            .arg(QDir::toNativeSeparators(port), line, openedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    auto *row = new QTreeWidgetItem({text});
    QFont bold = m_view->font();
    bold.setBold(true);
    row->setFont(0, bold);
    row->setData(0, LineRole, text);
    appendRow(row);
    // Spanning is set after the row is added, as it takes effect only on an item that is in a
    // tree.
    row->setFirstColumnSpanned(true);
}

void TrafficLogWindow::appendRow(QTreeWidgetItem *row)
{
    m_view->addTopLevelItem(row);
    // Drops the oldest rows once the count exceeds TrafficLog::DefaultCapacity; with capacity N,
    // adding row N + 1 removes the first. takeTopLevelItem hands over ownership, hence the delete.
    while (m_view->topLevelItemCount() > TrafficLog::DefaultCapacity)
        delete m_view->takeTopLevelItem(0);
    m_view->scrollToBottom();
}

QWidget *TrafficLogWindow::recordView() const
{
    return m_view;
}

QString TrafficLogWindow::text() const
{
    QStringList lines;
    // Header rows are included, since they also store their text under LineRole.
    for (int i = 0; i < m_view->topLevelItemCount(); ++i)
        lines << m_view->topLevelItem(i)->data(0, LineRole).toString();
    return lines.join(QLatin1Char('\n'));
}

QString TrafficLogWindow::proposedFileName(const QDateTime &at)
{
    // The name follows the pattern 通讯日志-yyyy-MM-dd-HHmmss.txt.
    return tr("通讯日志-%1.txt").arg(at.toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
}

bool TrafficLogWindow::saveTo(const QString &path, QString *error) const
{
    QByteArray bytes = text().toUtf8();
    // A trailing newline is added only when there is text, so an empty log saves zero bytes.
    if (!bytes.isEmpty())
        bytes += '\n';
    // The outcome's message is passed back as the error text.
    const atomicfile::Outcome written = atomicfile::write(path, bytes);
    *error = written.message;
    return written.ok();
}

void TrafficLogWindow::onClear()
{
    // Clears both the log itself and the rows shown.
    m_log.clear();
    m_view->clear();
}

void TrafficLogWindow::onSave()
{
    // Where a log was saved last, under a name of its own for today.
    const QString folder = LastUsed::existingFolder({LastUsed::folder(LastUsed::Dialog::TrafficLog)});
    const QString path =
        ModalUi::saveFileName(this, tr("保存通讯日志"), folder, tr("文本文件 (*.txt)"), QStringLiteral("txt"), true,
                              proposedFileName(QDateTime::currentDateTime()));
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    QString error;
    if (!saveTo(path, &error)) {
        ModalUi::showMessage(this, tr("通讯日志保存失败：%1\n%2").arg(QDir::toNativeSeparators(path), error));
        return;
    }
    // The remembered folder changes only after a successful save.
    LastUsed::setFolderOf(LastUsed::Dialog::TrafficLog, path);
}

void TrafficLogWindow::onReturn()
{
    const QString typed = m_commandLine->text();
    // A blank line is ignored. Typed text is emitted untrimmed and stays in the field until
    // commandHandled(true).
    if (typed.trimmed().isEmpty())
        return;
    emit commandEntered(typed);
}

void TrafficLogWindow::commandHandled(bool sent)
{
    if (!sent)
        return;
    const QString typed = m_commandLine->text();
    // A command equal to the last history entry is not stored again. The position is set just past
    // the end, which stands for an empty line.
    if (m_history.isEmpty() || m_history.last() != typed)
        m_history.append(typed);
    m_historyAt = int(m_history.size());
    m_commandLine->clear();
}

void TrafficLogWindow::walkHistory(int step)
{
    if (m_history.isEmpty())
        return;
    // The position is kept between 0 and the history size. For example, with history [A, B] and
    // position 2, Up shows B, Up shows A, Up stays at A, Down shows B, and Down shows an empty
    // line.
    m_historyAt = std::clamp(m_historyAt + step, 0, int(m_history.size()));
    m_commandLine->setText(m_historyAt < m_history.size() ? m_history.at(m_historyAt) : QString());
}

bool TrafficLogWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_commandLine && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            walkHistory(key == Qt::Key_Up ? -1 : 1);
            // The key is consumed so the line edit does not also handle it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
