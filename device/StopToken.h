#pragma once
// A stop asked for one job. Whoever starts a job makes a token for it, hands the job a copy and keeps one:
// a stop asked through the kept copy holds even before the job has begun on its thread, and can never reach
// the next job. Copies share one flag; safe from any thread.
#include <QMetaType>

#include <atomic>
#include <memory>

class StopToken {
public:
    void requestStop() const { m_flag->store(true); }
    bool stopRequested() const { return m_flag->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_flag = std::make_shared<std::atomic<bool>>(false);
};

Q_DECLARE_METATYPE(StopToken)
