#pragma once
// What one command of cloudcfg-cli accepts and what it was given. The options are Qt's QCommandLineOption
// (names, value name, the description the help lists) and a command reads them by those objects. parse()
// checks the arguments itself before QCommandLineParser reads them: an unknown option, a missing value, a
// value given to a flag, an option given twice, the count of positional arguments and a required option
// missing are told in the tool's own words, with exit status 2.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

namespace cli {

// parse() and the checks that follow it: the command goes on.
constexpr int GoOn = -1;

class CommandLine {
public:
    enum Need : unsigned {
        Optional = 0,
        Required = 1,   // must be given
        Repeatable = 2, // may be given more than once
    };

    // help: the usage line(s) and the description paragraphs, each line ending in a line end; the help
    // shown is that text, then the options list made from the options.
    CommandLine(const QString &command, const QString &help);
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;

    // The help lists the options in the order they are added, then -h, --help.
    void add(const QCommandLineOption &option, unsigned need = Optional);
    // count positional arguments, or at least count with orMore.
    void setPositional(int count, bool orMore = false);

    // Reads args (what follows the command's name). GoOn when the command should run; otherwise its exit
    // status: Done once the help is shown, Unusable after a usage problem (printed).
    int parse(const QStringList &args);

    bool isSet(const QCommandLineOption &option) const { return m_parser.isSet(option); }
    QString value(const QCommandLineOption &option, const QString &fallback = {}) const;
    // Every value of a repeatable option, in order.
    QStringList values(const QCommandLineOption &option) const { return m_parser.values(option); }
    const QStringList &positional() const { return m_positional; }
    // The name the option was given by ("answer-time" for --answer-time, another name of --answer-ms).
    QString givenName(const QCommandLineOption &option) const;

    const QString &command() const { return m_command; }
    QString helpText() const;
    // Prints problem as a usage problem of this command; returns Unusable.
    int usageError(const QString &problem) const;

private:
    struct Entry {
        QCommandLineOption option;
        unsigned need;
    };
    const Entry *entryNamed(const QString &name) const;
    QString firstProblem(const QStringList &args) const;
    QString positionalProblem() const;

    QString m_command;
    QString m_help;
    QList<Entry> m_entries;
    int m_positionalCount = 0;
    bool m_morePositional = false;
    QCommandLineParser m_parser;
    QStringList m_positional;
};

// The options the commands that talk to a device share: --log LOG and -v, the traffic log.
struct LogOptions {
    QCommandLineOption log;
    QCommandLineOption verbose;
    // logDescription: what --log writes, in the command's words.
    explicit LogOptions(const QString &logDescription);
    void addTo(CommandLine &line) const;
};

} // namespace cli
