// Credentials and TLS against a real broker: certificates made here with openssl; a
// wrong password and an untrusted certificate end the recording at once with one clear
// line and status 1; credentials never come from the command line.
#include "CliRecorder.h"
#include "MosquittoBroker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace mqtttest;

namespace {

std::vector<std::string> payloads(const std::vector<Message>& messages) {
    std::vector<std::string> out;
    for (const Message& m : messages) {
        out.push_back(m.payload);
    }
    return out;
}

} // namespace

namespace {

// A CA, a server certificate for 127.0.0.1 and a client certificate signed by it, and a
// second CA that signed nothing of this broker.
class Certificates {
public:
    Certificates() {
        ok = makeCa("ca") && makeCa("other") && makeSigned("server", "127.0.0.1", true) &&
             makeSigned("client", "velor-test-client", false);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    bool ok = false;

private:
    bool openssl(const QStringList& args) {
        QByteArray said;
        const bool done = runToEnd(QStringLiteral("openssl"), args, &said, m_dir.path());
        if (!done) {
            ADD_FAILURE() << "openssl " << args.join(' ').toStdString() << ": "
                          << said.toStdString();
        }
        return done;
    }
    bool makeCa(const QString& name) {
        return openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", name + ".key", "-out", name + ".crt", "-days", "2",
                        "-subj", "/CN=velor test " + name});
    }
    bool makeSigned(const QString& name, const QString& cn, bool server) {
        QFile ext(m_dir.filePath(name + ".ext"));
        ext.open(QIODevice::WriteOnly);
        ext.write(server ? "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n"
                         : "extendedKeyUsage=clientAuth\n");
        ext.close();
        return openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj",
                        "/CN=" + cn}) &&
               openssl({"x509", "-req", "-in", name + ".csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                        "-CAcreateserial", "-out", name + ".crt", "-days", "2", "-extfile",
                        name + ".ext"});
    }

    QTemporaryDir m_dir;
};

// TLS on tlsPort with client certificates required; a plain listener for the subscriber.
QString tlsConfig(const Certificates& certs, int tlsPort) {
    return QStringLiteral("listener %1 127.0.0.1\n"
                          "cafile %2\ncertfile %3\nkeyfile %4\n"
                          "require_certificate true\n")
        .arg(QString::number(tlsPort), certs.path("ca.crt"), certs.path("server.crt"),
             certs.path("server.key"));
}

QString writeCredentials(const QTemporaryDir& dir, const QString& name, const QByteArray& text,
                         QFileDevice::Permissions mode) {
    const QString file = dir.filePath(name);
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    f.close();
    QFile::setPermissions(file, mode);
    return file;
}

} // namespace

