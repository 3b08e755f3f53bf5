// velor-cli simulate: the simulated meter on a new pseudo-terminal. The frames of the
// meter model that feeds the emulated bridge go out at the meter's own pace (a frame
// about every half second, each byte at 9600 baud), so any program that reads a serial
// port can read the meter from the terminal's name.
#include "SimulateCommand.h"

#include "LineSource.h"
#include "MeterSource.h"
#include "PartsModel.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// The largest value --seconds takes: 2000000 s, a little over 23 days.
constexpr std::int64_t maxSeconds = 2000000;

// Raised by the signal handler and polled by waitUntil every 50 ms at most; atomic because a
// signal handler writes it while the loop reads it.
std::atomic<bool> stopRequested{false};

// Installed for SIGINT and SIGTERM; it only raises the flag, so the write loop ends between two
// bytes and the summary still gets printed.
extern "C" void onStop(int) {
    stopRequested.store(true);
}

#ifdef Q_OS_UNIX

// The two sides of a pseudo-terminal in raw mode: this program writes the meter's bytes
// into the master; the terminal side stays open here too, so its line settings hold
// while readers come and go.
struct Terminal {
    // Both descriptors stay -1 until openpty succeeds, so the destructor closes only what was
    // opened.
    int master = -1;
    int terminal = -1;
    QString name;

    // Fills master, terminal and name; false when no pseudo-terminal can be made, with errno as
    // openpty left it for the caller's message.
    bool open() {
        char path[256] = {};
        if (::openpty(&master, &terminal, path, nullptr, nullptr) != 0) {
            return false;
        }
        // Raw mode gives no echo, no line editing and no byte translation, so readers get the
        // frames' bytes exactly as written.
        termios tio{};
        ::tcgetattr(terminal, &tio);
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B9600);
        ::tcsetattr(terminal, TCSANOW, &tio);
        // A full buffer drops bytes instead of stopping the meter.
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        // The path of the terminal side, which other programs open as their serial port.
        name = QString::fromLocal8Bit(path);
        return true;
    }
    ~Terminal() {
        if (terminal >= 0) {
            ::close(terminal);
        }
        if (master >= 0) {
            ::close(master);
        }
    }
    // One byte onto the line; false when nobody read the buffer full (the byte is lost).
    bool put(std::uint8_t byte) const {
        // Retries only after EINTR; a full buffer makes the non-blocking write fail with no byte
        // written, and that byte counts as lost.
        for (;;) {
            const ssize_t n = ::write(master, &byte, 1);
            if (n == 1) {
                return true;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
    }
};

#endif

} // namespace

// The same definition serves parsing and --help.
std::unique_ptr<CommandLine> simulateCommandLine() {
    auto line = std::make_unique<CommandLine>(
        QStringLiteral("velor-cli"), QStringLiteral("simulate"), QStringLiteral("[OPTION]..."),
        QStringLiteral(
            "Creates a pseudo-terminal, prints its name on the first line of the output\n"
            "and writes the simulated meter's frames into it at the meter's pace (9600\n"
            "baud, 8-N-1, a frame about every half second) until interrupted (Ctrl-C).\n"
            "Read it with 'velor-cli record --port NAME' or 'velor-demo NAME'. Bytes that\n"
            "no program reads are dropped once the terminal's buffer is full, as on a\n"
            "real line."));
    // The value is checked later, from 1 to maxSeconds; without it the meter runs until a signal
    // stops it.
    line->addOption(QCommandLineOption({QStringLiteral("s"), QStringLiteral("seconds")},
                                       QStringLiteral("stop after S seconds"),
                                       QStringLiteral("S")));
    line->addOption(QCommandLineOption(
        QStringLiteral("seed"), QStringLiteral("another run of the meter's noise (default 1)"),
        QStringLiteral("N")));
    line->addOption(QCommandLineOption(
        QStringLiteral("parts"),
        QStringLiteral("play a sorting session instead: parts drawn around the nominal "
                       "(100nF:5%, 4.7mH:1%, 1kOhm:2%) one after another, OPEN between them, a "
                       "few settling readings, then a steady value; now and then a part with a "
                       "poor D, Q or θ, or one that never settles"),
        QStringLiteral("NOMINAL:TOL%")));
    return line;
}

