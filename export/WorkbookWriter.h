#pragma once
// Writes a sheet of texts as an .xlsx workbook with libxlsxwriter. The workbook goes to a temporary file
// in the target's folder and replaces the target only once it is complete, so a failed export never leaves
// a half-written file and never destroys the file that was there.
#include <QList>
#include <QString>
#include <QStringList>

struct WorkbookResult {
    bool ok = false;
    QString message; // empty on success; otherwise names the file and the reason
    explicit operator bool() const { return ok; }
};

namespace workbookwriter {

// The one worksheet's name.
inline constexpr const char *SheetName = "Sheet1";

// How a sheet is laid out beyond its texts. The default is plain: string cells, default widths.
struct SheetLayout {
    // Columns (0-based) whose whole-number texts below row 1 are written as number cells.
    QList<int> numberColumns;
    // Each column as wide as its caption in row 1 (a CJK character counting twice), at least 8 characters.
    bool fitCaptions = false;
};

// Writes rows into the worksheet "Sheet1" of a new workbook at path: rows[0] is row 1, and text j of a row
// is column j + 1. Every cell is a string cell (a text such as "123" stays text) unless layout makes its
// column a number column; an empty text leaves its cell blank, which is how a spreadsheet holds an empty
// text. An existing file at path is replaced. A symbolic link at path is written through (the link stays);
// a read-only workbook is refused and kept. A failure's message starts with failureTitle (by default the
// cloud export's).
WorkbookResult write(const QString &path, const QList<QStringList> &rows, const QString &failureTitle = {},
                     const SheetLayout &layout = {});

// The reason given when the workbook could not be written out: the disk being full (from the system's
// error number savedErrno), or else libxlsxwriter's own wording of lxwError.
QString closeFailureReason(int lxwError, int savedErrno);

} // namespace workbookwriter
