// velor-cli stats and sort on record files of all three forms, their bad options, and
// live sorting on `velor-cli record` against the simulated bridge playing parts.
#include "PartsModel.h"
#include "RecordFileWriter.h"
#include "RecordTable.h"
#include "SortingLot.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace {

// The outcome of one velor-cli run. The out field stays raw bytes so that whole outputs can be
// compared byte for byte. The err field is decoded so tests can search it and count its lines.
// exitCode is -1 unless the process exited normally.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs the binary named by VELOR_CLI with the given arguments and environment. It waits up to
// timeoutMs, which is 60 s unless a live recording asks for more, and collects both output streams
// once the process has ended.
CliRun cli(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
        int timeoutMs = 60000) {
    QProcess p;
    // A run-time folder of the user's own, as a desktop session has, so that the Gui
    // application of the PDF report says nothing about its absence.
    static const QTemporaryDir runtime;
    QProcessEnvironment withRuntime = env;
    // A caller's own XDG_RUNTIME_DIR is kept as it is. Otherwise the shared folder is first
    // limited to its owner, the mode a runtime folder is expected to have.
    if (!withRuntime.contains(QStringLiteral("XDG_RUNTIME_DIR"))) {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        withRuntime.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    }
    p.setProcessEnvironment(withRuntime);
    p.start(QStringLiteral(VELOR_CLI), args);
    p.waitForFinished(timeoutMs);
    CliRun r;
    // A crash gives -1 instead of whatever exitCode() holds, so a test expecting 0, 1 or 2 fails.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Appends one row numbered after the rows already there (1, 2, …). The texts follow the field
// order time, mode, value, unit, secondary mode, secondary value, secondary unit, frequency, with
// a fixed time stamp, a blank secondary unit and 1KHz.
void addRow(RecordTable& table, const char* mode, const char* value, const char* unit,
            const char* smode, const char* svalue) {
    RecordValues v;
    v.aNO = table.rowCount() + 1;
    v.texts = {QStringLiteral("2026-12-13 10:00:00"), QString::fromUtf8(mode),
               QString::fromUtf8(value), QString::fromUtf8(unit), QString::fromUtf8(smode),
               QString::fromUtf8(svalue), QString(), QStringLiteral("1KHz")};
    table.append(v);
}

// Four parts around 100 nF and one inductor, OPEN between them, a part that never settles,
// and values written with either separator.
void fillLot(RecordTable& table) {
    // Each part takes five rows: OPEN while it is put in, one reading of 93 nF while it settles,
    // then three equal readings. So the four parts fill rows 1 to 20, the unsettled part rows 21
    // to 25 and the inductor rows 26 to 28.
    const auto part = [&](const char* value, const char* d) {
        addRow(table, "Cs", "OPEN", "", "", "");
        addRow(table, "Cs", "93.00", "nF", "D", d);
        for (int i = 0; i < 3; ++i) {
            addRow(table, "Cs", value, "nF", "D", d);
        }
    };
    part("100.50", "0.005");  // bin 1
    part("101,00", "0.004");  // bin 1, on the limit, comma separator
    part("103.00", "0.006");  // bin 3
    part("100.20", "0.080");  // AUX
    addRow(table, "Cs", "OPEN", "", "", "");
    addRow(table, "Cs", "90.00", "nF", "D", "0.005"); // never settles
    addRow(table, "Cs", "95.00", "nF", "D", "0.005");
    addRow(table, "Cs", "90.00", "nF", "D", "0.005");
    addRow(table, "Cs", "OL", "", "", "");
    for (int i = 0; i < 3; ++i) {
        addRow(table, "Ls", "4.700", "mH", "Q", "30.1"); // another quantity: OUT
    }
}

// Writes the one lot table as text, XLS and XML, the form following the extension, so each test
// can run velor-cli on all three. The files list keeps that order: files[0] is the text file and
// files[2] the XML one.
class CliFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        fillLot(table);
        for (const char* name : {"lot.txt", "lot.xls", "lot.xml"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(saveRecordFile(table, path).ok) << name;
            files.push_back(path);
        }
    }

    QTemporaryDir dir;
    RecordTable table;
    std::vector<QString> files;
};

