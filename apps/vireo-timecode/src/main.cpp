// vireo-timecode: watch the timecode arriving on an audio input (LTC) or a MIDI input (MTC),
// or check the LTC of a recording, while setting up a show.

#include <algorithm>
#include <cstdio>
#include <list>
#include <string>

#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <vxltc/ltccomm.h>
#include <vxltc/ltcrecording.h>
#include <vxmtc/mtccomm.h>

#include "signalwatcher.h"
#include "timecodeprinter.h"

namespace {

using vireo::timecode::TimecodePrinter;

// Exit status for a command line the tool cannot use; a failed read or open returns 1 and success
// 0.
constexpr int kUsageError = 2;

// Writes the problem, a blank line and the full help text to stderr, then gives main the status to
// return.
int usageError(const QCommandLineParser& parser, const QString& problem) {
    std::fprintf(stderr, "vireo-timecode: %s\n\n%s", qPrintable(problem),
                 qPrintable(parser.helpText()));
    return kUsageError;
}

// Exact, case-sensitive match against the names the comm object listed, so an unknown name becomes
// a usage error (status 2) before any connection is tried.
bool hasDevice(const std::list<std::string>& devices, const std::string& name) {
    return std::find(devices.begin(), devices.end(), name) != devices.end();
}

// An empty list still prints its title, followed by "(none)".
void printDevices(const char* title, const std::list<std::string>& devices) {
    std::printf("%s\n", title);
    if (devices.empty()) {
        std::printf("  (none)\n");
    }
    for (const auto& device : devices) {
        std::printf("  %s\n", device.c_str());
    }
}

// Each comm object is made only to enumerate its inputs and never connects; the result is 0 even
// when both lists are empty.
int listDevices() {
    vx::ltc::LTCComm ltc;
    printDevices("Audio inputs (ltc):", ltc.getDeviceInfo());
    vx::mtc::MTCComm mtc;
    printDevices("MIDI inputs (mtc):", mtc.getDeviceInfo());
    return 0;
}

// Each decoded frame is printed as the WAV is read. A file that cannot be read gives 1 with the
// decoder's error text, and a readable file in which the printer counted no frames also gives 1.
int decodeRecording(const std::string& path, TimecodePrinter& printer) {
    std::string error;
    const bool read = vx::ltc::decodeWavRecording(
        path,
        [&printer](const vx::ltc::SLTCTimeCodeInfo& t, int rate) {
            printer.print(t.hours, t.minutes, t.seconds, t.frames, rate);
        },
        &error);
    if (!read) {
        std::fprintf(stderr, "vireo-timecode: cannot read %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    if (printer.printed() == 0) {
        std::fprintf(stderr, "vireo-timecode: no timecode found in %s\n", path.c_str());
        return 1;
    }
    return 0;
}

// Runs the event loop until Ctrl-C, SIGTERM or the optional time limit.
int watch(QCoreApplication& application, int seconds) {
    // The lambda ignores the signal number; any termination request only makes exec return.
    vireo::apps::SignalWatcher watcher;
    QObject::connect(&watcher, &vireo::apps::SignalWatcher::terminationRequested, &application,
                     [&application](int) { application.quit(); });
    // The default of 0 sets no timer; for example, --seconds 5 quits the loop after 5000 ms.
    if (seconds > 0) {
        QTimer::singleShot(seconds * 1000, &application, &QCoreApplication::quit);
    }
    return application.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vireo-timecode"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Shows the timecode an input receives.\n\n"
        "  list              audio inputs (for LTC) and MIDI inputs (for MTC)\n"
        "  ltc DEVICE        LTC decoded from the audio input DEVICE\n"
        "  ltc --file WAV    LTC decoded from a recording\n"
        "  mtc DEVICE        MTC assembled from the MIDI input DEVICE");
    parser.addHelpOption();
    parser.addPositionalArgument("command", "list, ltc or mtc");
    const QCommandLineOption file("file", "Decode LTC from the WAV recording FILE.", "FILE");
    const QCommandLineOption seconds("seconds", "Stop after S seconds (default: until Ctrl-C).",
                                     "S", "0");
    const QCommandLineOption lines("lines", "One line per frame even on a terminal.");
    parser.addOptions({file, seconds, lines});
    // Handles --help and unknown options itself, exiting before any of the checks below.
    parser.process(application);

    const QStringList arguments = parser.positionalArguments();
    // With no positional arguments this is an empty string, which leads to "a command is needed".
    const QString command = arguments.value(0);
    bool secondsValid = false;
    // Checked before the command is looked at, so "ltc --seconds soon x" fails here with status 2
    // without any device lookup; toInt also fails on text or out-of-range numbers, and negatives
    // are rejected separately.
    const int limit = parser.value(seconds).toInt(&secondsValid);
    if (!secondsValid || limit < 0) {
        return usageError(parser, QStringLiteral("--seconds needs a whole number of seconds"));
    }
    // Lines are rewritten in place only when stdout is a terminal and --lines is absent; piped
    // output, as in the tests, gets one line per frame.
    TimecodePrinter printer(stdout, ::isatty(STDOUT_FILENO) && !parser.isSet(lines));

    // "list" with extra arguments falls through to the "unexpected arguments" error.
    if (command == QLatin1String("list") && arguments.size() == 1) {
        return listDevices();
    }
    // --file is accepted only with ltc and no device name; "ltc --file W DEVICE" or "mtc --file W"
    // reach the usage error below.
    if (command == QLatin1String("ltc") && parser.isSet(file) && arguments.size() == 1) {
        return decodeRecording(parser.value(file).toStdString(), printer);
    }
    // For example, a bare "ltc" has one argument and no --file, so it reports "unexpected
    // arguments", while no arguments at all reports "a command is needed".
    if ((command != QLatin1String("ltc") && command != QLatin1String("mtc")) ||
        arguments.size() != 2 || parser.isSet(file)) {
        return usageError(parser, command.isEmpty() ? QStringLiteral("a command is needed")
                                                    : QStringLiteral("unexpected arguments"));
    }

    const std::string device = arguments.at(1).toStdString();
    if (command == QLatin1String("ltc")) {
        vx::ltc::LTCComm ltc;
        if (!hasDevice(ltc.getDeviceInfo(), device)) {
            return usageError(parser,
                              QStringLiteral("no audio input named '%1' (see: vireo-timecode list)")
                                  .arg(arguments.at(1)));
        }
        // The printer is captured by reference; it lives in main until after the event loop
        // returns.
        ltc.signalTimeCode.connect([&printer](vx::ltc::SLTCTimeCodeInfo t, int rate) {
            printer.print(t.hours, t.minutes, t.seconds, t.frames, rate);
        });
        // The printing slot is attached before the device is connected, so frames published right
        // after connecting reach the printer.
        ltc.connectDevice(device);
        return watch(application, limit);
    }
    vx::mtc::MTCComm mtc;
    if (!hasDevice(mtc.getDeviceInfo(), device)) {
        return usageError(parser,
                          QStringLiteral("no MIDI input named '%1' (see: vireo-timecode list)")
                              .arg(arguments.at(1)));
    }
    mtc.signalTimeCode.connect([&printer](vx::mtc::SMTCTimeCodeInfo t, int rate) {
        printer.print(t.hours, t.minutes, t.seconds, t.frames, rate);
    });
    // A MIDI input that cannot be opened gives status 1 instead of starting the loop.
    if (!mtc.connectDevice(device)) {
        std::fprintf(stderr, "vireo-timecode: cannot open the MIDI input '%s'\n", device.c_str());
        return 1;
    }
    const int result = watch(application, limit);
    // Runs after the loop ends, whether it was stopped by a signal or by the time limit.
    mtc.disconnectDevice(device);
    return result;
}
