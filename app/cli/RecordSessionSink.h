#pragma once

#include "MeterReading.h"
#include "RecordRow.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// One recorded row as a live recording hands it on.
struct RecordedRow {
    qint64 seq = 0;      // the row's NO, from 1
    qint64 utcMSecs = 0; // when it was recorded
    const RecordRowTexts* texts = nullptr;
    const MeterReading* reading = nullptr;
};

// What a live recording feeds besides its printed rows and its record file (live sorting,
// publishing). Main thread only; rows come in order.
class RecordSessionSink {
public:
    virtual ~RecordSessionSink() = default;

    // Once the meter is open, before the first row; meterId is the bridge's serial number
    // or the port's name. False ends the recording with status 1 (the sink has said why on
    // standard error).
    virtual bool start(const QString& meterId) {
        Q_UNUSED(meterId);
        return true;
    }
    virtual void row(const RecordedRow& row) = 0;
    // After the recording ended and the record file is written; may run the event loop for
    // a while. Returns the exit status it asks for, 0 for none.
    virtual int finish() { return 0; }

    // Set by the session before start(): ends the recording with this status and message
    // (a permanent error found on the way).
    std::function<void(int code, const QString& message)> fail;
};
