/*
 * Turns the --mqtt… command-line options and the environment into one MqttSettings, and supplies
 * the helpers those options rely on. A single table of option names feeds both the
 * QCommandLineOption list and isOption, so the two always agree; helpText is written out
 * separately. set() checks and stores each value as it arrives. complete() runs once after the
 * last option: it checks which options must go together and fills in the credentials from a file
 * or from the environment. The free functions parse the broker URL, the credentials file and byte
 * sizes, and derive the default topic prefix and spool folder from a meter id.
 */
#include "PublishOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

#include <cmath>

namespace {

// One row per option: its name without dashes, the placeholder shown for its value, and its
// description.
struct OptionInfo {
    const char* name;
    const char* valueName;
    const char* description;
};

// A row added here is offered by commandLineOptions and accepted by isOption, but set() still
// reports it as unknown until it has a branch of its own; helpText needs its own lines too.
constexpr OptionInfo optionInfos[] = {
    {"mqtt", "URL", "publish every reading to the MQTT broker at URL"},
    {"mqtt-topic", "PREFIX", "topic prefix (default velor/<host name>/<meter id>)"},
    {"mqtt-cafile", "FILE", "CA certificate that signed the broker's certificate"},
    {"mqtt-cert", "FILE", "client certificate for the broker (its key in the next option)"},
    {"mqtt-key", "FILE", "private key of the client certificate"},
    {"mqtt-credentials", "FILE", "user name and password for the broker"},
    {"mqtt-spool", "DIR", "folder of the readings not yet acknowledged"},
    {"mqtt-spool-limit", "SIZE", "largest spool file (default 1G)"},
    {"mqtt-timeout", "S", "at the end, wait S seconds for acknowledgements (default 10)"},
};

// Strips exactly two leading dashes, so set() takes "mqtt-topic" and "--mqtt-topic" alike; "-mqtt"
// keeps its dash, matches no branch and is reported as unknown.
QString optionName(QStringView name) {
    return (name.startsWith(u"--") ? name.mid(2) : name).toString();
}

} // namespace

QList<QCommandLineOption> PublishOptions::commandLineOptions() {
    QList<QCommandLineOption> options;
    for (const OptionInfo& o : optionInfos) {
        // Giving a valueName makes every one of these options take a value in QCommandLineParser.
        options.append(QCommandLineOption(QString::fromLatin1(o.name),
                                          QString::fromLatin1(o.description),
                                          QString::fromLatin1(o.valueName)));
    }
    return options;
}

bool PublishOptions::isOption(QStringView argument) {
    for (const OptionInfo& o : optionInfos) {
        // Only the "--name" form matches, and the whole rest must equal a name: "mqtt" and
        // "--mqtt=URL" both give false.
        if (argument.startsWith(u"--") && argument.mid(2) == QLatin1StringView(o.name)) {
            return true;
        }
    }
    return false;
}

const char* PublishOptions::helpText() {
    return "  --mqtt URL               also publish every reading to an MQTT broker:\n"
           "                           mqtt://host[:port] or mqtts://host[:port] (TLS);\n"
           "                           readings wait in a spool on disk until the broker\n"
           "                           acknowledges them; a broker that refuses the\n"
           "                           credentials or the certificate ends the recording\n"
           "                           with status 1\n"
           "  --mqtt-topic PREFIX      topics PREFIX/reading and PREFIX/status (default\n"
           "                           velor/<host name>/<meter id>)\n"
           "  --mqtt-cafile FILE       CA certificate of the broker (mqtts; default: the\n"
           "                           system's CAs)\n"
           "  --mqtt-cert FILE         client certificate (mqtts), with --mqtt-key FILE\n"
           "  --mqtt-credentials FILE  \"username=…\" and \"password=…\" lines, in a file\n"
           "                           only its owner may read; or the environment\n"
           "                           variables VELOR_MQTT_USERNAME, VELOR_MQTT_PASSWORD\n"
           "  --mqtt-spool DIR         spool folder (default $STATE_DIRECTORY/spool as a\n"
           "                           service, else ~/.local/state/VELOR/spool/<meter id>)\n"
           "  --mqtt-spool-limit SIZE  largest spool file, e.g. 500M (default 1G); when\n"
           "                           full, readings are recorded but not published\n"
           "  --mqtt-timeout S         at the end, wait up to S seconds for the broker\n"
           "                           (default 10)\n";
}

