#include "DecodeCommand.h"

#include "CliOptions.h"
#include "CliOutput.h"
#include "CliRows.h"
#include "CommandLine.h"
#include "LocaleSeparators.h"
#include "MeterDecoder.h"
#include "MeterStream.h"
#include "RecordFileWriter.h"
#include "RecordTable.h"

#include <QFile>
#include <QLocale>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The options and help of decode; the caller parses.
void describeDecode(CommandLine* line) {
    addRowOptions(line,
                  QStringLiteral("write the rows to FILE instead of standard output, in the form "
                                 "its extension names: .txt or .xls the tab-separated record "
                                 "file, .xml the XML data packet, .csv, .jsonl; - is standard "
                                 "output"));
    line->addOption(QCommandLineOption(
        QStringLiteral("hex"), QStringLiteral("the input is hexadecimal text, not bytes")));
    line->setMaxPositionals(1);
}

// Bytes taken from the input at once. The assembler holds a whole read besides the
// partial frame left from the one before, so a read never pushes bytes out of it.
constexpr std::size_t readSize = 64 * 1024;

int hexNibble(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Turns hexadecimal text into bytes; blanks and line breaks between digits are
// ignored, a lone last digit waits for the next chunk.
class HexReader {
public:
    // False at the first character that is neither a digit nor a blank; *bad is that
    // character and *offset its place in the whole text.
    bool feed(const char* text, std::size_t n, std::vector<std::uint8_t>* bytes, char* bad,
              std::uint64_t* offset) {
        for (std::size_t i = 0; i < n; ++i, ++m_offset) {
            const char c = text[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
                continue;
            }
            const int v = hexNibble(c);
            if (v < 0) {
                *bad = c;
                *offset = m_offset;
                return false;
            }
            if (m_high < 0) {
                m_high = v;
            } else {
                bytes->push_back(static_cast<std::uint8_t>(m_high << 4 | v));
                m_high = -1;
            }
        }
        return true;
    }
    bool pending() const { return m_high >= 0; }

private:
    int m_high = -1;
    std::uint64_t m_offset = 0;
};

// "'z'" for a printable character, "byte 0xE9" for any other, so a terminal never
// receives a raw control or half a multibyte character.
std::string describeCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    char text[16];
    if (u > 0x20 && u < 0x7F) {
        std::snprintf(text, sizeof text, "'%c'", c);
    } else {
        std::snprintf(text, sizeof text, "byte 0x%02X", u);
    }
    return text;
}

