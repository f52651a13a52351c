#pragma once
// A thread with an event loop that runs worker objects for as long as this object lives. It starts at once;
// a worker handed to run() lives on it from then on and is deleted there when the thread ends. On destruction
// the thread's loop is asked to quit and waited for: a worker's slot that is running ends first, and calls
// still queued to the workers are dropped. Everything else talks to a worker through queued calls and signals.
#include <QObject>
#include <QString>
#include <QThread>

class WorkerThread {
public:
    explicit WorkerThread(const QString &name = {})
    {
        if (!name.isEmpty())
            m_thread.setObjectName(name);
        m_thread.start();
    }
    ~WorkerThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // Moves worker (without a parent) onto the thread; the thread deletes it when it ends.
    template <typename Worker> Worker *run(Worker *worker)
    {
        worker->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
        return worker;
    }

    QThread *thread() { return &m_thread; }

private:
    QThread m_thread;
};