// Parses the output as one JSON object. On a parse error it reports the raw bytes and still
// returns an empty object, so the checks that follow fail as well instead of stopping the test.
QJsonObject json(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << bytes.toStdString();
    return doc.object();
}

} // namespace

TEST_F(CliFiles, StatsGivesEachQuantityInItsBaseUnit) {
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const CliRun r = cli({"stats", file, "--format", "json"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject o = json(r.out);
        EXPECT_EQ(o["rows"].toInt(), table.rowCount());
        const QJsonArray groups = o["groups"].toArray();
        // Groups come in order of first appearance: Cs, its secondary D, then Ls and its Q.
        ASSERT_EQ(groups.size(), 4);
        const QJsonObject cs = groups[0].toObject();
        EXPECT_EQ(cs["display"].toString(), "primary");
        EXPECT_EQ(cs["mode"].toString(), "Cs");
        EXPECT_EQ(cs["unit"].toString(), "F");
        // 4 × (93 + 3 values) + 90, 95, 90: OPEN and OL are not counted.
        EXPECT_EQ(cs["count"].toInt(), 19);
        // The minimum of 90 nF comes from the unsettled part's readings, so those readings count
        // in the statistics even though no part is captured from them.
        EXPECT_DOUBLE_EQ(cs["min"].toDouble(), 90e-9);
        EXPECT_DOUBLE_EQ(cs["max"].toDouble(), 103e-9);
        const double sum = 4 * 93.0 + 3 * (100.5 + 101 + 103 + 100.2) + 90 + 95 + 90;
        EXPECT_NEAR(cs["mean"].toDouble(), sum / 19 * 1e-9, 1e-20);
        EXPECT_GT(cs["stdev"].toDouble(), 0);
        EXPECT_EQ(groups[1].toObject()["display"].toString(), "secondary");
        EXPECT_EQ(groups[1].toObject()["mode"].toString(), "D");
        EXPECT_EQ(groups[1].toObject()["unit"].toString(), "");
        EXPECT_EQ(groups[2].toObject()["mode"].toString(), "Ls");
        EXPECT_EQ(groups[2].toObject()["unit"].toString(), "H");
        // The three Ls readings are equal, so their spread is exactly 0.
        EXPECT_DOUBLE_EQ(groups[2].toObject()["stdev"].toDouble(), 0);
        EXPECT_EQ(groups[3].toObject()["mode"].toString(), "Q");

        const CliRun text = cli({"stats", file});
        ASSERT_EQ(text.exitCode, 0);
        const QStringList lines = QString::fromUtf8(text.out).split(u'\n', Qt::SkipEmptyParts);
        // The text form has the row count on the first line and, from the third line on, one
        // tab-separated line per group, so four groups make six lines. Numbers are printed in
        // their shortest form, such as 9e-08.
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[0], QStringLiteral("rows\t%1").arg(table.rowCount()));
        EXPECT_TRUE(lines[2].startsWith("primary\tCs\tF\t19\t9e-08\t1.03e-07\t")) << lines[2].toStdString();
    }
}

