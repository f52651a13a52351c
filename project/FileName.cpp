#include "FileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

QString unusableFileNameReason(const QString &path)
{
    // Decoding the name's bytes failed somewhere: encoding the text again would give other bytes.
    if (!path.contains(QChar::ReplacementCharacter) && QFile::decodeName(QFile::encodeName(path)) == path)
        return {};
    return QCoreApplication::translate("FileName", "文件名“%1”含有本系统无法识别的字符（可能来自使用其他编码的系统），"
                                                   "请先给文件改名再试。")
        .arg(QDir::toNativeSeparators(path));
}
