#include "WorkbookWriter.h"
#include "Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <filesystem>
#include <system_error>

namespace workbookwriter {

namespace {

// The cloud export's title when the caller names none.
QString titleOr(const QString &failureTitle)
{
    return failureTitle.isEmpty() ? u("云文件导出失败") : failureTitle;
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

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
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

} // namespace

WorkbookResult write(const QString &path, const QList<QStringList> &rows, const QString &failureTitle)
{
    const QString title = titleOr(failureTitle);
    const auto failure = [&title](const QString &target, const QString &reason) {
        return WorkbookResult{
            false, u("%1：无法写入文件“%2”。\n原因：%3").arg(title, QDir::toNativeSeparators(target), reason)};
    };
    if (path.isEmpty())
        return {false, u("%1：没有指定文件名。").arg(title)};
    const QFileInfo target(path);
    const QString targetPath = target.absoluteFilePath();

    // Reserve a unique name beside the target: the final rename then stays within one file system.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        const QFileInfo folder(target.absolutePath());
        if (!folder.exists())
            return failure(targetPath, u("文件夹“%1”不存在。").arg(QDir::toNativeSeparators(folder.filePath())));
        if (!folder.isDir())
            return failure(targetPath, u("“%1”不是文件夹。").arg(QDir::toNativeSeparators(folder.filePath())));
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

    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &texts = rows.at(r);
        for (qsizetype c = 0; c < texts.size(); ++c) {
            if (texts.at(c).isEmpty())
                continue;
            const QByteArray utf8 = texts.at(c).toUtf8();
            const lxw_error error =
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), utf8.constData(), nullptr);
            if (error != LXW_NO_ERROR) {
                char cell[LXW_MAX_CELL_NAME_LENGTH] = {};
                lxw_rowcol_to_cell(cell, lxw_row_t(r), lxw_col_t(c));
                return failure(targetPath, u("%1（单元格 %2）").arg(lxwReason(error), QString::fromLatin1(cell)));
            }
        }
    }

    // workbook_close writes the file and frees the workbook whatever it returns.
    const lxw_error closed = workbook_close(guard.release());
    if (closed != LXW_NO_ERROR)
        return failure(targetPath, lxwReason(closed)); // the temporary file goes with `temp`

    // The temporary file was created private; the workbook gets the permissions of the file it replaces,
    // or those of an ordinary new document.
    if (QFileInfo::exists(targetPath) && !QFileInfo(targetPath).isDir())
        QFile::setPermissions(tempPath, QFile::permissions(targetPath));
    else
        QFile::setPermissions(tempPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                            QFile::ReadGroup | QFile::ReadOther);

    std::error_code ec;
    std::filesystem::rename(fsPath(tempPath), fsPath(targetPath), ec);
    if (ec)
        return failure(targetPath,
                       u("写好的临时文件不能改名为目标文件（%1）。").arg(QString::fromLocal8Bit(ec.message())));
    temp.setAutoRemove(false); // the name now belongs to the workbook
    return {true, QString()};
}

} // namespace workbookwriter
