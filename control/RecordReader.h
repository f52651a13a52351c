#pragma once
// The provisioning record as the windows read it: the records window's and the station's lists, and a
// project's records for the commissioning report. Each read runs on a thread of its own, so a database that is slow or
// never answers leaves the window free; the answer comes as a signal on the reader's thread. A reader that
// is gone when a read ends drops its answer; the read itself finishes on its own.
#include "CommissioningReport.h"
#include "RecordListing.h"

#include <QObject>

#include <functional>

class RecordReader : public QObject {
    Q_OBJECT
public:
    explicit RecordReader(QObject *parent = nullptr);

    // Reads still running.
    int reading() const { return m_reading; }

public slots:
    // Lists the records that pass filter at locationText (empty: the configured location); says listed().
    void list(const RecordFilter &filter = {}, const QString &locationText = {});
    // Fills contents' records (those of contents.projectPath in the configured location); says
    // reportRecordsLoaded().
    void loadForReport(const ReportContents &contents);

signals:
    void listed(const RecordListing &listing);
    void reportRecordsLoaded(const ReportContents &contents);

private:
    // Runs work on a new thread and hands its result to done on this object's thread.
    template <typename Result> void runOffThread(std::function<Result()> work, std::function<void(Result)> done);

    int m_reading = 0;
};