// Standard input or an opened file read as the bytes come: one read(2) per call, so a
// live stream (a pipe, a serial port) gives its rows at once instead of after 64 KiB.
class DescriptorInput : public QIODevice {
public:
    explicit DescriptorInput(int fd) : m_fd(fd) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        for (;;) {
            const ssize_t n = ::read(m_fd, data, static_cast<std::size_t>(maxSize));
            if (n >= 0) {
                return n; // 0: the end
            }
            if (errno != EINTR) {
                setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
                return -1;
            }
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int m_fd;
};

// An opened file, closed at the end of the scope.
struct FileDescriptor {
    int fd = -1;
    FileDescriptor() = default;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Writes out the rest of the output; 1 with a message when any write failed.
int finishOutput(CliOutput* out, int code) {
    if (!out->flush()) {
        std::fprintf(stderr, "velor-cli: cannot write the output: %s\n",
                     qPrintable(out->errorText()));
        return code != 0 ? code : 1;
    }
    return code;
}

} // namespace

int runDecodeCommand(const QStringList& args) {
    // A reader that went away is a failed write like any other: reported, not a
    // silent death by signal.
    std::signal(SIGPIPE, SIG_IGN);
    DescriptorInput standardInput(STDIN_FILENO);
    return runDecodeCommand(args, &standardInput, STDOUT_FILENO);
}

std::unique_ptr<CommandLine> decodeCommandLine() {
    auto line = std::make_unique<CommandLine>(QStringLiteral("velor-cli"), QStringLiteral("decode"),
                     QStringLiteral("[OPTION]... [FILE]"),
                     QStringLiteral("Reads the meter's raw bytes from FILE (or standard input, "
                                    "also for -) and\nprints one line per recorded frame; "
                                    "tab-separated: NO Time MMode MValue MUnit\nSMode SValue "
                                    "SUnit Freq."));
    describeDecode(line.get());
    return line;
}

int runDecodeCommand(const QStringList& args, QIODevice* standardInput, int outputFd) {
    const std::unique_ptr<CommandLine> command = decodeCommandLine();
    CommandLine& line = *command;
    if (const std::optional<int> code = line.parse(args)) {
        return *code;
    }
    CliRowOptions o;
    if (const int code = readRowOptions(line, &o); code != 0) {
        return code;
    }
    const QString path = line.positionalArguments().value(0);
    const bool hex = line.isSet(QStringLiteral("hex"));
    // Rows go to a record file through the table, or as lines to standard output or a file.
    const bool recordFile = o.outputForm == CliFileForm::RecordText ||
                            o.outputForm == CliFileForm::RecordXml;
    if (o.outputForm) {
        const CliRowFormat fileFormat = o.outputForm == CliFileForm::Csv     ? CliRowFormat::Csv
                                        : o.outputForm == CliFileForm::Jsonl ? CliRowFormat::Jsonl
                                                                             : CliRowFormat::Tsv;
        if (o.formatGiven && o.format != fileFormat) {
            return line.usageError(
                QStringLiteral("--format %1 does not match the extension of %2")
                    .arg(line.value(QStringLiteral("format")), o.output));
        }
        o.format = fileFormat;
    }
    FileDescriptor outputFile;
    if (o.outputForm && !recordFile) {
        outputFile.fd = ::open(QFile::encodeName(o.output).constData(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (outputFile.fd < 0) {
            std::fprintf(stderr, "velor-cli: cannot write %s: %s\n", qPrintable(o.output),
                         std::strerror(errno));
            return 1;
        }
        outputFd = outputFile.fd;
    }
    CliOutput out = CliOutput::forDescriptor(outputFd);

    QFile file;
    std::optional<DescriptorInput> fileInput;
    QIODevice* input = standardInput;
    if (!path.isEmpty() && path != u"-") {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            std::fprintf(stderr, "velor-cli: cannot read %s: %s\n", qPrintable(path),
                         qPrintable(file.errorString()));
            return 1;
        }
        input = &fileInput.emplace(file.handle());
    }

    const QChar timeSeparator = localeTimeSeparator(QLocale::system());
    CliRowPrinter printer(&out, timeSeparator);
    printer.setFormat(o.format, o.decimalSeparator);
    RecordTable table;
    CliTableRecorder recorder(&table, timeSeparator);
    MeterDecoder decoder(o.decimalSeparator, recordFile ? static_cast<DecoderHooks*>(&recorder)
                                                        : static_cast<DecoderHooks*>(&printer));
    if (!recordFile) {
        printer.begin();
    }
    decoder.setRepeat(!o.changes);
    MeterStream stream(&decoder, readSize + FrameAssembler::defaultCapacity);
    HexReader hexReader;
    std::vector<char> chunk(readSize);
    std::vector<std::uint8_t> bytes;
    while (!out.failed()) {
        const qint64 n = input->read(chunk.data(), static_cast<qint64>(chunk.size()));
        if (n < 0) {
            std::fprintf(stderr, "velor-cli: read error: %s\n", qPrintable(input->errorString()));
            return finishOutput(&out, 1);
        }
        if (n == 0) {
            break;
        }
        const std::uint8_t* data = reinterpret_cast<const std::uint8_t*>(chunk.data());
        std::size_t count = static_cast<std::size_t>(n);
        if (hex) {
            bytes.clear();
            char bad = 0;
            std::uint64_t offset = 0;
            const bool good = hexReader.feed(chunk.data(), count, &bytes, &bad, &offset);
            // The rows of the digits before a fault are still decoded and printed.
            stream.serialChunk(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            while (stream.extractFrame()) {
            }
            if (!good) {
                std::fprintf(stderr, "velor-cli: not hexadecimal text at offset %llu: %s\n",
                             static_cast<unsigned long long>(offset),
                             describeCharacter(bad).c_str());
                return finishOutput(&out, 1);
            }
            continue;
        }
        // A file is not paced like the meter: take out every frame the chunk completes.
        stream.serialChunk(data, static_cast<std::uint32_t>(count));
        while (stream.extractFrame()) {
        }
    }
    if (const int code = finishOutput(&out, 0); code != 0) {
        return code;
    }
    if (hex && hexReader.pending()) {
        std::fputs("velor-cli: odd number of hexadecimal digits; the last one is ignored\n",
                   stderr);
    }
    if (!recordFile && outputFile.fd >= 0) {
        if (::fsync(outputFile.fd) != 0 && errno != EINVAL) {
            std::fprintf(stderr, "velor-cli: cannot write %s: %s\n", qPrintable(o.output),
                         std::strerror(errno));
            return 1;
        }
        std::fprintf(stderr, "velor-cli: %lld rows written to %s\n",
                     static_cast<long long>(printer.rows()), qPrintable(o.output));
    }
    if (recordFile) {
        const RecordSaveResult saved = saveRecordFile(table, o.output);
        if (!saved.ok) {
            std::fprintf(stderr, "velor-cli: could not save %s: %s\n", qPrintable(saved.fileName),
                         qPrintable(saved.error));
            return 1;
        }
        std::fprintf(stderr, "velor-cli: %d rows written to %s\n", table.rowCount(),
                     qPrintable(saved.fileName));
    }
    return 0;
}
