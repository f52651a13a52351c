#include "WorkbookWriter.h"

#include "AtomicFile.h"
#include "FileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace workbookwriter {

namespace {

// The texts of this file are translated under the context "WorkbookWriter".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(WorkbookWriter)
};

// The cloud export's title when the caller names none.
QString titleOr(const QString &failureTitle)
{
    return failureTitle.isEmpty() ? Tr::tr("云文件导出失败") : failureTitle;
}

WorkbookResult failureWith(const QString &title, const QString &path, const QString &reason)
{
    return {false, Tr::tr("%1：无法写入文件“%2”。\n原因：%3").arg(title, QDir::toNativeSeparators(path), reason)};
}

QString lxwReason(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// libxlsxwriter takes UTF-8 names on Windows and the local file name encoding elsewhere.
QByteArray nativeName(const QString &path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

// Frees the workbook without writing it when the sheet could not be filled.
struct WorkbookGuard {
    lxw_workbook *workbook;
    ~WorkbookGuard()
    {
        if (workbook)
            lxw_workbook_free(workbook);
    }
    lxw_workbook *release()
    {
        lxw_workbook *w = workbook;
        workbook = nullptr;
        return w;
    }
};

// The number a text of a number column stands for, when it is a plain whole number (an optional minus and 1
// to 9 digits, nothing else).
std::optional<double> wholeNumber(const QString &text)
{
    const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype digits = text.size() - start;
    if (digits < 1 || digits > 9)
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    return text.toDouble();
}

// Widens every column to its caption in row 1.
void fitCaptions(lxw_worksheet *sheet, const QStringList &captions)
{
    for (qsizetype c = 0; c < captions.size(); ++c) {
        int width = 0;
        for (const QChar ch : captions.at(c))
            width += ch.unicode() >= 0x2E80 ? 2 : 1;
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(width, 8) + 2, nullptr);
    }
}

// Writes the non-empty texts into their cells; the first refused cell's reason, or empty.
QString writeRows(lxw_worksheet *sheet, const QList<QStringList> &rows, const SheetLayout &layout)
{
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &texts = rows.at(r);
        for (qsizetype c = 0; c < texts.size(); ++c) {
            if (texts.at(c).isEmpty())
                continue;
            const std::optional<double> number =
                r > 0 && layout.numberColumns.contains(int(c)) ? wholeNumber(texts.at(c)) : std::nullopt;
            const QByteArray utf8 = texts.at(c).toUtf8();
            const lxw_error error =
                number ? worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), *number, nullptr)
                       : worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), utf8.constData(), nullptr);
            if (error != LXW_NO_ERROR) {
                char cell[LXW_MAX_CELL_NAME_LENGTH] = {};
                lxw_rowcol_to_cell(cell, lxw_row_t(r), lxw_col_t(c));
                return Tr::tr("%1（单元格 %2）").arg(lxwReason(error), QString::fromLatin1(cell));
            }
        }
    }
    return {};
}

} // namespace

QString closeFailureReason(int lxwError, int savedErrno)
{
    if (savedErrno == ENOSPC || savedErrno == EDQUOT)
        return Tr::tr("磁盘已满（%1）。").arg(QString::fromLocal8Bit(std::strerror(savedErrno)));
    return lxwReason(lxw_error(lxwError));
}

WorkbookResult write(const QString &path, const QList<QStringList> &rows, const QString &failureTitle,
                     const SheetLayout &layout)
{
    const QString title = titleOr(failureTitle);
    const auto failure = [&title](const QString &target, const QString &reason) {
        return failureWith(title, target, reason);
    };
    if (path.isEmpty())
        return {false, Tr::tr("%1：没有指定文件名。").arg(title)};
    if (const QString reason = unusableFileNameReason(path); !reason.isEmpty())
        return {false, Tr::tr("%1：%2").arg(title, reason)};
    const QString targetPath = QFileInfo(path).absoluteFilePath(); // as the user named it, for messages
    // A symbolic link is written through, as the project save does: the link stays and its target changes.
    QFileInfo target(targetPath);
    for (int hops = 0; hops < 32 && target.isSymLink(); ++hops)
        target = QFileInfo(target.symLinkTarget());
    const QString writePath = target.absoluteFilePath();
    // A workbook marked read-only is kept, as the project save keeps a read-only project.
    if (atomicfile::isMarkedReadOnly(targetPath))
        return failure(targetPath, Tr::tr("文件是只读的。"));

    // Reserve a unique name beside the target: the final rename then stays within one file system. The name
    // is short, so a target name at the system's length limit still leaves room for it.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.cloudcfg-XXXXXX.tmp"));
    if (!temp.open()) {
        const QFileInfo folder(target.absolutePath());
        if (!folder.exists())
            return failure(targetPath, Tr::tr("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(folder.filePath())));
        if (!folder.isDir())
            return failure(targetPath, Tr::tr("“%1”不是文件夹。").arg(QDir::toNativeSeparators(folder.filePath())));
        return failure(targetPath, temp.errorString());
    }
    const QString tempPath = temp.fileName();
    temp.close(); // libxlsxwriter opens the file itself at workbook_close

    const QByteArray tempName = nativeName(tempPath);
    WorkbookGuard guard{workbook_new(tempName.constData())};
    if (!guard.workbook) // it only fails for lack of memory
        return failure(targetPath, lxwReason(LXW_ERROR_MEMORY_MALLOC_FAILED));
    lxw_worksheet *sheet = workbook_add_worksheet(guard.workbook, SheetName);
    if (!sheet)
        return failure(targetPath, lxwReason(LXW_ERROR_MEMORY_MALLOC_FAILED));

    if (layout.fitCaptions && !rows.isEmpty())
        fitCaptions(sheet, rows.first());
    if (const QString problem = writeRows(sheet, rows, layout); !problem.isEmpty())
        return failure(targetPath, problem);

    // workbook_close writes the file and frees the workbook whatever it returns.
    errno = 0;
    const lxw_error closed = workbook_close(guard.release());
    int closeErrno = errno;
    // The library may lose the system's error number on its way out; a folder without room tells the same.
    if (closed != LXW_NO_ERROR && closeErrno == 0) {
        const QStorageInfo storage(target.absolutePath());
        if (storage.isValid() && storage.bytesAvailable() < 4096)
            closeErrno = ENOSPC;
    }
    if (closed != LXW_NO_ERROR)
        return failure(targetPath, closeFailureReason(closed, closeErrno)); // the temporary file goes with `temp`

    // Synced to disk, given the permissions of the file it replaces and renamed over it, as every file the
    // program saves.
    QString reason;
    switch (atomicfile::putInPlace(tempPath, writePath, &reason)) {
    case atomicfile::Failure::None:
        break;
    case atomicfile::Failure::Replace:
        return failure(targetPath, Tr::tr("写好的临时文件不能改名为目标文件（%1）。").arg(reason));
    default:
        return failure(targetPath, reason);
    }
    temp.setAutoRemove(false); // the name now belongs to the workbook
    return {true, QString()};
}

} // namespace workbookwriter