bool PublishOptions::set(QStringView name, const QString& value, QString* error) {
    const QString n = optionName(name);
    if (n == u"mqtt") {
        m_settings.url = value;
        // The URL is kept as given; parseMqttUrl fills in tls, host and port.
        return parseMqttUrl(value, &m_settings, error);
    }
    if (n == u"mqtt-topic") {
        QString prefix = value;
        // Drops trailing slashes so PREFIX/status gets no empty level: "a/b//" becomes "a/b". A
        // value made only of slashes ends up empty and is refused below.
        while (prefix.endsWith(u'/')) {
            prefix.chop(1);
        }
        // + and # are MQTT wildcards and cannot appear in a topic that is published to; a NUL
        // character is refused as well.
        if (prefix.isEmpty() || prefix.contains(u'+') || prefix.contains(u'#') ||
            prefix.contains(QChar(0))) {
            *error = QStringLiteral("--mqtt-topic needs a topic without + and #");
            return false;
        }
        m_settings.topicPrefix = prefix;
        return true;
    }
    if (n == u"mqtt-cafile" || n == u"mqtt-cert" || n == u"mqtt-key") {
        const QFileInfo info(value);
        if (!info.isFile() || !info.isReadable()) {
            *error = QStringLiteral("--%1: cannot read %2").arg(n, value);
            return false;
        }
        m_tlsOptionGiven = true;
        QString& target = n == u"mqtt-cafile" ? m_settings.caFile
                          : n == u"mqtt-cert" ? m_settings.certFile
                                              : m_settings.keyFile;
        // Resolved against the working folder at the moment the option is parsed.
        target = info.absoluteFilePath();
        return true;
    }
    if (n == u"mqtt-credentials") {
        // Only the name is kept here. The file is read in complete(), after every option, so the
        // position of this option on the command line does not matter.
        m_credentialsFile = value;
        return true;
    }
    if (n == u"mqtt-spool") {
        if (value.isEmpty()) {
            *error = QStringLiteral("--mqtt-spool needs a folder");
            return false;
        }
        m_settings.spoolDir = QFileInfo(value).absoluteFilePath();
        return true;
    }
    if (n == u"mqtt-spool-limit") {
        const qint64 size = parseByteSize(value);
        // parseByteSize returns -1 for text it cannot read, so this single check refuses both
        // garbage and sizes below 1024 bytes; "1K" is exactly 1024 and passes.
        if (size < 1024) {
            *error = QStringLiteral("--mqtt-spool-limit needs a size of at least 1K, such as "
                                    "500M or 2G");
            return false;
        }
        m_settings.spoolLimit = size;
        return true;
    }
    if (n == u"mqtt-timeout") {
        bool ok = false;
        const double seconds = value.toDouble(&ok);
        // Written as !(seconds >= 0) so that NaN is refused too, since every comparison with NaN
        // is false; an infinite value fails the 3600 bound.
        if (!ok || !(seconds >= 0) || seconds > 3600) {
            *error = QStringLiteral("--mqtt-timeout needs seconds from 0 to 3600");
            return false;
        }
        // Rounded to whole milliseconds: "2.5" gives 2500, and "0.0004" gives 0.
        m_settings.timeoutMs = static_cast<int>(std::lround(seconds * 1000));
        return true;
    }
    *error = QStringLiteral("unknown option --%1").arg(n);
    return false;
}