// Parses and checks the options, opens the terminal, announces its name, then writes the meter's
// bytes paced by its clock until a stop. Returns the parser's code, the usage error's code, 1
// without a pseudo-terminal, else 0.
int runSimulateCommand(const QStringList& args) {
    const std::unique_ptr<CommandLine> command = simulateCommandLine();
    CommandLine& options = *command;
    // A value here means the command ends at once, as after --help or a parse error.
    if (const std::optional<int> code = options.parse(args)) {
        return *code;
    }
    std::int64_t seconds = 0;
    std::uint32_t seed = 1;
    // seedGiven lets a --parts session keep the plan's own seed unless --seed is given.
    bool seedGiven = false;
    std::optional<hidtouart::PartsPlan> parts;
    if (options.isSet(QStringLiteral("seconds"))) {
        const std::optional<qint64> v =
            CommandLine::wholeNumber(options.value(QStringLiteral("seconds")), 1, maxSeconds);
        if (!v) {
            return options.usageError(
                QStringLiteral("--seconds needs a whole number from 1 to %1").arg(maxSeconds));
        }
        seconds = *v;
    }
    if (options.isSet(QStringLiteral("seed"))) {
        const std::optional<qint64> v =
            CommandLine::wholeNumber(options.value(QStringLiteral("seed")), 0, UINT32_MAX);
        if (!v) {
            return options.usageError(QStringLiteral("--seed needs a whole number"));
        }
        seed = static_cast<std::uint32_t>(*v);
        seedGiven = true;
    }
    if (options.isSet(QStringLiteral("parts"))) {
        parts = hidtouart::parsePartsPlan(options.value(QStringLiteral("parts")).toStdString());
        if (!parts) {
            return options.usageError(
                QStringLiteral("--parts needs NOMINAL:TOLERANCE%, such as 100nF:5%"));
        }
    }
#ifdef Q_OS_UNIX
    Terminal line;
    if (!line.open()) {
        std::fprintf(stderr, "velor-cli: cannot create a pseudo-terminal (errno %d)\n", errno);
        return 1;
    }
    // The name goes alone on the first line of standard output, flushed, so a script reading
    // through a pipe gets it before any bytes flow; all other messages go to standard error.
    std::printf("%s\n", qPrintable(line.name));
    std::fflush(stdout);
    std::fprintf(stderr, "velor-cli: simulated meter on %s (9600 baud, 8-N-1); Ctrl-C ends it\n",
                 qPrintable(line.name));
    // Cleared before the handlers go in, so only a signal from here on stops the loop.
    stopRequested = false;
    std::signal(SIGINT, onStop);
    std::signal(SIGTERM, onStop);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // Without --seconds the end is the clock's maximum, which Clock::now() never reaches.
    const Clock::time_point end =
        seconds > 0 ? start + std::chrono::seconds(seconds) : Clock::time_point::max();
    // Sleeps until the given time on the meter's clock; false when told to stop first.
    const auto waitUntil = [&](std::uint64_t us) {
        // For example, a byte due 120 ms from now is waited for in slices of 50, 50 and 20 ms,
        // with a check for a stop or the end before each slice.
        const Clock::time_point at = start + std::chrono::microseconds(us);
        while (Clock::now() < at) {
            if (stopRequested.load() || Clock::now() >= end) {
                return false;
            }
            std::this_thread::sleep_until(
                std::min(at, Clock::now() + std::chrono::milliseconds(50)));
        }
        // Checked again after the last slice, so a stop that came during it stops the byte from
        // being written.
        return !stopRequested.load() && Clock::now() < end;
    };

    std::unique_ptr<hidtouart::LineSource> meter;
    if (parts) {
        // The seed goes into the plan only when --seed was given.
        if (seedGiven) {
            parts->seed = seed;
        }
        meter = std::make_unique<hidtouart::PartsSource>(*parts, 0);
    } else {
        meter = std::make_unique<hidtouart::MeterSource>(0, seed);
    }
    std::uint64_t framesSent = 0;
    std::uint64_t bytesLost = 0;
    bool running = true;
    // Each burst is one frame. Its bytes go out one by one, each only once its time is reached:
    // burst.startUs plus byteDoneUs(i), measured from start on the meter's microsecond clock. A
    // frame counts as sent when the loop reached all its bytes, even if some were dropped.
    while (running) {
        const hidtouart::LineBurst burst = meter->takeBurst();
        for (std::size_t i = 0; i < burst.bytes.size() && running; ++i) {
            running = waitUntil(burst.startUs + hidtouart::byteDoneUs(i));
            if (running && !line.put(burst.bytes[i])) {
                ++bytesLost;
            }
        }
        if (running) {
            ++framesSent;
        }
    }
    // The default handlers are back, so a later Ctrl-C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::fprintf(stderr, "velor-cli: %llu frames sent",
                 static_cast<unsigned long long>(framesSent));
    if (bytesLost > 0) {
        std::fprintf(stderr, ", %llu bytes dropped while nobody read",
                     static_cast<unsigned long long>(bytesLost));
    }
    std::fputs("\n", stderr);
    // Status 0 whether a signal or --seconds ended the run.
    return 0;
#else
    std::fputs("velor-cli: simulate needs pseudo-terminals, which this system lacks\n", stderr);
    return 1;
#endif
}
