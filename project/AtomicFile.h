#pragma once
// The one way the program writes a file it creates or replaces (projects, CSV sheets, reports, logs): the
// bytes go to a temporary file with a short name beside the target, every write, the flush and the sync to
// disk are checked, and only then is the temporary file renamed over the target. On any failure the target
// keeps its previous content, the temporary file is removed and the message says what failed. A full disk
// therefore never leaves an empty or cut-short file behind a reported success.
//
// A target whose write bits are all clear is refused, also for a user the system would let write it
// anyway (root): the user marked it read-only. A symbolic link is written through: the link stays and the
// file it points to changes.
#include <QByteArray>
#include <QString>

namespace atomicfile {

enum class Failure {
    None,
    UnusableName, // the name holds characters the system's file names cannot
    ReadOnly,     // the target is marked read-only
    Create,       // the temporary file cannot be created (no folder, no permission)
    Write,        // writing, flushing or syncing the temporary file failed (a full disk)
    Replace,      // the written file could not be renamed over the target
};

struct Outcome {
    Failure failure = Failure::None;
    QString message; // a complete sentence naming the file; empty on success

    bool ok() const { return failure == Failure::None; }
};

// Creates or replaces the file at path with bytes.
Outcome write(const QString &path, const QByteArray &bytes);

// Checks, without changing anything, that write(path, ...) can create its temporary file and replace the
// target: the failure it would report before it writes, or success.
Outcome checkWritable(const QString &path);

// The last step of write(), for a writer that fills a temporary file beside the target by itself (the
// workbook writer: its library opens the file by name and closes it when done): syncs the complete file at
// tempPath to disk, gives it the permissions of the file at targetPath (the file a symbolic link leads to, not
// the link) or those of an ordinary new document, and renames it over targetPath. Failure::Write when the sync
// fails, Failure::Replace when the rename does, *reason then holds the system's words; Failure::None when the
// file is in place.
Failure putInPlace(const QString &tempPath, const QString &targetPath, QString *reason);

// Whether the file at path is marked read-only (exists and has no write bit for its owner, or the
// system refuses writing it).
bool isMarkedReadOnly(const QString &path);

} // namespace atomicfile