TEST(PublishSecurity, TlsWithClientCertificateAndPasswordThenEachRefusalEndsWithOneLine) {
    Certificates certs;
    ASSERT_TRUE(certs.ok);
    const int tlsPort = freePort();
    // Anonymous clients may connect (the test's subscriber, on the plain listener); a user
    // name must come with its password.
    MosquittoBroker broker(QStringLiteral("password_file %DIR%/passwords\n") +
                           tlsConfig(certs, tlsPort));
    broker.passwordFile("lab", "right horse");
    ASSERT_TRUE(broker.start(tlsPort)) << broker.log().toStdString();
    Subscriber sub(broker.port(), "lab/tls/#");
    ASSERT_TRUE(sub.waitSubscribed());

    QTemporaryDir dir;
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString right = writeCredentials(dir, "right", "username=lab\npassword=right horse\n", owner);
    const QString wrong = writeCredentials(dir, "wrong", "username=lab\npassword=wrong horse\n", owner);
    const QString shared = writeCredentials(dir, "shared", "username=lab\npassword=right horse\n",
                                            owner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString tlsUrl = QStringLiteral("mqtts://127.0.0.1:%1").arg(tlsPort);
    const QStringList clientCert{"--mqtt-cert", certs.path("client.crt"), "--mqtt-key",
                                 certs.path("client.key")};
    const QStringList trusted = QStringList{"--mqtt-cafile", certs.path("ca.crt")} + clientCert;
    const QStringList untrusted = QStringList{"--mqtt-cafile", certs.path("other.crt")} + clientCert;

    struct Case {
        const char* what;
        QStringList args;
        QProcessEnvironment env;
        int exitCode;
        QString line; // the one line that says why (empty: it worked)
    };
    QProcessEnvironment wrongEnv;
    wrongEnv.insert("VELOR_MQTT_USERNAME", "lab");
    wrongEnv.insert("VELOR_MQTT_PASSWORD", "wrong horse");
    QProcessEnvironment rightEnv;
    rightEnv.insert("VELOR_MQTT_USERNAME", "lab");
    rightEnv.insert("VELOR_MQTT_PASSWORD", "right horse");
    const QString broker1 = QStringLiteral("127.0.0.1:%1").arg(tlsPort);
    const Case cases[] = {
        {"TLS, client certificate, password from a file",
         QStringList{"--mqtt", tlsUrl, "--mqtt-credentials", right} + trusted, {}, 0, {}},
        {"password from the environment",
         QStringList{"--mqtt", tlsUrl} + trusted, rightEnv, 0, {}},
        {"wrong password in the file",
         QStringList{"--mqtt", tlsUrl, "--mqtt-credentials", wrong} + trusted, {}, 1,
         "velor-cli: the MQTT broker " + broker1 + " refused the connection: "},
        {"wrong password in the environment",
         QStringList{"--mqtt", tlsUrl} + trusted, wrongEnv, 1,
         "velor-cli: the MQTT broker " + broker1 + " refused the connection: "},
        {"broker certificate from another CA",
         QStringList{"--mqtt", tlsUrl, "--mqtt-credentials", right} + untrusted, {}, 1,
         "velor-cli: the certificate of the MQTT broker " + broker1 + " is not trusted by " +
             certs.path("other.crt")},
        {"credentials others may read",
         QStringList{"--mqtt", tlsUrl, "--mqtt-credentials", shared} + trusted, {}, 2,
         "chmod 600 " + shared},
    };
    int n = 0;
    for (const Case& c : cases) {
        QTemporaryDir spool;
        const QString topic = QStringLiteral("lab/tls/%1").arg(++n);
        QElapsedTimer timer;
        timer.start();
        CliRecorder rec(QStringList{"--sim", "--frames", "5", "--silence", "30", "--mqtt-topic",
                                    topic, "--mqtt-spool", spool.path()} +
                            c.args,
                        c.env);
        const int code = rec.finish();
        EXPECT_EQ(code, c.exitCode) << c.what << ": " << rec.err.toStdString();
        if (c.exitCode == 0) {
            EXPECT_TRUE(waitFor(
                [&] { return sub.on(QString(topic + "/reading").toStdString()).size() >= 5; },
                20000))
                << c.what;
            continue;
        }
        // One clear line, not a retry loop.
        EXPECT_EQ(rec.err.count(c.line), 1) << c.what << ": " << rec.err.toStdString();
        EXPECT_LT(timer.elapsed(), 30000) << c.what;
        EXPECT_TRUE(sub.on(QString(topic + "/reading").toStdString()).empty()) << c.what;
    }
}

// A broker restarted under a TLS connection: the client connects again (a handshake with
// the broker gone must not leave it waiting, nor a write to the closed socket end it).
TEST(PublishSecurity, TlsConnectionComesBackAfterABrokerRestart) {
    Certificates certs;
    ASSERT_TRUE(certs.ok);
    const int tlsPort = freePort();
    MosquittoBroker broker(tlsConfig(certs, tlsPort));
    ASSERT_TRUE(broker.start(tlsPort));
    Subscriber sub(broker.port(), "lab/tlsrestart/reading");
    ASSERT_TRUE(sub.waitSubscribed());
    QTemporaryDir spool;
    CliRecorder rec({"--sim", "--mqtt", QStringLiteral("mqtts://127.0.0.1:%1").arg(tlsPort),
                     "--mqtt-cafile", certs.path("ca.crt"), "--mqtt-cert",
                     certs.path("client.crt"), "--mqtt-key", certs.path("client.key"),
                     "--mqtt-topic", "lab/tlsrestart", "--mqtt-spool", spool.path(),
                     "--mqtt-timeout", "60"});
    ASSERT_TRUE(waitFor([&] { return sub.messages().size() >= 3; }, 30000));
    broker.stop();
    rec.waitRows(rec.rows.size() + 6);
    ASSERT_TRUE(broker.start(tlsPort));
    const int printedBefore = (rec.poll(), rec.rows.size());
    ASSERT_TRUE(waitFor(
        [&] {
            rec.poll();
            const auto s = seqsBySession(payloads(sub.messages()));
            return !s.empty() && s.begin()->second.back() > printedBefore;
        },
        90000))
        << rec.err.toStdString();
    rec.signal(SIGTERM);
    ASSERT_EQ(rec.finish(), 0) << rec.err.toStdString();
    ASSERT_TRUE(waitFor(
        [&] {
            const auto s = seqsBySession(payloads(sub.messages()));
            return allArrivedInOrder(s.begin()->second, rec.numbers());
        },
        30000));
}
