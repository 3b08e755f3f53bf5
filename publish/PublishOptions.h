#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringView>
#include <QtGlobal>

// Where and how readings are published: the broker, its TLS files, the credentials, the
// topic prefix and the spool.
struct MqttSettings {
    QString url; // as given
    bool tls = false;
    QString host;
    int port = 0;
    QString caFile;   // mqtts: the CA that signed the broker's certificate; empty: the system's
    QString certFile; // mqtts: a client certificate, with keyFile
    QString keyFile;
    QString username; // from the credentials file or the environment, never the command line
    QString password;
    bool hasPassword = false;
    QString topicPrefix; // empty: velor/<host name>/<meter id>
    QString spoolDir;    // empty: the default beside the user's or the service's state
    qint64 spoolLimit = qint64(1) << 30;
    int timeoutMs = 10000; // at a clean end, how long to wait for acknowledgements
};

// The --mqtt… options of velor-cli record. Every one takes a value. Credentials never come
// from the command line (ps shows it to every user): a file only its owner may read
// (--mqtt-credentials), or VELOR_MQTT_USERNAME and VELOR_MQTT_PASSWORD.
class PublishOptions {
public:
    // The options for a QCommandLineParser, names without dashes.
    static QList<QCommandLineOption> commandLineOptions();
    // "--mqtt", "--mqtt-topic", …
    static bool isOption(QStringView argument);
    // The help lines of the options, for the command's --help.
    static const char* helpText();

    // One option by name ("mqtt-topic" or "--mqtt-topic") and its value; false with the
    // reason when the value is not usable.
    bool set(QStringView name, const QString& value, QString* error);
    bool enabled() const { return !m_settings.url.isEmpty(); }
    // After the last option: checks what belongs together and reads the credentials.
    bool complete(const QProcessEnvironment& environment, QString* error);
    const MqttSettings& settings() const { return m_settings; }

private:
    MqttSettings m_settings;
    QString m_credentialsFile;
    bool m_tlsOptionGiven = false;
};

// Parses "mqtt://host[:port]" or "mqtts://host[:port]" into settings.
bool parseMqttUrl(const QString& url, MqttSettings* settings, QString* error);
// "user=…" and "password=…" lines; refuses a file that others than its owner may read.
bool readMqttCredentials(const QString& fileName, MqttSettings* settings, QString* error);
// "512K", "100M", "2G", or bytes; -1 when not a size.
qint64 parseByteSize(const QString& text);
QString byteSizeText(qint64 bytes);

// A meter id as one topic level and one folder name: "/dev/pts/3" → "pts_3".
QString meterIdLevel(const QString& meterId);
// velor/<host name>/<meter id>
QString defaultTopicPrefix(const QString& meterId);
// $STATE_DIRECTORY/spool under systemd; else <XDG state folder>/VELOR/spool/<meter id>.
QString defaultSpoolDir(const QProcessEnvironment& environment, const QString& meterId);
