/*
 * Wraps a QCommandLineParser for one program or one command, and writes its help text in fixed
 * columns. Callers register options with addOption (shown in the help) or addHiddenOption, then
 * call parse once. parse adds help, version and the hidden help-man option, then returns empty to
 * let the caller run, or an exit status after printing help, version or an error. helpText,
 * formatOptions and wrap lay out the plain and man-page help, and commandManText a compact
 * subsection for the program's man page. Every error goes through usageError, which returns 2.
 */
#include "CommandLine.h"

#include <cstdio>

namespace {

// Help lines stay within 79 columns; descriptions start in column 29.
constexpr qsizetype lineWidth = 79;
// Names are padded to 28 characters, so descriptions begin in column 29 and get 79 - 29 + 1 = 51
// characters, which ends each line in column 79.
constexpr qsizetype descriptionColumn = 29;

// Made afresh wherever needed. The option list helpText prints always ends with this and the
// version option.
QCommandLineOption helpOption() {
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              QStringLiteral("show this help and exit"));
}

QCommandLineOption versionOption() {
    return QCommandLineOption({QStringLiteral("V"), QStringLiteral("version")},
                              QStringLiteral("show the version and exit"));
}

// Breaks text at blanks into lines of at most width characters; "\n" in the text stays a
// line break.
QStringList wrap(const QString& text, qsizetype width) {
    // For example, wrap("show this help and exit", 10) gives "show this", "help and", "exit". A
    // word longer than width stays whole on a line of its own.
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QString line;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            // The non-empty test keeps an overlong first word from producing an empty line before
            // it.
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines << line;
                line.clear();
            }
            line += line.isEmpty() ? word : u' ' + word;
        }
        // Pushed even when empty, so "a\n\nb" keeps its blank line and an empty text yields one
        // empty line. That single empty line is why an option without a description still prints
        // its names.
        lines << line;
    }
    return lines;
}

// Only the first one-letter name and the first longer name are used. For names {"o","output"} with
// value "FILE" the result is "-o, --output=FILE". A lone long name {"format"} with value "form"
// gives "    --format=form", indented to line up under "-x, ".
QString optionNames(const QCommandLineOption& option) {
    QString shortName;
    QString longName;
    for (const QString& name : option.names()) {
        if (name.size() == 1 && shortName.isEmpty()) {
            shortName = u'-' + name;
        } else if (name.size() > 1 && longName.isEmpty()) {
            longName = QStringLiteral("--") + name;
        }
    }
    if (!option.valueName().isEmpty()) {
        if (!longName.isEmpty()) {
            longName += u'=' + option.valueName();
        } else {
            shortName += u' ' + option.valueName();
        }
    }
    if (shortName.isEmpty()) {
        return QStringLiteral("    ") + longName;
    }
    return longName.isEmpty() ? shortName : shortName + QStringLiteral(", ") + longName;
}

} // namespace

CommandLine::CommandLine(QString program, QString command, QString usage, QString description)
    : m_program(std::move(program)), m_command(std::move(command)), m_usage(std::move(usage)),
      m_description(std::move(description)) {
    // Compacted short options let "-ab" mean "-a -b". Options after positional arguments still
    // count as options, so "FILE --format json" parses, while "--" ends option parsing.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
}

// Only options added here appear in the help, in the order added.
void CommandLine::addOption(const QCommandLineOption& option) {
    m_parser.addOption(option);
    m_shown.push_back(option);
}

void CommandLine::addHiddenOption(QCommandLineOption option) {
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    m_parser.addOption(option);
}

void CommandLine::setValueRequirement(const QString& name, const QString& requirement) {
    // Used only by parse to reword Qt's missing-value error.
    m_requirements.emplace_back(name, requirement);
}

void CommandLine::addSection(const QString& title, const QString& text, const QString& manText) {
    // With no man text given, the plain text serves both forms.
    m_sections.push_back({title, text, manText.isEmpty() ? text : manText});
}

std::optional<int> CommandLine::parse(const QStringList& arguments) {
    // The built-in options are registered here at parse time, after the caller's own, so each
    // command need not add them.
    m_parser.addOption(helpOption());
    m_parser.addOption(versionOption());
    QCommandLineOption manHelp(QStringLiteral("help-man"));
    manHelp.setFlags(QCommandLineOption::HiddenFromHelp);
    m_parser.addOption(manHelp);
    // QCommandLineParser takes the first entry for the program's name.
    if (!m_parser.parse(QStringList{m_program} + arguments)) {
        QString error = m_parser.errorText();
        // A Qt error starting with "Missing" and quoting '--NAME' becomes "--NAME needs
        // REQUIREMENT". For example, a requirement "one character" for "separator" yields
        // "--separator needs one character".
        for (const auto& [name, requirement] : m_requirements) {
            if (error.contains(QStringLiteral("'--%1'").arg(name)) &&
                error.startsWith(u"Missing")) {
                error = QStringLiteral("--%1 needs %2").arg(name, requirement);
            }
        }
        return usageError(error);
    }
    if (m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("help-man"))) {
        std::fputs(qPrintable(helpText(m_parser.isSet(QStringLiteral("help-man")))), stdout);
        return 0;
    }
    if (m_parser.isSet(QStringLiteral("version"))) {
        std::fputs(qPrintable(versionText(m_program)), stdout);
        return 0;
    }
    // With -1 any count passes. With a maximum of 1, "a b" is rejected as "unexpected argument
    // 'b'", the first one past the limit.
    if (m_maxPositionals >= 0 && m_parser.positionalArguments().size() > m_maxPositionals) {
        return usageError(QStringLiteral("unexpected argument '%1'")
                              .arg(m_parser.positionalArguments().at(m_maxPositionals)));
    }
    return std::nullopt;
}