bool PublishOptions::complete(const QProcessEnvironment& environment, QString* error) {
    if (!enabled()) {
        // Without a URL, the topic, TLS, credentials and spool folder options are errors. The
        // spool limit and the timeout are not checked here.
        if (m_tlsOptionGiven || !m_credentialsFile.isEmpty() ||
            !m_settings.topicPrefix.isEmpty() || !m_settings.spoolDir.isEmpty()) {
            *error = QStringLiteral("the --mqtt-… options need --mqtt URL");
            return false;
        }
        return true;
    }
    if (m_tlsOptionGiven && !m_settings.tls) {
        *error = QStringLiteral("--mqtt-cafile, --mqtt-cert and --mqtt-key need an mqtts:// URL");
        return false;
    }
    // Both or neither: a certificate without a key, or a key without a certificate, is refused.
    if (m_settings.certFile.isEmpty() != m_settings.keyFile.isEmpty()) {
        *error = QStringLiteral("--mqtt-cert and --mqtt-key go together");
        return false;
    }
    if (!m_credentialsFile.isEmpty()) {
        // When a credentials file is given, the environment variables are not read at all.
        return readMqttCredentials(m_credentialsFile, &m_settings, error);
    }
    const QString user = environment.value(QStringLiteral("VELOR_MQTT_USERNAME"));
    // hasPassword tells an empty password that was set apart from no password; MqttClient passes a
    // null password when hasPassword is false.
    m_settings.hasPassword = environment.contains(QStringLiteral("VELOR_MQTT_PASSWORD"));
    m_settings.password = environment.value(QStringLiteral("VELOR_MQTT_PASSWORD"));
    if (m_settings.hasPassword && user.isEmpty()) {
        *error = QStringLiteral("VELOR_MQTT_PASSWORD is set without VELOR_MQTT_USERNAME");
        return false;
    }
    // A user name without a password is allowed.
    m_settings.username = user;
    return true;
}

bool parseMqttUrl(const QString& text, MqttSettings* settings, QString* error) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const auto bad = [&](const QString& why) {
        *error = QStringLiteral("--mqtt %1: %2").arg(text, why);
        return false;
    };
    // Also catches "mqtt:host" and similar forms that have no authority, because their host is
    // empty.
    if (!url.isValid() || (scheme != u"mqtt" && scheme != u"mqtts") || url.host().isEmpty()) {
        return bad(QStringLiteral("use mqtt://host[:port] or mqtts://host[:port]"));
    }
    if (!url.userInfo().isEmpty()) {
        return bad(QStringLiteral("no user name or password on the command line, where ps "
                                  "shows them; use --mqtt-credentials FILE or the variables "
                                  "VELOR_MQTT_USERNAME and VELOR_MQTT_PASSWORD"));
    }
    if ((!url.path().isEmpty() && url.path() != u"/") || url.hasQuery() || url.hasFragment()) {
        return bad(QStringLiteral("a broker URL has no path; the topic is --mqtt-topic"));
    }
    settings->tls = scheme == u"mqtts";
    settings->host = url.host();
    // An explicit port wins; without one the standard ports are used, 8883 for mqtts and 1883 for
    // mqtt.
    settings->port = url.port(settings->tls ? 8883 : 1883);
    return true;
}

bool readMqttCredentials(const QString& fileName, MqttSettings* settings, QString* error) {
    const QFileInfo info(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the credentials %1: %2")
                     .arg(fileName, file.errorString());
        return false;
    }
    // Any read or write bit for the group or for others refuses the file: 0600 and 0400 pass, 0640
    // fails.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (file.permissions() & others) {
        *error = QStringLiteral("the credentials %1 may be read or changed by other users than "
                                "its owner; allow only the owner: chmod 600 %1")
                     .arg(fileName);
        return false;
    }
    bool hasUser = false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Taken by value so that the trailing '\r' of a CRLF file can be chopped from the copy.
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.trimmed().isEmpty() || line.trimmed().startsWith('#')) {
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // A line without '=' gets an empty key, which matches neither name and is reported as an
        // error.
        const QByteArray key = eq < 0 ? QByteArray() : line.left(eq).trimmed();
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "username") {
            settings->username = value.trimmed();
            // A later username line replaces an earlier one; an empty one clears hasUser, so the
            // file is then refused.
            hasUser = !settings->username.isEmpty();
        } else if (key == "password") {
            settings->password = value; // as written: a password may end in spaces
            settings->hasPassword = true;
        } else {
            *error = QStringLiteral("the credentials %1 hold a line that is not "
                                    "username=… or password=…")
                         .arg(fileName);
            return false;
        }
    }
    // A file holding only a password, or only blank and comment lines, is refused.
    if (!hasUser) {
        *error = QStringLiteral("the credentials %1 name no user (username=…)").arg(fileName);
        return false;
    }
    return true;
}

