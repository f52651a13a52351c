#pragma once
// The window "通讯日志": the port's traffic shown live in columns (time, direction, and the bytes, wrapped;
// sent and received in two colours, \r \n shown, other bytes that are not printable in hex), a header line
// each time a port is opened, the last 10,000 records, "清空" and "保存…", and under it the AT console: a
// command line whose Enter sends the typed command, Up/Down walking the history.
#include "TrafficLog.h"

#include <QStringList>
#include <QWidget>

class QDateTime;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TrafficLogWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the records of log as they are made (the window takes the log's sink).
    TrafficLogWindow(TrafficLog &log, QWidget *parent);
    ~TrafficLogWindow() override;

    // The header lines and the records shown, one a line, as "保存…" writes them.
    QString text() const;
    // A port was opened: a header line with its name, its line's settings and when.
    void addPortHeader(const QString &port, const QString &line, const QDateTime &openedAt);
    // The name "保存…" proposes: the log's name with the date and time of at.
    static QString proposedFileName(const QDateTime &at);
    // Writes text() to path as UTF-8, atomically; false with the reason in *error.
    bool saveTo(const QString &path, QString *error) const;
    // The view of the records: it only shows, so it may be scrolled while a download runs.
    QWidget *recordView() const;
    // Shows or hides the AT console (a log of a port that speaks no AT commands has none).
    void setConsoleShown(bool shown);
    // The typed commands sent so far, oldest first.
    const QStringList &history() const { return m_history; }

signals:
    // Enter in the command line; the text stays until the command has been handled.
    void commandEntered(const QString &typed);

public slots:
    // The command of the last commandEntered() has been handled: the line is emptied when it was sent.
    void commandHandled(bool sent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void appendRecord(const TrafficRecord &record);
    void appendRow(QTreeWidgetItem *row);
    void onClear();
    void onSave();
    void onReturn();
    void walkHistory(int step);

    TrafficLog &m_log;
    QTreeWidget *m_view = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QLineEdit *m_commandLine = nullptr;
    QLabel *m_commandLabel = nullptr;
    QStringList m_history;
    int m_historyAt = 0; // m_history.size() while a new command is typed
};
