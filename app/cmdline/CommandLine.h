#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The options of one program or one velor-cli command: a QCommandLineParser behind a help
// text in the GNU form ("  -o, --output=FILE  …"), which the man pages are generated from,
// with -h/--help and -V/--version added to every option list. Accepts "--opt value",
// "--opt=value", short forms and "--" before positional arguments.
class CommandLine {
public:
    // program: "velor-cli"; command: "record", or empty for a program's own options;
    // usage: what follows them in the usage line ("[OPTION]... [FILE]");
    // description: the paragraph under the usage line, lines broken by the caller.
    CommandLine(QString program, QString command, QString usage, QString description);

    // Shown in the help in the order added; the first name is the one to ask for.
    void addOption(const QCommandLineOption& option);
    // An option that the help does not show (accepted for compatibility, or for tests).
    void addHiddenOption(QCommandLineOption option);
    // What the option's value must be, for the message when it is missing ("one character").
    void setValueRequirement(const QString& name, const QString& requirement);
    // How many positional arguments are accepted (-1: any number).
    void setMaxPositionals(int count) { m_maxPositionals = count; }
    // A titled paragraph after the options ("Exit status", "Examples"); text pre-broken.
    // manText, when given, stands in its place in the man page's help.
    void addSection(const QString& title, const QString& text, const QString& manText = {});

    // Parses the arguments that follow the program (and the command). Empty: go on and
    // run. Otherwise the exit status to end with: 0 after --help or --version (printed to
    // standard output), 2 after a bad argument (said on standard error).
    std::optional<int> parse(const QStringList& arguments);

    bool isSet(const QString& name) const { return m_parser.isSet(name); }
    QString value(const QString& name) const { return m_parser.value(name); }
    QStringList positionalArguments() const { return m_parser.positionalArguments(); }

    // The help; manPage: the form help2man makes the man page from (--help-man), where
    // sections other than Options, Files and Examples are marked "*Title*".
    QString helpText(bool manPage = false) const;
    // This command's help as one part of the program's man page: a subsection headed by
    // the usage line, then its description, options and sections.
    QString commandManText() const;
    // "velor-cli: <message> (see 'velor-cli record --help')" on standard error; returns 2.
    int usageError(const QString& message) const;

    // "velor-cli 1.00" and the licence, as GNU programs print it.
    static QString versionText(const QString& program);
    // The help of a list of options alone, as helpText() shows them.
    static QString formatOptions(const std::vector<QCommandLineOption>& options);

    // A whole number from min to max, or empty.
    static std::optional<qint64> wholeNumber(const QString& text, qint64 min, qint64 max);

private:
    QString m_program;
    QString m_command;
    QString m_usage;
    QString m_description;
    QCommandLineParser m_parser;
    std::vector<QCommandLineOption> m_shown;
    struct Section {
        QString title;
        QString text;
        QString manText;
    };
    std::vector<Section> m_sections;
    std::vector<std::pair<QString, QString>> m_requirements;
    int m_maxPositionals = 0;
};