QString CommandLine::formatOptions(const std::vector<QCommandLineOption>& options) {
    QString text;
    for (const QCommandLineOption& option : options) {
        QString line = QStringLiteral("  ") + optionNames(option);
        const QStringList description =
            wrap(option.description(), lineWidth - descriptionColumn + 1);
        // The names line is 2 characters of indent plus the names. When it plus a two-space gap
        // reaches past column 28, it gets a line of its own and the description starts below it.
        if (line.size() + 2 > descriptionColumn - 1) {
            text += line + u'\n';
            line.clear();
        }
        for (const QString& part : description) {
            // Only the first description line carries the names; after line is cleared, the others
            // are pure padding.
            text += line.leftJustified(descriptionColumn - 1) + part + u'\n';
            line.clear();
        }
    }
    return text;
}

QString CommandLine::helpText(bool manPage) const {
    const QString head = m_command.isEmpty() ? m_program : m_program + u' ' + m_command;
    QString text = QStringLiteral("Usage: %1 %2\n").arg(head, m_usage);
    if (!m_description.isEmpty()) {
        text += m_description + u'\n';
    }
    // A copy, so help and version join the listing without entering m_shown.
    std::vector<QCommandLineOption> options = m_shown;
    options.push_back(helpOption());
    options.push_back(versionOption());
    text += QStringLiteral("\nOptions:\n") + formatOptions(options);
    for (const Section& section : m_sections) {
        // help2man knows these headings; any other becomes a section of its own as *Title*.
        const bool known = section.title == u"Files" || section.title == u"Examples" ||
                           section.title == u"Environment";
        const QString& body = manPage ? section.manText : section.text;
        text += u'\n' + (manPage && !known ? u'*' + section.title + QStringLiteral("*\n")
                                           : section.title + QStringLiteral(":\n"));
        text += body;
        if (!body.endsWith(u'\n')) {
            text += u'\n';
        }
    }
    return text;
}

QString CommandLine::commandManText() const {
    // Heads the subsection with the usage line, such as "velor-cli record [OPTION]... [FILE]:",
    // then indents each description line by two spaces.
    QString text = QStringLiteral("%1 %2 %3:\n").arg(m_program, m_command, m_usage);
    for (const QString& line : m_description.split(u'\n')) {
        text += QStringLiteral("  ") + line + u'\n';
    }
    text += u'\n' + formatOptions(m_shown);
    for (const Section& section : m_sections) {
        text += u'\n';
        const QStringList lines =
            wrap(section.title + QStringLiteral(": ") + QString(section.text).replace(u'\n', u' '),
                 lineWidth - 2);
        for (const QString& line : lines) {
            if (!line.isEmpty()) {
                text += QStringLiteral("  ") + line + u'\n';
            }
        }
    }
    return text;
}

int CommandLine::usageError(const QString& message) const {
    const QString help = m_command.isEmpty()
                             ? m_program + QStringLiteral(" --help")
                             : m_program + u' ' + m_command + QStringLiteral(" --help");
    QString text = message;
    // Qt's "Unknown option 'x'." becomes "unknown option 'x'", printed as "velor-cli: unknown
    // option 'x' (see 'velor-cli record --help')".
    if (!text.isEmpty() && text.at(0).isUpper() && !text.startsWith(u"--")) {
        text[0] = text.at(0).toLower(); // Qt's "Unknown option 'x'." inside a sentence
    }
    if (text.endsWith(u'.') && !text.endsWith(QStringLiteral("..."))) {
        text.chop(1); // Qt's messages end in a full stop; here a parenthesis follows
    }
    std::fprintf(stderr, "%s: %s (see '%s')\n", qPrintable(m_program), qPrintable(text),
                 qPrintable(help));
    return 2;
}

QString CommandLine::versionText(const QString& program) {
    // VELOR_VERSION_TEXT is pasted into the literal at compile time, so it must expand to a string
    // literal.
    return program + QStringLiteral(" " VELOR_VERSION_TEXT "\n"
                                    "Copyright (C) 2026 the VELOR developers.\n"
                                    "License GPLv3+: GNU GPL version 3 or later "
                                    "<https://gnu.org/licenses/gpl.html>.\n"
                                    "This is free software: you are free to change and "
                                    "redistribute it.\n"
                                    "There is NO WARRANTY, to the extent permitted by law.\n");
}

// Both bounds are inclusive. wholeNumber("10", 1, 10) gives 10, while "0" or "abc" give empty.
std::optional<qint64> CommandLine::wholeNumber(const QString& text, qint64 min, qint64 max) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < min || v > max) {
        return std::nullopt;
    }
    return v;
}
