#pragma once

#include "CliRows.h"
#include "MeterDecoder.h"
#include "MeterStream.h"
#include "RecordSessionSink.h"
#include "RecordTable.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class RecordRowWriter;
class TCComm;
class TCP2110;

// One live recording: a USB or serial link on the Qt Core event loop, its chunks through
// the meter core into printed rows, ended by the limits, an interrupt (Ctrl-C, SIGTERM, a
// hang-up or a closed standard output), or the link lost. A text record file grows row
// by row and is made durable within a quarter of a second; an XML one is written whole
// at the end, its rows growing meanwhile in the same way in a text file beside it
// (xmlRowsFileName), which is removed once the XML file is written.
// GUI (main) thread only.
class RecordSession : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString library; // file name next to the executable, or a path
        QChar decimalSeparator;
        bool changesOnly = false;
        std::int64_t frames = 0;  // 0: no limit
        std::int64_t seconds = 0; // 0: no limit
        int silenceMs = 10000;    // no data this long ends the link
        QString output;           // record file to write; empty: none
        QString port;             // a serial port to record from; empty: a bridge
        QString device;           // the bridge's serial or path; empty: the first bridge
        CliRowFormat format = CliRowFormat::Tsv; // of the printed rows
        std::vector<RecordSessionSink*> sinks; // fed each recorded row; not owned
    };

    explicit RecordSession(Settings settings);
    ~RecordSession() override;

    // Runs until done; the process exit code.
    int run();

    // Where the rows of an XML output are kept while it records: "x.xml.partial.txt".
    static QString xmlRowsFileName(const QString& xmlFileName);

private:
    // Prints each recorded row and hands it to the record file.
    class Rows : public CliRowPrinter {
    public:
        Rows(QChar timeSeparator, RecordTable* table, std::vector<RecordValues>* pending,
             const std::vector<RecordSessionSink*>* sinks);
        void appendRecord(const MeterReading& reading) override;

    private:
        QChar m_timeSeparator;
        const std::vector<RecordSessionSink*>* m_sinks;
        std::optional<CliTableRecorder> m_recorder; // the XML file's table
        std::vector<RecordValues>* m_pending;       // the text file's rows not yet written
    };

    bool openBridge();
    // Points the link at the bridge named by the settings' device; false (after the
    // message) when none matches.
    bool chooseBridge();
    // The sinks' start, once the meter is open; false when one refused.
    bool startSinks(const QString& meterId);
    int finishSinks();
    // RecordSessionSerial.cpp: the serial port named by the settings.
    bool openSerialPort();
    void closeLinks();
    bool openOutput();
    bool writePendingRows();
    bool syncOutput();
    bool finishOutput();
    // The text file cannot be written: the recording ends with status 1.
    void outputFailed(const QString& message);
    void flushStandardOutput();
    void receive(const std::uint8_t* data, std::uint32_t count);
    void finish(int code, const QString& message = {});

    Settings m_settings;
    QString m_outputName; // the output's name as written (".xls" appended where due)
    QString m_source;     // the bridge or port recorded from
    bool m_xml = false;
    std::unique_ptr<RecordTable> m_table;
    std::unique_ptr<RecordRowWriter> m_rowWriter; // the text output, or the XML's rows beside it
    std::vector<RecordValues> m_pending;
    Rows m_printer;
    MeterDecoder m_decoder;
    MeterStream m_stream;
    std::unique_ptr<TCP2110> m_link;
    std::unique_ptr<TCComm> m_serial;
    QTimer m_watchdog;
    QTimer m_limit;
    QTimer m_interruptPoll;
    QTimer m_sync;
    bool m_done = false;
    bool m_outputFailed = false;
    bool m_stdoutClosed = false;
    int m_exitCode = 0;
};
