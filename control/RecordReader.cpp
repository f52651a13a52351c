#include "RecordReader.h"

#include "RecordStore.h"

#include <QThread>

#include <memory>

RecordReader::RecordReader(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<RecordListing>();
}

template <typename Result>
void RecordReader::runOffThread(std::function<Result()> work, std::function<void(Result)> done)
{
    // The thread keeps its result until it has finished; the answer is taken on this object's thread, and
    // the connection goes with this object, so a reader destroyed meanwhile is never called.
    auto result = std::make_shared<Result>();
    QThread *thread = QThread::create([work = std::move(work), result] { *result = work(); });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, result, done = std::move(done)] {
        --m_reading;
        done(std::move(*result));
    });
    ++m_reading;
    thread->start();
}

void RecordReader::list(const RecordFilter &filter, const QString &locationText)
{
    // The settings are read here, on the caller's thread; only the database is talked to elsewhere.
    const QString location = locationText.trimmed().isEmpty() ? configuredRecordLocation() : locationText;
    runOffThread<RecordListing>([location, filter] { return listRecords(location, filter); },
                                [this](RecordListing listing) { emit listed(listing); });
}

void RecordReader::loadForReport(const ReportContents &contents)
{
    const QString location = configuredRecordLocation();
    runOffThread<ReportContents>(
        [contents, location] {
            ReportContents filled = contents;
            loadReportRecords(filled, location);
            return filled;
        },
        [this](ReportContents filled) { emit reportRecordsLoaded(filled); });
}
