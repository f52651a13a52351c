#pragma once
// While a download runs the window keeps repainting but takes no input, except what stops the download:
// a click on the stop button, and the Esc key anywhere. Both set the stop flag; the download then ends
// after the command in flight. A view that only shows (the traffic log) can still be scrolled and selected
// in. Everything else the user does meanwhile is dropped, not held back.
#include <QObject>

#include <atomic>

class QAbstractButton;
class QWidget;

class DownloadStopGuard : public QObject {
public:
    // Watches every event of the application for its lifetime; stopButton sets stop when clicked.
    DownloadStopGuard(QAbstractButton *stopButton, std::atomic<bool> &stop, QWidget *viewOnly = nullptr);
    ~DownloadStopGuard() override;
    DownloadStopGuard(const DownloadStopGuard &) = delete;
    DownloadStopGuard &operator=(const DownloadStopGuard &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // watched (a widget) is the view that only shows, or lies in it.
    bool isViewOnly(QObject *watched) const;

    QAbstractButton *m_stopButton;
    std::atomic<bool> &m_stop;
    QWidget *m_viewOnly;
};
