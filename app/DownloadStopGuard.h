#pragma once
// While a download runs the window keeps repainting but takes no input, except what stops the download:
// a click on the stop button, and the Esc key anywhere. Both set the stop flag; the download then ends
// after the command in flight. Everything else the user does meanwhile is dropped, not held back.
#include <QObject>

#include <atomic>

class QAbstractButton;

class DownloadStopGuard : public QObject {
public:
    // Watches every event of the application for its lifetime; stopButton sets stop when clicked.
    DownloadStopGuard(QAbstractButton *stopButton, std::atomic<bool> &stop);
    ~DownloadStopGuard() override;
    DownloadStopGuard(const DownloadStopGuard &) = delete;
    DownloadStopGuard &operator=(const DownloadStopGuard &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractButton *m_stopButton;
    std::atomic<bool> &m_stop;
};
