#pragma once
// Reading and writing project files (layout in ProjectFileFormat.h). Widget-free, so the main window, the
// command-line tool and the tests share it.
//
// The reader checks the whole file before it changes anything: on any failure the settings and the table
// passed in are left exactly as they were. On success it fills the five 16-bit settings, the block of the
// stored protocol only (the other two blocks keep their content), Count and entries 0..Count-1. The size of
// a project file is fixed by its protocol and count; a file with more bytes than that is refused as well,
// and no more than one byte past that size is read (a huge or endless file costs nothing).
//
// The file-name writer goes through atomicfile::write: the file is written to a temporary name beside the
// target and renamed over it only when everything was written, so a failed save never destroys the previous
// file, and a project marked read-only is kept.
#include "Model.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace projectfile {

// Each way a file can be wrong or a save can fail.
enum class Error {
    None,
    OpenFailed,        // the file cannot be opened for reading
    ReadFailed,        // the system reported an error while reading
    TruncatedSettings, // fewer than 10 bytes
    TruncatedBlock,    // ends inside the protocol block
    TruncatedCount,    // ends before the variable count
    CountTooLarge,     // announces more records than the table holds (1000)
    TruncatedRecords,  // ends before the records its count announces
    TooLong,           // goes on after the records its count announces
    TableTooLarge,     // (writing) the table in memory holds more than 1000 entries
    CreateFailed,      // the file cannot be created
    WriteFailed,       // the system reported an error while writing
    CommitFailed,      // the written file could not replace the previous one
    UnusableName,      // the name holds characters the system's file names cannot (a name from another system)
};

struct Result {
    Error error = Error::None;
    QString message; // a complete sentence for the user, naming the file; empty on success

    bool ok() const { return error == Error::None; }
};

// The whole file image of a project.
QByteArray toBytes(const TProjectSettings &settings, const VariableTable &table);

// Reads a project from device (already open for reading). fileName is used in messages only.
Result read(QIODevice *device, const QString &fileName, TProjectSettings &settings, VariableTable &table);
// Opens path and reads it as above.
Result readFile(const QString &path, TProjectSettings &settings, VariableTable &table);

// Writes the project to device (already open for writing). fileName is used in messages only.
Result write(QIODevice *device, const QString &fileName, const TProjectSettings &settings, const VariableTable &table);
// Creates or replaces the file at path through a temporary file; the previous file survives any failure.
Result writeFile(const QString &path, const TProjectSettings &settings, const VariableTable &table);

// The protocol as the window's protocol box names it ("MQTT协议", ...).
QString protocolName(quint16 protocol);

} // namespace projectfile