qint64 parseByteSize(const QString& text) {
    // Case does not matter and a trailing B is optional: "500mb" becomes "500M", which gives 500 ×
    // 1024² = 524288000.
    QString t = text.trimmed().toUpper();
    if (t.endsWith(u'B')) {
        t.chop(1);
    }
    qint64 scale = 1;
    if (!t.isEmpty() && (t.back() == u'K' || t.back() == u'M' || t.back() == u'G')) {
        scale = t.back() == u'K' ? 1024 : t.back() == u'M' ? 1024 * 1024 : 1024 * 1024 * 1024;
        t.chop(1);
    }
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // The limit is 2^50 bytes in total. Dividing that limit by the scale keeps n * scale from
    // overflowing: for "2G", n = 2 and the limit is 2^20, so the result is 2147483648. Zero,
    // negative numbers and fractions such as "1.5" give -1.
    if (!ok || n <= 0 || n > (qint64(1) << 50) / scale) {
        return -1;
    }
    return n * scale;
}

// Uses the largest unit that divides the size exactly: 1073741824 gives "1G", 524288000 gives
// "500M", and 1536 gives "1536 bytes". Zero gives "0G".
QString byteSizeText(qint64 bytes) {
    constexpr qint64 k = 1024;
    if (bytes % (k * k * k) == 0) {
        return QStringLiteral("%1G").arg(bytes / (k * k * k));
    }
    if (bytes % (k * k) == 0) {
        return QStringLiteral("%1M").arg(bytes / (k * k));
    }
    if (bytes % k == 0) {
        return QStringLiteral("%1K").arg(bytes / k);
    }
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString meterIdLevel(const QString& meterId) {
    // Removes a "/dev/" prefix, then replaces the characters below: "/dev/pts/3" becomes "pts/3"
    // and then "pts_3".
    QString id = meterId.startsWith(u"/dev/") ? meterId.mid(5) : meterId;
    for (QChar& c : id) {
        if (c == u'/' || c == u'+' || c == u'#' || c.isSpace() || c.unicode() < 0x20) {
            c = u'_';
        }
    }
    // An id that ends up empty becomes "meter", so the topic level and the folder name are never
    // empty.
    return id.isEmpty() ? QStringLiteral("meter") : id;
}

QString defaultTopicPrefix(const QString& meterId) {
    // In the host name only topic separators and wildcards are replaced; spaces and control
    // characters are kept.
    QString host = QSysInfo::machineHostName();
    for (QChar& c : host) {
        if (c == u'/' || c == u'+' || c == u'#') {
            c = u'_';
        }
    }
    return QStringLiteral("velor/%1/%2").arg(host, meterIdLevel(meterId));
}

QString defaultSpoolDir(const QProcessEnvironment& environment, const QString& meterId) {
    // systemd names the unit's StateDirectory= here (several are separated by ':').
    const QString state = environment.value(QStringLiteral("STATE_DIRECTORY")).section(u':', 0, 0);
    if (!state.isEmpty()) {
        return QDir(state).filePath(QStringLiteral("spool"));
    }
    QString base = environment.value(QStringLiteral("XDG_STATE_HOME"));
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules require. Without
    // STATE_DIRECTORY or XDG_STATE_HOME, the meter "/dev/ttyUSB0" gives
    // ~/.local/state/VELOR/spool/ttyUSB0.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        base = QDir::home().filePath(QStringLiteral(".local/state"));
    }
    return QDir(base).filePath(QStringLiteral("VELOR/spool/") + meterIdLevel(meterId));
}