TEST_F(CliFiles, SortBinsEveryPartInAllThreeFormsAlike) {
    QByteArray first;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // Tolerances 1,2,5 make bins named 1, 2 and 3 for ±1 %, ±2 % and ±5 %, followed by AUX and
        // OUT.
        const CliRun r = cli({"sort", file, "--nominal", "100nF", "--tolerance", "1,2,5",
                           "--secondary-max", "0.05", "--format", "json"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        if (first.isEmpty()) {
            first = r.out;
        }
        EXPECT_EQ(r.out, first); // the same lot, whatever the form of the file
        const QJsonObject o = json(r.out);
        EXPECT_DOUBLE_EQ(o["nominal"].toDouble(), 100e-9);
        EXPECT_EQ(o["unit"].toString(), "F");
        const QJsonArray bins = o["bins"].toArray();
        ASSERT_EQ(bins.size(), 5);
        // Worked from the lot: 100.5 nF is +0.5 % and 101 nF is exactly +1 %, so both go to bin 1.
        // 103 nF is +3 %, so bin 3. 100.2 nF has D 0.08, above 0.05, so AUX. The inductor is
        // another quantity, so OUT. Bin 2 stays empty.
        const std::pair<const char*, int> counts[] = {{"1", 2}, {"2", 0}, {"3", 1}, {"AUX", 1}, {"OUT", 1}};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(bins[i].toObject()["name"].toString(), counts[i].first);
            EXPECT_EQ(bins[i].toObject()["count"].toInt(), counts[i].second) << counts[i].first;
        }
        EXPECT_EQ(bins[2].toObject()["low"].toDouble(), -5);
        EXPECT_EQ(bins[2].toObject()["high"].toDouble(), 5);
        // AUX has no limits in percent, so its entry has no low key.
        EXPECT_FALSE(bins[3].toObject().contains("low"));
        EXPECT_EQ(o["unsettled"].toInt(), 1);
        const QJsonArray parts = o["parts"].toArray();
        ASSERT_EQ(parts.size(), 5);
        const QJsonObject second = parts[1].toObject();
        EXPECT_EQ(second["part"].toInt(), 2);
        EXPECT_EQ(second["row"].toInt(), 10); // OPEN, 93, three readings: captured at the third
        EXPECT_DOUBLE_EQ(second["value"].toDouble(), 101e-9);
        // (101 − 100) / 100 gives +1 %.
        EXPECT_NEAR(second["deviation"].toDouble(), 1.0, 1e-9);
        EXPECT_EQ(second["bin"].toString(), "1");
        EXPECT_NEAR(second["secondary"].toDouble(), 0.004, 1e-15);
        EXPECT_EQ(parts[4].toObject()["bin"].toString(), "OUT");
        // A part of another quantity has no deviation from a nominal in farads, so the field is
        // JSON null.
        EXPECT_TRUE(parts[4].toObject()["deviation"].isNull());
        // The lot's statistics count 4 values against the 5 parts listed.
        EXPECT_EQ(o["stats"].toObject()["count"].toInt(), 4);
    }
}

