#pragma once
// The variable workbook as a file: .xlsx (libxlsxwriter, every cell text) or .csv (UTF-8 with a byte-order
// mark, RFC 4180, CRLF), chosen by the file name's extension. Shared by the window and the command-line tool.
#include "Model.h"
#include "SheetRows.h"
#include "WorkbookWriter.h"

#include <QString>

namespace variableworkbookfile {

// True for a name ending in .xlsx or .csv (any letter case).
bool isSheetFile(const QString &path);
bool isXlsx(const QString &path);
bool isCsv(const QString &path);
// The message for a file that is neither.
QString notASheetName(const QString &path);

// The rows of the first worksheet of an .xlsx file, or of a .csv file.
SheetRead read(const QString &path);

// Writes the variable workbook of entries 0 to Count - 1 of table to path, replacing the file there only
// once the new one is complete.
WorkbookResult write(const QString &path, const VariableTable &table);

} // namespace variableworkbookfile
