/*
 * Tests the printer's formatting and both output modes directly. It also runs the built tool
 * through the shell as a child process, checking the exit status and combined output for decoding
 * a generated WAV, for usage errors and for listing inputs.
 */
#include <cstdio>
#include <functional>

#include <sys/wait.h>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ltcsignal.h"
#include "timecodeprinter.h"

namespace vireo::timecode {
namespace {

struct ToolRun {
    int exitCode;
    std::string output;
};

// The shell parses the raw argument string, so quoting such as 'No Such Port' works; 2>&1 puts the
// error messages into the captured output. The exit code is -1 when popen failed or the child did
// not exit normally.
ToolRun runTool(const std::string& arguments) {
    const std::string command = std::string(VIREO_TIMECODE_BINARY) + " " + arguments + " 2>&1";
    // The pclose deleter closes the pipe on any early exit; release() below hands the pipe to an
    // explicit pclose so its status is kept without closing it twice.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string output;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) {
        output += buffer;
    }
    const int status = pipe ? ::pclose(pipe.release()) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The printer is destroyed at the end of the inner block, before the file is read back, so the
// trailing newline of refresh mode is included.
std::string printedBy(bool refresh, const std::function<void(TimecodePrinter&)>& use) {
    std::FILE* out = std::tmpfile();
    {
        TimecodePrinter printer(out, refresh);
        use(printer);
    }
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;) {
        text.push_back(static_cast<char>(c));
    }
    std::fclose(out);
    return text;
}

TEST(TimecodePrinter, FormatsFieldsWithTwoDigits) {
    EXPECT_EQ(formatTimecode(1, 2, 3, 4, 25), "01:02:03:04 @ 25 fps");
    EXPECT_EQ(formatTimecode(23, 59, 59, 29, 30), "23:59:59:29 @ 30 fps");
}

TEST(TimecodePrinter, LinesOrOneLineRewrittenInPlace) {
    const auto twoTimes = [](TimecodePrinter& printer) {
        printer.print(0, 0, 0, 1, 30);
        printer.print(0, 0, 0, 2, 30);
    };
    EXPECT_EQ(printedBy(false, twoTimes), "00:00:00:01 @ 30 fps\n00:00:00:02 @ 30 fps\n");
    // In refresh mode every line is preceded by \r, and the single newline comes from the
    // destructor.
    EXPECT_EQ(printedBy(true, twoTimes), "\r00:00:00:01 @ 30 fps\r00:00:00:02 @ 30 fps\n");
}

TEST(VireoTimecode, DecodesARecordingFrameByFrame) {
    using namespace vx::ltc::testing;
    QTemporaryDir dir;
    const QString path = dir.filePath("take.wav");
    // Four frames starting at 10:00:59:28 at 30 fps cross a minute: :28, :29, then 10:01:00:00 and
    // :01. The tool prints them one per line because its stdout is a pipe.
    const auto samples = encodeLtc(consecutiveTimes({10, 0, 59, 28}, 4, 30), 30);
    const auto format = pcmFormat(16, QAudioFormat::SignedInt, 2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wavFile(asDeviceBytes(samples, format), format));
    file.close();

    const ToolRun run = runTool("ltc --file " + path.toStdString());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output,
              "10:00:59:28 @ 30 fps\n10:00:59:29 @ 30 fps\n10:01:00:00 @ 30 fps\n"
              "10:01:00:01 @ 30 fps\n");
}

TEST(VireoTimecode, ReportsWhatItCannotDo) {
    const struct {
        const char* arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {"ltc --file /nonexistent.wav", 1, "cannot read /nonexistent.wav"},
        {"", 2, "a command is needed"},
        {"rewind", 2, "unexpected arguments"},
        {"ltc", 2, "unexpected arguments"},
        {"mtc 'No Such Port'", 2, "no MIDI input named 'No Such Port'"},
        {"ltc --seconds soon x", 2, "--seconds needs a whole number"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

// Only the headings are checked, since the inputs on the machine vary; with no devices each
// heading is followed by "(none)".
TEST(VireoTimecode, ListsBothKindsOfInput) {
    const ToolRun run = runTool("list");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Audio inputs (ltc):"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("MIDI inputs (mtc):"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace vireo::timecode
