#include "StartupProject.h"

#include <QCommandLineParser>
#include <QFileInfo>

QString startupProjectPath(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("project file (*.cloudv2)"));
    // Options meant for Qt or a file manager are no reason to refuse the file.
    parser.parse(arguments);
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty() || files.constFirst().isEmpty())
        return QString();
    return QFileInfo(files.constFirst()).absoluteFilePath();
}
