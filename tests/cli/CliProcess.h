#pragma once

// Runs one of the programs as a user's shell would: arguments, an environment changed
// from the test's own, standard input; the exit status and both outputs come back.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>

struct ProgramRun {
    int exitCode = -1;
    bool finished = false;
    QByteArray out;
    QByteArray err;

    QStringList outLines() const { return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts); }
    QStringList errLines() const { return QString::fromUtf8(err).split(u'\n', Qt::SkipEmptyParts); }
};

// env: variables to set; a variable mapped to an empty string is removed.
inline ProgramRun runProgram(const QString& program, const QStringList& args,
                             const std::map<QString, QString>& env = {},
                             const QByteArray& input = {}, int timeoutMs = 60000) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : env) {
        if (value.isEmpty()) {
            e.remove(name);
        } else {
            e.insert(name, value);
        }
    }
    p.setProcessEnvironment(e);
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    ProgramRun run;
    run.finished = p.waitForFinished(timeoutMs);
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// No window system at all: what cron, ssh and a system service give a program.
inline std::map<QString, QString> withoutDisplay() {
    return {{QStringLiteral("DISPLAY"), {}},
            {QStringLiteral("WAYLAND_DISPLAY"), {}},
            {QStringLiteral("QT_QPA_PLATFORM"), {}},
            {QStringLiteral("XDG_RUNTIME_DIR"), {}}};
}
