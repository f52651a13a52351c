#pragma once
// Reads the first worksheet of an .xlsx workbook as rows of texts: the archive with ZipArchive, the parts with
// QXmlStreamReader. The worksheet is found as a spreadsheet program finds it (package relationships, then
// workbook.xml and its relationships). Cells give their text: shared strings (rich-text runs joined),
// inline strings, formula results, numbers as a spreadsheet shows them in general format (1.0 is "1"),
// booleans as TRUE and FALSE. Missing rows and cells are empty.
//
// Untrusted input: the bytes unpacked are counted as they come (the sizes the archive announces are not
// trusted) and reading stops past the limit; a document type definition is refused, so no entity is
// expanded; every way the file can be wrong has its own message naming the file.
#include "SheetRows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace xlsxreader {

// What all parts together may unpack to. A sheet of a few hundred rows unpacks to well under 1 MB.
inline constexpr qint64 DefaultUnpackLimit = 32 * 1024 * 1024;

// Reads the workbook in the bytes of an archive; fileName is used in messages only.
SheetRead readBytes(const QByteArray &archive, const QString &fileName, qint64 unpackLimit = DefaultUnpackLimit);

// Reads the workbook at path (a file larger than the limit is not read at all).
SheetRead readFile(const QString &path, qint64 unpackLimit = DefaultUnpackLimit);

// The worksheet and its shared strings are read by a fast reader of the plain form spreadsheet programs
// write (PlainXml.h) and, where it leaves a part, by QXmlStreamReader. These read one part with one of the
// two, for tests that hold them to the same result: nullopt where the reader fails (the fast one also where
// it leaves the part to the other).
namespace detail {
enum class Parser { Plain, Full };
std::optional<SheetRows> sheetPart(const QByteArray &xml, const QStringList &shared, Parser parser);
std::optional<QStringList> sharedStringsPart(const QByteArray &xml, Parser parser);
} // namespace detail

} // namespace xlsxreader
