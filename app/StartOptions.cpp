/*
 * Reads the command line in two stages. answerInformationOptions runs on the raw argv before any
 * window exists: when it finds an information option, it makes a temporary QCoreApplication to
 * read arguments and install the language, then prints. applyStartOptions runs later and accepts
 * at most one project file after an optional "--". Bad input prints a message and returns status
 * 2.
 */
#include "StartOptions.h"

#include "AboutText.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

void print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Writes the UTF-8 bytes as they are and flushes, so the text is out before the program exits.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString helpText()
{
    return QCoreApplication::translate("StartOptions",
                                       "用法：cloudcfg [--lang zh|en]\n"
                                       "\n"
                                       "4G 云网关和云 PLC 的配置工具。\n"
                                       "\n"
                                       "  --lang zh|en   界面语言（中文或英文）；不给出时用菜单“语言”中的选择，\n"
                                       "                 再不然按系统的语言\n"
                                       "  --version      显示版本后退出\n"
                                       "  -h, --help     显示本帮助后退出\n");
}

bool isInformationOption(const char *arg)
{
    return std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

} // namespace

std::optional<int> answerInformationOptions(int &argc, char **argv)
{
    bool asked = false;
    // The scan stops at "--", so in "cloudcfg -- --help" the "--help" is not treated as a request.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        asked = asked || isInformationOption(argv[i]);
    if (!asked)
        return std::nullopt;

    QCoreApplication core(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const LanguageOption language = takeLanguageOption(args);
    startInLanguage(language);
    // A bad language option ends with status 2 even when --help was given.
    if (!language.error().isEmpty()) {
        print(stderr, QStringLiteral("cloudcfg: %1\n").arg(language.error()));
        return 2;
    }
    // When both are given, only the version line is printed.
    if (args.contains(QLatin1String("--version")))
        print(stdout, versionLine(QStringLiteral("cloudcfg")) + QLatin1Char('\n'));
    else
        print(stdout, helpText());
    return 0;
}

std::optional<int> applyStartOptions(const QStringList &arguments, StartOptions &options)
{
    QStringList args = arguments.mid(1);
    options.language = takeLanguageOption(args);
    startInLanguage(options.language);
    QString problem = options.language.error();
    // Only a leading "--" is dropped, so with "-- -x" the "-x" is taken as the file name.
    if (args.size() > 0 && args.first() == QLatin1String("--"))
        args.removeFirst();
    // Two names such as "a.cloudv2 b.cloudv2" are refused, as is a single argument starting with
    // "-". A language error is reported first.
    if (problem.isEmpty() && args.size() > 1)
        problem = QCoreApplication::translate("StartOptions", "只能给出一个项目文件");
    else if (problem.isEmpty() && args.size() == 1 && args.first().startsWith(QLatin1Char('-')))
        problem = QCoreApplication::translate("StartOptions", "未知的选项 %1").arg(args.first());
    if (!problem.isEmpty()) {
        print(stderr, QStringLiteral("cloudcfg: %1\n").arg(problem));
        print(stderr,
              QCoreApplication::translate("StartOptions", "运行 \"cloudcfg --help\" 查看用法。") + QLatin1Char('\n'));
        return 2;
    }
    // Absolute, so the path stays right whatever the program later takes as its working folder.
    if (!args.isEmpty() && !args.first().isEmpty())
        options.projectFile = QFileInfo(args.first()).absoluteFilePath();
    return std::nullopt;
}
