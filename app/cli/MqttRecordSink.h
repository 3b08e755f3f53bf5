/*
 * Forwards each recorded row to an MQTT publisher. start builds the publisher with the meter id
 * and routes its messages and refusals. row passes a row on only while a publisher exists. finish
 * returns the publisher's status, or 0 when start never succeeded.
 */
#pragma once

#include "PublishOptions.h"
#include "ReadingPublisher.h"
#include "RecordSessionSink.h"

#include <QString>

#include <cstdio>
#include <memory>

// velor-cli record --mqtt: each recorded row goes to the publisher; its lines go to
// standard error, a refusal by the broker ends the recording with status 1.
class MqttRecordSink : public RecordSessionSink {
public:
    explicit MqttRecordSink(MqttSettings settings) : m_settings(std::move(settings)) {}

    bool start(const QString& meterId) override {
        ReadingPublisher::Settings settings;
        settings.mqtt = m_settings;
        settings.meterId = meterId;
        m_publisher = std::make_unique<ReadingPublisher>(std::move(settings));
        m_publisher->say = [](const QString& line) { print(line); };
        // A refusal ends the session with status 1, but only when the session has set fail.
        m_publisher->refused = [this](const QString& message) {
            if (fail) {
                fail(1, message);
            }
        };
        QString error;
        if (!m_publisher->start(&error)) {
            print(error);
            // Dropping the publisher makes later row and finish calls do nothing.
            m_publisher.reset();
            return false;
        }
        return true;
    }
    void row(const RecordedRow& row) override {
        if (m_publisher) {
            m_publisher->add(row.seq, row.utcMSecs, *row.texts, row.reading && row.reading->hold);
        }
    }
    int finish() override { return m_publisher ? m_publisher->finish() : 0; }

private:
    static void print(const QString& line) {
        std::fprintf(stderr, "velor-cli: %s\n", qPrintable(line));
    }

    MqttSettings m_settings;
    std::unique_ptr<ReadingPublisher> m_publisher;
};
