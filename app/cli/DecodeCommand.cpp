#include "DecodeCommand.h"

#include "CliOutput.h"
#include "CliRows.h"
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
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* decodeHelp =
    "usage: velor-cli decode [options] [FILE]\n"
    "Reads the meter's raw bytes from FILE (or standard input) and prints one\n"
    "tab-separated line per recorded frame: NO Time MMode MValue MUnit SMode\n"
    "SValue SUnit Freq.\n"
    "  --changes                record only frames whose value text changed\n"
    "  --decimal-separator C    separator of the value texts (default: locale's)\n"
    "  --hex                    the input is hexadecimal text, not bytes\n"
    "  --output FILE            write the rows to the record file FILE instead\n"
    "                           (.xml: XML data packet; otherwise tab-separated\n"
    "                           text, .xls appended to other extensions)\n"
    "  --help                   show this help\n";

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

struct DecodeOptions {
    bool changes = false;
    bool hex = false;
    bool help = false;
    QChar separator;
    QString path;
    QString output;
};

// 0 when the options are good; otherwise the exit code, the message printed.
int parseDecodeOptions(const QStringList& args, DecodeOptions* o) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--help" || a == u"-h") {
            o->help = true;
            return 0;
        } else if (a == u"--changes") {
            o->changes = true;
        } else if (a == u"--hex") {
            o->hex = true;
        } else if (a == u"--output") {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                std::fputs("velor-cli: --output needs a file name\n", stderr);
                return 2;
            }
            o->output = args[++i];
        } else if (a == u"--decimal-separator") {
            if (i + 1 >= args.size() || args[i + 1].size() != 1) {
                std::fputs("velor-cli: --decimal-separator needs one character\n", stderr);
                return 2;
            }
            o->separator = args[++i].front();
        } else if (a.startsWith(u"--")) {
            std::fprintf(stderr, "velor-cli: unknown option %s (see velor-cli decode --help)\n",
                         qPrintable(a));
            return 2;
        } else if (o->path.isEmpty()) {
            o->path = a;
        } else {
            std::fputs("velor-cli: decode takes at most one FILE\n", stderr);
            return 2;
        }
    }
    return 0;
}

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

int runDecodeCommand(const QStringList& args, QIODevice* standardInput, int outputFd) {
    DecodeOptions o;
    o.separator = localeDecimalSeparator(QLocale::system());
    if (const int code = parseDecodeOptions(args, &o); code != 0) {
        return code;
    }
    CliOutput out = CliOutput::forDescriptor(outputFd);
    if (o.help) {
        out.append(decodeHelp);
        return finishOutput(&out, 0);
    }

    QFile file;
    std::optional<DescriptorInput> fileInput;
    QIODevice* input = standardInput;
    if (!o.path.isEmpty() && o.path != u"-") {
        file.setFileName(o.path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            std::fprintf(stderr, "velor-cli: cannot read %s: %s\n", qPrintable(o.path),
                         qPrintable(file.errorString()));
            return 1;
        }
        input = &fileInput.emplace(file.handle());
    }

    const QChar timeSeparator = localeTimeSeparator(QLocale::system());
    CliRowPrinter printer(&out, timeSeparator);
    RecordTable table;
    CliTableRecorder recorder(&table, timeSeparator);
    MeterDecoder decoder(o.separator, o.output.isEmpty() ? static_cast<DecoderHooks*>(&printer)
                                                         : static_cast<DecoderHooks*>(&recorder));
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
        if (o.hex) {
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
    if (o.hex && hexReader.pending()) {
        std::fputs("velor-cli: odd number of hexadecimal digits; the last one is ignored\n",
                   stderr);
    }
    if (!o.output.isEmpty()) {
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
