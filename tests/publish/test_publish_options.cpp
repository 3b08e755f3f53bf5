// The --mqtt… options: broker URLs, the credentials file and its permissions, the
// environment, sizes, and the defaults that name the topic and the spool.
#include "PublishOptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PublishOptions, BrokerUrls) {
    struct Case {
        const char* url;
        bool ok;
        bool tls;
        const char* host;
        int port;
        const char* message; // part of the refusal
    };
    const Case cases[] = {
        {"mqtt://broker.lab", true, false, "broker.lab", 1883, ""},
        {"mqtt://127.0.0.1:1999", true, false, "127.0.0.1", 1999, ""},
        {"mqtts://broker.lab", true, true, "broker.lab", 8883, ""},
        {"MQTTS://[::1]:8884/", true, true, "::1", 8884, ""},
        {"mqtt://lab:secret@broker.lab", false, false, "", 0, "no user name or password"},
        {"mqtt://broker.lab/velor", false, false, "", 0, "no path"},
        {"http://broker.lab", false, false, "", 0, "mqtt://host[:port]"},
        {"broker.lab:1883", false, false, "", 0, "mqtt://host[:port]"},
        {"mqtt://", false, false, "", 0, "mqtt://host[:port]"},
    };
    for (const Case& c : cases) {
        MqttSettings s;
        QString error;
        EXPECT_EQ(parseMqttUrl(QString::fromLatin1(c.url), &s, &error), c.ok) << c.url;
        if (c.ok) {
            EXPECT_EQ(s.tls, c.tls) << c.url;
            EXPECT_EQ(s.host, QString::fromLatin1(c.host)) << c.url;
            EXPECT_EQ(s.port, c.port) << c.url;
        } else {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.url << ": "
                                                                       << error.toStdString();
        }
    }
}

TEST(PublishOptions, CredentialsFileOnlyItsOwnerReads) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray text;
        QFileDevice::Permissions mode;
        bool ok;
        const char* user;
        const char* password;
        const char* message;
    };
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const Case cases[] = {
        {"owner only", "username=lab\npassword= pass word \n", owner, true, "lab", " pass word ",
         ""},
        {"comments and CRLF", "# lab broker\r\nusername=lab\r\npassword=x\r\n", owner, true,
         "lab", "x", ""},
        {"group may read", "username=lab\npassword=x\n", owner | QFileDevice::ReadGroup, false,
         "", "", "chmod 600"},
        {"anyone may read", "username=lab\npassword=x\n", owner | QFileDevice::ReadOther, false,
         "", "", "chmod 600"},
        {"no user", "password=x\n", owner, false, "", "", "name no user"},
        {"stray line", "username=lab\nlab:x\n", owner, false, "", "", "not username="},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString file = dir.filePath(QStringLiteral("cred%1").arg(++n));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        f.close();
        ASSERT_TRUE(QFile::setPermissions(file, c.mode));
        MqttSettings s;
        QString error;
        EXPECT_EQ(readMqttCredentials(file, &s, &error), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(s.username, QString::fromUtf8(c.user)) << c.what;
            EXPECT_EQ(s.password, QString::fromUtf8(c.password)) << c.what;
            EXPECT_TRUE(s.hasPassword);
        } else {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.message)))
                << c.what << ": " << error.toStdString();
        }
    }
}

TEST(PublishOptions, CompleteChecksWhatBelongsTogetherAndReadsTheEnvironment) {
    QString error;
    {
        PublishOptions o;
        ASSERT_TRUE(o.set(u"--mqtt", "mqtt://h", &error));
        QProcessEnvironment env;
        env.insert("VELOR_MQTT_USERNAME", "lab");
        env.insert("VELOR_MQTT_PASSWORD", "pw");
        ASSERT_TRUE(o.complete(env, &error)) << error.toStdString();
        EXPECT_EQ(o.settings().username, "lab");
        EXPECT_EQ(o.settings().password, "pw");
        EXPECT_EQ(o.settings().timeoutMs, 10000);
    }
    {
        PublishOptions o;
        ASSERT_TRUE(o.set(u"mqtt", "mqtt://h", &error));
        QProcessEnvironment env;
        env.insert("VELOR_MQTT_PASSWORD", "pw");
        EXPECT_FALSE(o.complete(env, &error));
        EXPECT_TRUE(error.contains("without VELOR_MQTT_USERNAME"));
    }
    {
        PublishOptions o; // a topic without a broker
        ASSERT_TRUE(o.set(u"--mqtt-topic", "lab/a/", &error));
        EXPECT_FALSE(o.complete({}, &error));
        EXPECT_TRUE(error.contains("need --mqtt URL"));
    }
    {
        PublishOptions o; // a certificate without TLS
        ASSERT_TRUE(o.set(u"--mqtt", "mqtt://h", &error));
        ASSERT_TRUE(o.set(u"--mqtt-cafile", QStringLiteral(VELOR_ANY_FILE), &error));
        EXPECT_FALSE(o.complete({}, &error));
        EXPECT_TRUE(error.contains("mqtts://"));
    }
    PublishOptions o;
    for (const char* bad : {"--mqtt-topic=lab/#", "--mqtt-topic=a/+/b", "--mqtt-timeout=-1",
                            "--mqtt-timeout=x", "--mqtt-spool-limit=100", "--mqtt-spool-limit=5T",
                            "--mqtt-cafile=/nonexistent/ca.crt"}) {
        const QString arg = QString::fromLatin1(bad);
        EXPECT_FALSE(o.set(arg.section(u'=', 0, 0), arg.section(u'=', 1), &error)) << bad;
    }
    EXPECT_TRUE(PublishOptions::isOption(u"--mqtt-spool-limit"));
    EXPECT_FALSE(PublishOptions::isOption(u"--mqtt-password"));
    EXPECT_EQ(PublishOptions::commandLineOptions().size(), 9);
}

TEST(PublishOptions, SizesTopicsAndSpoolFolders) {
    EXPECT_EQ(parseByteSize("512K"), 512 * 1024);
    EXPECT_EQ(parseByteSize("100M"), 100 * 1024 * 1024);
    EXPECT_EQ(parseByteSize("2g"), qint64(2) << 30);
    EXPECT_EQ(parseByteSize("4096"), 4096);
    EXPECT_EQ(parseByteSize("1.5G"), -1);
    EXPECT_EQ(byteSizeText(qint64(1) << 30), "1G");
    EXPECT_EQ(byteSizeText(2048), "2K");

    EXPECT_EQ(meterIdLevel("/dev/pts/3"), "pts_3");
    EXPECT_EQ(meterIdLevel("ttyUSB0"), "ttyUSB0");
    EXPECT_EQ(meterIdLevel("0001A#+"), "0001A__");
    EXPECT_TRUE(defaultTopicPrefix("SIM0001").startsWith("velor/"));
    EXPECT_TRUE(defaultTopicPrefix("SIM0001").endsWith("/SIM0001"));

    QProcessEnvironment service;
    service.insert("STATE_DIRECTORY", "/var/lib/velor/ttyUSB0");
    EXPECT_EQ(defaultSpoolDir(service, "ttyUSB0"), "/var/lib/velor/ttyUSB0/spool");
    QProcessEnvironment user;
    user.insert("XDG_STATE_HOME", "/home/u/.state");
    EXPECT_EQ(defaultSpoolDir(user, "/dev/ttyACM0"), "/home/u/.state/VELOR/spool/ttyACM0");
}
