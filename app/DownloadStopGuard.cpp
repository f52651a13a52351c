#include "DownloadStopGuard.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

DownloadStopGuard::DownloadStopGuard(QAbstractButton *stopButton, std::atomic<bool> &stop, QWidget *viewOnly)
    : m_stopButton(stopButton), m_stop(stop), m_viewOnly(viewOnly)
{
    connect(m_stopButton, &QAbstractButton::clicked, this, [this] { m_stop = true; });
    QCoreApplication::instance()->installEventFilter(this);
}

DownloadStopGuard::~DownloadStopGuard()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool DownloadStopGuard::isViewOnly(QObject *watched) const
{
    const auto *widget = static_cast<QWidget *>(watched);
    return m_viewOnly && (widget == m_viewOnly || m_viewOnly->isAncestorOf(widget));
}

bool DownloadStopGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // The platform window passes keys on to the focus widget; they are judged there.
        if (!watched->isWidgetType())
            return false;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            m_stop = true;
            return true;
        }
        return !isViewOnly(watched);
    case QEvent::ShortcutOverride:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            m_stop = true;
        event->accept(); // claimed, so no shortcut or menu command starts
        return true;
    case QEvent::Shortcut:
        return true;
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        if (!watched->isWidgetType())
            return false;
        // Only the stop button takes clicks; the view that only shows takes its scrolling and selecting.
        return watched != m_stopButton && !isViewOnly(watched);
    }
    default:
        return false;
    }
}
