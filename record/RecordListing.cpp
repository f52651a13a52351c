/*
 * Opens a store for the location, writes the records queued for it, then reads the filtered list;
 * a queue that cannot be written does not stop the listing.
 */
#include "RecordListing.h"

#include "RecordQueue.h"

#include <QDir>

RecordListing listRecords(const QString &locationText, const RecordFilter &filter)
{
    RecordListing listing;
    RecordStore store(locationText);
    QString error;
    if (store.open(&error)) {
        QString queueError;
        if (recordqueue::flush(store, &queueError) < 0)
            error = queueError;
        if (std::optional<QList<DownloadRecord>> records = store.list(filter, &error)) {
            listing.records = *records;
            listing.read = true;
            // The location is given with native separators for display.
            listing.location = QDir::toNativeSeparators(store.location().shown());
            return listing;
        }
    }
    listing.error = error;
    return listing;
}