TEST_F(CliFiles, SortWritesCsvTextAndTheLotReport) {
    const QString pdf = dir.filePath("lot.pdf");
    const CliRun csv = cli({"sort", files[0], "--nominal", "100nF", "--format", "csv", "--pdf", pdf});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const QStringList lines = QString::fromUtf8(csv.out).split(u'\n', Qt::SkipEmptyParts);
    // One header line and one line per part, for five parts.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "part,row,mode,value,unit,secondary_mode,secondary,secondary_unit,deviation,bin");
    // Values appear in base units as shortest numbers, the blank secondary unit as an empty field
    // and the deviation as a plain percent number.
    EXPECT_EQ(lines[2], "2,10,Cs,1.01e-07,F,D,0.004,,1,1");
    // The inductor: 4.700 mH becomes 0.0047 H, and its deviation is empty since it is OUT.
    EXPECT_EQ(lines[5], "5,28,Ls,0.0047,H,Q,30.1,,,OUT");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the PDF signature is checked, not the content of the report.
    EXPECT_TRUE(f.read(5) == "%PDF-");

    // The text form, read here from the XML file, shows values in nF to three decimals, the
    // secondary as mode and value, and a signed deviation in percent.
    const CliRun text = cli({"sort", files[2], "--nominal", "100nF"});
    ASSERT_EQ(text.exitCode, 0);
    const QString out = QString::fromUtf8(text.out);
    EXPECT_TRUE(out.contains("2\t10\tCs\t101.000 nF\tD 0.004\t+1.000 %\t1\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("\nunsettled\t\t\t1\n"));
}

TEST_F(CliFiles, BadOptionsGiveOneClearLineAndStatusTwo) {
    struct Case {
        QStringList args;
        const char* says;
        int status;
    };
    // Usage errors end the run with status 2, exactly one line on standard error and nothing on
    // standard output. "5,2,1" is widest first. "1,-2:+0.5" adds a band written low:high, and it
    // is refused with the same message since it does not reach +1 %.
    const Case cases[] = {
        {{"--nominal", "100"}, "needs a unit", 2},
        {{"--nominal", "0nF"}, "must be above 0", 2},
        {{"--nominal", "100nF", "--tolerance", "5,2,1"}, "tightest first", 2},
        {{"--nominal", "100nF", "--tolerance", "1,-2:+0.5"}, "tightest first", 2},
        {{"--nominal", "100nF", "--format", "xml"}, "--format", 2},
        {{"--nominal", "100nF", "--settle", "0"}, "settle", 2},
        {{"--tolerance", "1"}, "needs --nominal", 2},
        {{"--nominal", "100nF", "--bogus"}, "bogus", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = cli(QStringList{"sort", files[0]} + c.args);
        EXPECT_EQ(r.exitCode, c.status);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // A file that cannot be read is a run-time failure with status 1, not a usage error, and the
    // message names the file.
    const CliRun missing = cli({"stats", dir.filePath("none.txt")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.txt"));
    // record checks the sorting options too, giving the same message and status as sort.
    const CliRun record = cli({"record", "--sim", "--nominal", "100nF", "--tolerance", "2,1"});
    EXPECT_EQ(record.exitCode, 2);
    EXPECT_TRUE(record.err.contains("tightest first"));
}

// The simulated bridge plays parts around 100 nF; each part that velor-cli record
// captures is binned as its simulated value says.
TEST(CliLiveSorting, RecordSortsEveryCapturedPartAsItsSimulatedValueSays) {
    // The same plan string builds the reference model below, so the test knows each part the
    // command played.
    const std::string plan = "100nF:5%:seed=3:period=40";
    const CliRun r = cli({"record", "--parts", QString::fromStdString(plan), "--frames", "320",
                       "--nominal", "100nF", "--tolerance", "1,2,5", "--secondary-max", "0.05",
                       "--decimal-separator", "."},
                      QProcessEnvironment::systemEnvironment(), 120000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Built from the same plan, the model gives the same sequence of parts. The plan is known to
    // parse, so its optional is dereferenced directly.
    const hidtouart::PartsModel model(*hidtouart::parsePartsPlan(plan));
    SortSetupTexts texts;
    texts.nominal = "100nF";
    texts.tolerances = "1,2,5";
    texts.secondaryMax = "0.05";
    QString error;
    // A lot with the command's own sort options gives the bin each simulated value should land in.
    // The error text stays unused because these texts parse.
    const SortingLot lot(*parseSortSetup(texts, &error));

    int rows = 0;
    int parts = 0;
    std::map<QString, int> perBin;
    std::map<QString, int> reported;
    std::uint64_t next = 0; // the simulated part to look from
    // Output lines are told apart by their first field: PART lines carry eight fields with the
    // value fourth and the bin last, BIN lines give totals, UNSETTLED lines give notices. Any
    // other line is a recorded row.
    for (const QString& line : QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        if (f[0] == u"UNSETTLED") {
            continue;
        }
        if (f[0] == u"BIN") {
            reported[f[1]] = f[2].toInt();
            continue;
        }
        if (f[0] != u"PART") {
            ++rows;
            continue;
        }
        ++parts;
        ASSERT_EQ(f.size(), 8) << line.toStdString();
        // Parts are numbered 1, 2, … in the order printed. Each is printed no earlier than the row
        // that completed it.
        EXPECT_EQ(f[1].toInt(), parts);
        EXPECT_LE(f[2].toInt(), rows); // after the row that completed it
        const double value = f[3].toDouble();
        const QString bin = f[7];
        ++perBin[bin];
        // The simulated part it is: the next one whose steady value lies within the
        // meter's noise (one count).
        std::optional<hidtouart::SimulatedPart> sim;
        // Up to four candidates are tried, since a part that never settles prints no PART line and
        // is skipped over. The margin of 1.01 counts leaves room for rounding on top of one count
        // of noise.
        for (std::uint64_t j = next; j < next + 4; ++j) {
            const hidtouart::SimulatedPart p = model.part(j);
            if (std::abs(p.value - value) <= 1.01 * model.countValue()) {
                sim = p;
                next = j + 1;
                break;
            }
        }
        ASSERT_TRUE(sim) << "no simulated part near " << value;
        EXPECT_NE(sim->kind, hidtouart::SimulatedPart::Kind::Unsettled);
        // The bins the simulated value allows, its noise of one count either way included.
        std::set<QString> allowed;
        // A value one count either side may fall across a bin limit, so any of the three bins is
        // accepted. For example, a part at exactly +1 % may read into bin 1 or bin 2.
        for (int noise = -1; noise <= 1; ++noise) {
            CapturedPart c;
            c.unit = "F";
            c.value = sim->value + noise * model.countValue();
            c.secondary = sim->secondary;
            allowed.insert(lot.binName(lot.binOf(c)));
        }
        EXPECT_TRUE(allowed.count(bin)) << "part " << parts << " at " << value << " went to "
                                         << bin.toStdString();
        // A poor secondary sends the part to AUX whatever its value.
        if (sim->kind == hidtouart::SimulatedPart::Kind::PoorSecondary) {
            EXPECT_EQ(bin, "AUX");
        }
    }
    // Every frame gives one row, so the rows must equal the 320 frames asked for.
    EXPECT_EQ(rows, 320);
    EXPECT_GE(parts, 20);
    // Each BIN total must match the PART lines counted for it. A bin that no PART line named gets
    // 0 in perBin.
    for (const auto& [bin, count] : reported) {
        EXPECT_EQ(count, perBin[bin]) << bin.toStdString();
    }
    EXPECT_EQ(reported.size(), 5u);
}

// The live parts in each of their forms are those `velor-cli sort` finds in the rows the
// same recording saved: JSON objects equal to the entries of its "parts", CSV lines equal
// to its CSV; the lot report is written at the end.
TEST(CliLiveSorting, RecordPrintsThePartsAsSortDoesInEachForm) {
    struct Case {
        const char* form;
        bool pdf;
    };
    // The JSON case also asks for a report. The CSV case does not, and checks that no report
    // appears.
    const Case cases[] = {{"json", true}, {"csv", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        QTemporaryDir dir;
        const QString rows = dir.filePath("rows.txt");
        const QString report = dir.filePath("lot.pdf");
        QStringList args = {"record", "--parts", "100nF:5%:seed=5:period=40", "--frames", "160",
                            "--nominal", "100nF", "--tolerance", "1,2,5", "--secondary-max",
                            "0.008", "--parts-format", c.form, "-o", rows,
                            "--decimal-separator", "."};
        if (c.pdf) {
            args << "--pdf" << report;
        }
        const CliRun r = cli(args, QProcessEnvironment::systemEnvironment(), 120000);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // sort reads back the rows the recording saved with -o, using the same sorting options.
        // Its output is the reference for the live lines.
        const CliRun sort = cli({"sort", rows, "--nominal", "100nF", "--tolerance", "1,2,5",
                                 "--secondary-max", "0.008", "--format",
                                 c.pdf ? "json" : "csv"});
        ASSERT_EQ(sort.exitCode, 0) << sort.err.toStdString();
        // The part lines among the rows (which are tab-separated).
        QList<QByteArray> live;
        // Rows are tab-separated, so the lines without a tab are the part lines and, in JSON, the
        // closing summary.
        for (const QByteArray& line : r.out.split('\n')) {
            if (!line.isEmpty() && !line.contains('\t')) {
                live << line;
            }
        }
        if (c.pdf) {
            const QJsonArray parts = QJsonDocument::fromJson(sort.out).object()["parts"].toArray();
            ASSERT_GE(parts.size(), 3);
            // One JSON object per part, then one closing object with the bins and the unsettled
            // count.
            ASSERT_EQ(live.size(), parts.size() + 1); // the parts, then the bins
            for (qsizetype i = 0; i < parts.size(); ++i) {
                EXPECT_EQ(QJsonDocument::fromJson(live[i]).object(), parts[i].toObject())
                    << live[i].toStdString();
            }
            const QJsonObject end = QJsonDocument::fromJson(live.back()).object();
            EXPECT_EQ(end["bins"], QJsonDocument::fromJson(sort.out).object()["bins"]);
            EXPECT_EQ(end["unsettled"], QJsonDocument::fromJson(sort.out).object()["unsettled"]);
            QFile pdf(report);
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            EXPECT_TRUE(pdf.read(5) == "%PDF-");
        } else {
            ASSERT_GE(live.size(), 4);
            // In CSV the live lines, header included, make up exactly what sort prints, down to
            // its final line end.
            EXPECT_EQ(live.join('\n') + '\n', sort.out);
            EXPECT_FALSE(QFile::exists(report));
        }
    }
}

// The options of the parts' form and report need sorting and a form that exists; a report
// that cannot be written is said at the start, not after the recording.
TEST(CliLiveSorting, PartsFormAndReportOptionsAreChecked) {
    // Each of these is a usage error giving status 2 and a single line on standard error.
    const std::pair<QStringList, const char*> usage[] = {
        {{"--parts-format", "json"}, "give --nominal"},
        {{"--pdf", "lot.pdf"}, "give --nominal"},
        {{"--nominal", "100nF", "--parts-format", "xml"}, "text, json or csv"},
        {{"--nominal", "100nF", "--pdf="}, "--pdf needs a file name"},
    };
    // Runs record on the simulated bridge for five frames, with the extra options appended.
    const auto record = [](const QStringList& args) {
        return cli(QStringList{"record", "--sim", "--frames", "5"} + args);
    };
    for (const auto& [args, says] : usage) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun r = record(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(says)) << r.err.toStdString();
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    }
    // A report folder that does not exist fails with status 1 and this exact message, and standard
    // output stays empty, so no row was printed first.
    const CliRun unwritable = record({"--nominal", "100nF", "--pdf", "/no/such/folder/lot.pdf"});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_EQ(unwritable.err, "velor-cli: cannot write /no/such/folder/lot.pdf: no writable "
                              "folder /no/such/folder\n");
    EXPECT_TRUE(unwritable.out.isEmpty());
}

// The parts simulator's plan, and parts that show their nominal on the display as the
// meter would (OPEN, settling readings, a steady value).
TEST(PartsSimulator, PlansAndTheDisplayOfAPart) {
    struct Case {
        const char* plan;
        bool ok;
        double nominal;
        char quantity;
    };
    // A plan needs a nominal with a unit and a tolerance, and the % sign is optional. A zero
    // nominal or tolerance, a period of 5, or an unknown option is rejected. The quantity letter
    // follows from the unit.
    const Case cases[] = {
        {"100nF:5%", true, 100e-9, 'C'}, {"4.7mH:1%", true, 4.7e-3, 'L'},
        {"220Ohm:2", true, 220, 'R'},    {"1kOhm:5%:seed=4:period=50", true, 1000, 'R'},
        {"100nF", false, 0, 0},          {"100:5%", false, 0, 0},
        {"0nF:5%", false, 0, 0},         {"100nF:0%", false, 0, 0},
        {"100nF:5%:period=5", false, 0, 0}, {"100nF:5%:colour=red", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        const auto plan = hidtouart::parsePartsPlan(c.plan);
        ASSERT_EQ(plan.has_value(), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(plan->nominal, c.nominal);
            EXPECT_EQ(plan->quantity, c.quantity);
        }
    }
    const hidtouart::PartsModel model(*hidtouart::parsePartsPlan("100nF:5%"));
    EXPECT_EQ(model.unitCode(), 10); // nF
    EXPECT_EQ(model.point(), 2);     // 100.00
    // Each part takes framesPerPart frames, starting at part × framesPerPart.
    for (std::uint64_t part = 0; part < 20; ++part) {
        const std::uint64_t first = part * hidtouart::PartsModel::framesPerPart;
        EXPECT_EQ(model.display(first).primaryStatus, 9); // OPEN while it is put in
        EXPECT_EQ(model.display(first + 1).primaryStatus, 9);
        const hidtouart::SimulatedPart p = model.part(part);
        // A part that never settles has no steady count to check.
        if (p.kind == hidtouart::SimulatedPart::Kind::Unsettled) {
            continue;
        }
        const int last = model.display(first + hidtouart::PartsModel::framesPerPart - 1).primaryCount;
        EXPECT_LE(std::abs(last - p.count), 1); // steady, with one count of noise
        // The third frame reads below the steady count, so readings come up to it from below.
        EXPECT_LT(model.display(first + 2).primaryCount, p.count); // still settling
    }
}
