// The settings file: values written and read back, and files that cannot be used (damaged,
// unreadable, unwritable, holding values the window's boxes would refuse) giving the
// defaults and one line, never a failure.
#include "SettingsStore.h"
#include "WindowSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

#include <vector>

namespace {

WindowSettings someSettings() {
    WindowSettings s;
    s.geometry = QByteArray("\x01\xd9\xd0\xcb\x00\x03geometry", 14);
    s.splitter = QByteArray("\x00\xff\x00splitter", 11);
    s.repeat = false;
    s.samplingInterval = QStringLiteral("5");
    s.pageSize = QStringLiteral("250");
    s.device = QStringLiteral("ttyUSB0");
    s.openFolder = QStringLiteral("/home/u/records");
    s.saveFolder = QStringLiteral("/home/u/saved records");
    s.pictureFolder = QStringLiteral("/home/u/Pictures/Chart, März");
    return s;
}

struct Lines {
    std::vector<QString> lines;
    SettingsStore::Warning sink() {
        return [this](const QString& line) { lines.push_back(line); };
    }
};

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(SettingsStore, WrittenValuesAreReadBackByTheNextRun) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("VELOR/velor.conf")); // folder made
    Lines lines;
    {
        SettingsStore first(file, lines.sink());
        EXPECT_EQ(first.values(), WindowSettings()) << "no file yet: the defaults";
        ASSERT_TRUE(first.save(someSettings()));
    }
    SettingsStore second(file, lines.sink());
    EXPECT_EQ(second.values(), someSettings());
    EXPECT_TRUE(lines.lines.empty());

    // Unset values are not kept from an earlier run.
    ASSERT_TRUE(second.save(WindowSettings()));
    EXPECT_EQ(SettingsStore(file, lines.sink()).values(), WindowSettings());
}

TEST(SettingsStore, DefaultFileIsInTheXdgConfigFolder) {
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    EXPECT_EQ(SettingsStore::defaultFileName(QStringLiteral("velor")),
              dir.path() + QStringLiteral("/VELOR/velor.conf"));
    qunsetenv("XDG_CONFIG_HOME");
}

struct BadFile {
    const char* what;
    QByteArray content; // written to the file (unless it is made a folder)
    bool folder;        // a folder where the file should be
    const char* line;   // what the one line says
    bool savable;       // whether this run's settings can still be written
};

class SettingsStoreBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(SettingsStoreBadFile, StartsWithTheDefaultsAndSaysSoOnce) {
    const BadFile& c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("velor.conf"));
    if (c.folder) {
        ASSERT_TRUE(QDir().mkpath(file));
    } else {
        writeBytes(file, c.content);
    }
    Lines lines;
    SettingsStore store(file, lines.sink());
    EXPECT_EQ(store.values(), WindowSettings());
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_TRUE(lines.lines.front().contains(QString::fromLatin1(c.line)))
        << lines.lines.front().toStdString();
    EXPECT_TRUE(lines.lines.front().contains(file));

    EXPECT_EQ(store.save(someSettings()), c.savable);
    EXPECT_EQ(lines.lines.size(), 1u) << "one line for the whole run";
    if (c.savable) {
        // The damaged file was replaced by a good one.
        EXPECT_EQ(SettingsStore(file, lines.sink()).values(), someSettings());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsStoreBadFile,
    testing::Values(
        BadFile{"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18), false,
                "is not a settings file", true},
        BadFile{"bad section", "[MainWindow\ngeometry=1\n", false, "is damaged", true},
        BadFile{"folder", {}, true, "cannot read", false},
        BadFile{"refused values",
                "[Recording]\nrepeat=maybe\nsamplingInterval=0\n[Chart]\npageSize=abc\n", false,
                "Recording/repeat, Recording/samplingInterval, Chart/pageSize", true}),
    [](const testing::TestParamInfo<BadFile>& param) {
        QString name = QString::fromLatin1(param.param.what);
        name.replace(u' ', u'_');
        return name.toStdString();
    });

// Values that pass keep theirs when others in the same file are refused.
TEST(SettingsStore, RefusedValuesLeaveTheOthers) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("velor.conf"));
    writeBytes(file, "[Recording]\nrepeat=false\nsamplingInterval=100000000\n[Chart]\n"
                     "pageSize=0050\n[Connection]\ndevice=ttyS0\n");
    Lines lines;
    SettingsStore store(file, lines.sink());
    EXPECT_EQ(store.values().repeat, std::optional<bool>(false));
    EXPECT_EQ(store.values().samplingInterval, QString()) << "above the longest interval";
    EXPECT_EQ(store.values().pageSize, QString()) << "not a page size as the box shows it";
    EXPECT_EQ(store.values().device, QStringLiteral("ttyS0"));
    EXPECT_EQ(lines.lines.size(), 1u);
}

TEST(SettingsStore, UnwritableFileIsToldAtStartAndNotWritten) {
    QTemporaryDir dir;
    // The file's folder would have to be made inside a plain file.
    writeBytes(dir.filePath(QStringLiteral("plain")), "x");
    const QString file = dir.filePath(QStringLiteral("plain/VELOR/velor.conf"));
    Lines lines;
    SettingsStore store(file, lines.sink());
    EXPECT_FALSE(store.writable());
    EXPECT_EQ(store.values(), WindowSettings());
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_TRUE(lines.lines.front().contains(QStringLiteral("cannot be written")));
    EXPECT_FALSE(store.save(someSettings()));
    EXPECT_EQ(lines.lines.size(), 1u);
}

// Without a sink the line goes to stderr, once, with the program's name.
TEST(SettingsStore, LineGoesToStderr) {
    int argc = 1;
    char name[] = "velor";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("velor.conf"));
    writeBytes(file, QByteArray("\0\0\0", 3));
    testing::internal::CaptureStderr();
    {
        SettingsStore store(file);
        store.save(someSettings());
        SettingsStore again(dir.filePath(QStringLiteral("velor.conf")));
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("is not a settings file"), std::string::npos) << err;
}
