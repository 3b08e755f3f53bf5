// Meters by name: velor-cli list shows the simulated bridges and a pseudo-terminal named on
// its command line, and record --device picks one bridge of two, or says that none matches.
#include "CliProcess.h"
#include "PseudoTerminal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Path of velor-cli, as fixed at build time by VELOR_CLI.
const QString cli = QStringLiteral(VELOR_CLI);

} // namespace

TEST(CliList, TextNamesTheBridgesAndThePortsWithTheirAccess) {
    PseudoTerminal terminal;
    // --sim-bridges=2 asks for two simulated bridges, listed as SIM0001 and SIM0002. The
    // terminal's path is given as a port to show.
    const ProgramRun r = runProgram(cli, {"list", "--sim", "--sim-bridges=2", terminal.name()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QStringList lines = r.outLines();
    // Other ports on the machine may add rows, so only a lower bound is checked: the header, two
    // bridges and the terminal.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("KIND\tNAME\tPATH\tACCESS\tPRODUCT"));
    const QStringList first = lines[1].split(u'\t');
    const QStringList second = lines[2].split(u'\t');
    ASSERT_EQ(first.size(), 5);
    ASSERT_EQ(second.size(), 5);
    EXPECT_EQ(first.mid(0, 2), (QStringList{"bridge", "SIM0001"}));
    EXPECT_EQ(second.mid(0, 2), (QStringList{"bridge", "SIM0002"}));
    EXPECT_EQ(first[3], QStringLiteral("yes"));
    EXPECT_FALSE(first[4].isEmpty()); // the product string
    // The two bridges must be told apart by their paths, not only by their serials.
    EXPECT_NE(first[2], second[2]);
    // The terminal comes last, by its path, and this user may open it.
    const QStringList port = lines.last().split(u'\t');
    ASSERT_EQ(port.size(), 5);
    EXPECT_EQ(port[0], QStringLiteral("port"));
    EXPECT_EQ(port[2], terminal.name());
    EXPECT_EQ(port[3], QStringLiteral("yes"));
}

TEST(CliList, JsonCarriesTheSameAndAMissingPortIsNotOpenable) {
    PseudoTerminal terminal;
    // Without --sim-bridges, one simulated bridge is listed. A path that does not exist is still
    // listed as a port, with access false.
    const ProgramRun r = runProgram(
        cli, {"list", "--sim", "--format", "json", terminal.name(), "/dev/velor-no-such-port"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonObject list = QJsonDocument::fromJson(r.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonArray bridges = list.value("bridges").toArray();
    ASSERT_EQ(bridges.size(), 1);
    EXPECT_EQ(bridges[0]["serial"].toString(), QStringLiteral("SIM0001"));
    EXPECT_TRUE(bridges[0]["access"].toBool());
    EXPECT_TRUE(bridges[0]["path"].toString().contains("hidraw"));
    const QJsonArray ports = list.value("ports").toArray();
    ASSERT_GE(ports.size(), 2);
    // The named ports come last, in command-line order, so the terminal is the second-to-last
    // entry and the missing path is the last.
    const QJsonObject pts = ports[ports.size() - 2].toObject();
    const QJsonObject missing = ports[ports.size() - 1].toObject();
    EXPECT_EQ(pts["path"].toString(), terminal.name());
    EXPECT_TRUE(pts["access"].toBool());
    EXPECT_EQ(missing["path"].toString(), QStringLiteral("/dev/velor-no-such-port"));
    EXPECT_FALSE(missing["access"].toBool());
}

TEST(CliList, AMissingLibraryStillListsThePortsAndFails) {
    // A library that cannot be loaded gives status 1 and one error line naming its path, yet the
    // port table with its header is still printed.
    const ProgramRun r = runProgram(cli, {"list", "--library", "/nonexistent/lib.so"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errLines().size(), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("/nonexistent/lib.so"));
    EXPECT_TRUE(r.out.startsWith("KIND\t"));
}

TEST(CliRecordDevice, PicksTheNamedBridgeOfTwo) {
    // The second bridge's path, as list gives it.
    const ProgramRun list = runProgram(cli, {"list", "--sim", "--sim-bridges=2"});
    ASSERT_EQ(list.exitCode, 0);
    const QString secondPath = list.outLines().value(2).section(u'\t', 2, 2);
    ASSERT_FALSE(secondPath.isEmpty());
    // The bridge is picked once by serial and once by path. Each way must record from SIM0002 and
    // print the two rows asked for by -n 2.
    for (const QString& device : {QStringLiteral("SIM0002"), secondPath}) {
        const ProgramRun r = runProgram(
            cli, {"record", "--sim", "--sim-bridges", "2", "--device", device, "-n", "2"});
        EXPECT_EQ(r.exitCode, 0) << device.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("recording from SIM0002")) << r.err.toStdString();
        EXPECT_EQ(r.outLines().size(), 2);
    }
    // Without --device the first in order, as before.
    const ProgramRun first = runProgram(cli, {"record", "--sim", "--sim-bridges=2", "-n", "1"});
    EXPECT_TRUE(first.err.contains("recording from SIM0001")) << first.err.toStdString();
}

TEST(CliRecordDevice, ANameMatchingNothingGivesOneLineAndStatusOne) {
    // -d is the short form of --device. The message must name the unknown serial and list both
    // serials that exist.
    const ProgramRun r =
        runProgram(cli, {"record", "--sim", "--sim-bridges=2", "-d", "SIM0009", "-n", "1"});
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.errLines().size(), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("no bridge SIM0009")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("SIM0001") && r.err.contains("SIM0002")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}
