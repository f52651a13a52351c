#include "TrafficLogWindow.h"

#include "AtomicFile.h"
#include "ModalUi.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Sent bytes in blue, received in dark green: the two directions apart at a glance.
const QColor SentColour(0x1f, 0x4e, 0xb4);
const QColor ReceivedColour(0x1e, 0x7a, 0x2e);

} // namespace

TrafficLogWindow::TrafficLogWindow(TrafficLog &log, QWidget *parent) : QWidget(parent, Qt::Window), m_log(log)
{
    setObjectName(QStringLiteral("TrafficLogWindow"));
    setWindowTitle(tr("通讯日志"));
    resize(720, 420);

    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("TrafficLogView"));
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setMaximumBlockCount(TrafficLog::DefaultCapacity);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_clearButton = new QPushButton(tr("清空"), this);
    m_clearButton->setObjectName(QStringLiteral("ButtonClearLog"));
    m_saveButton = new QPushButton(tr("保存…"), this);
    m_saveButton->setObjectName(QStringLiteral("ButtonSaveLog"));
    m_commandLine = new QLineEdit(this);
    m_commandLine->setObjectName(QStringLiteral("EditAtCommand"));
    m_commandLine->setPlaceholderText(tr("输入AT命令，回车发送（自动加回车换行）"));
    m_commandLine->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_clearButton);
    buttons->addWidget(m_saveButton);
    auto *console = new QHBoxLayout;
    console->addWidget(new QLabel(tr("AT命令："), this));
    console->addWidget(m_commandLine, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_view, 1);
    layout->addLayout(console);

    connect(m_clearButton, &QPushButton::clicked, this, &TrafficLogWindow::onClear);
    connect(m_saveButton, &QPushButton::clicked, this, &TrafficLogWindow::onSave);
    connect(m_commandLine, &QLineEdit::returnPressed, this, &TrafficLogWindow::onReturn);

    for (const TrafficRecord &r : m_log.records())
        appendRecord(r);
    // Records made on another thread reach the view through the event loop.
    QPointer<TrafficLogWindow> self(this);
    m_log.setSink([self](const TrafficRecord &r) {
        if (!self)
            return;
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
    m_log.setSink({});
}

void TrafficLogWindow::appendRecord(const TrafficRecord &record)
{
    QTextCharFormat format;
    format.setForeground(record.direction == TrafficDirection::Sent ? SentColour : ReceivedColour);
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    if (!m_view->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(trafficLine(record), format);
    m_view->ensureCursorVisible();
}

QWidget *TrafficLogWindow::recordView() const
{
    return m_view;
}

QString TrafficLogWindow::text() const
{
    return m_view->toPlainText();
}

bool TrafficLogWindow::saveTo(const QString &path, QString *error) const
{
    QByteArray bytes = text().toUtf8();
    if (!bytes.isEmpty())
        bytes += '\n';
    const atomicfile::Outcome written = atomicfile::write(path, bytes);
    *error = written.message;
    return written.ok();
}

void TrafficLogWindow::onClear()
{
    m_log.clear();
    m_view->clear();
}

void TrafficLogWindow::onSave()
{
    const QString path = ModalUi::saveFileName(this, tr("保存通讯日志"), QDir::homePath(), tr("文本文件 (*.txt)"),
                                               QStringLiteral("txt"), true);
    if (path.isEmpty())
        return;
    QString error;
    if (!saveTo(path, &error))
        ModalUi::showMessage(this, tr("通讯日志保存失败：%1\n%2").arg(QDir::toNativeSeparators(path), error));
}

void TrafficLogWindow::onReturn()
{
    const QString typed = m_commandLine->text();
    if (typed.trimmed().isEmpty())
        return;
    emit commandEntered(typed);
}

void TrafficLogWindow::commandHandled(bool sent)
{
    if (!sent)
        return;
    const QString typed = m_commandLine->text();
    if (m_history.isEmpty() || m_history.last() != typed)
        m_history.append(typed);
    m_historyAt = int(m_history.size());
    m_commandLine->clear();
}

void TrafficLogWindow::walkHistory(int step)
{
    if (m_history.isEmpty())
        return;
    m_historyAt = std::clamp(m_historyAt + step, 0, int(m_history.size()));
    m_commandLine->setText(m_historyAt < m_history.size() ? m_history.at(m_historyAt) : QString());
}

bool TrafficLogWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_commandLine && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            walkHistory(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
