/*
 * Tests the TK_* logging path: the location suffix and its base-name handling, scope naming for
 * lambdas, guarded calls, and per-macro levels. It also tests SpdlogApplication's console
 * fallback, its rotating file sink, and a threaded stress of logger swaps. Most tests hold a
 * LogCapture so lines can be read back. All tests share the process-wide singleton, and each
 * returns it to the console logger through a capture's destructor or an explicit shutdownLogger.
 */
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tkspdlog/guarded.h"
#include "tkspdlog/testing/logcapture.h"
#include "tkspdlog/tklog.h"

namespace {

using TK::testing::LogCapture;

TEST(TkLog, LineEndsWithLocationSuffix) {
    LogCapture capture;
    // The TK_WARN on the next line records this line number. GoogleTest runs a test body as a
    // member function named TestBody, which is what __func__ reports.
    const int line = __LINE__ + 1;
    TK_WARN("can not find center control msg type: {}", 77);

    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, spdlog::level::warn);
    EXPECT_EQ(lines[0].text,
              "can not find center control msg type: 77 \n //tkspdlog_test.cpp:"
              "TestBody()#" +
                  std::to_string(line) + ".");
}

TEST(TkLog, SuffixUsesBaseNameOfAnyPathForm) {
    struct Case {
        const char* file;
        const char* expected;
    };
    // All three path forms, Unix, Windows and bare, must reduce to the same base name.
    const Case cases[] = {
        {"/src/libs/a/dispatch.cpp", " \n //dispatch.cpp:f()#7."},
        {"C:\\src\\libs\\dispatch.cpp", " \n //dispatch.cpp:f()#7."},
        {"dispatch.cpp", " \n //dispatch.cpp:f()#7."},
    };
    for (const auto& c : cases) {
        fmt::memory_buffer out;
        TK::appendLocationSuffix(out, {c.file, "f", 7});
        EXPECT_EQ(fmt::to_string(out), c.expected) << c.file;
    }
}

TEST(TkLog, LambdasLogUnderTheNameOfTheirScope) {
    LogCapture capture;
    const auto fromLambda = [] { TK_WARN("x"); };
    const auto function = [&capture] {
        const std::string text = capture.lines().back().text;
        // Takes the text between the first ':' and "()#", the function part of the suffix. For
        // example, "x \n //tkspdlog_test.cpp:playProgram()#635." gives "playProgram".
        return text.substr(text.find(':') + 1, text.find("()#") - text.find(':') - 1);
    };
    fromLambda();
    EXPECT_EQ(function(), "operator()");
    {
        TK::LogScope scope("playProgram");
        fromLambda();
        EXPECT_EQ(function(), "playProgram");
        {
            TK::LogScope inner("onGetProgramList");
            fromLambda();
            EXPECT_EQ(function(), "onGetProgramList");
        }
        fromLambda();
        EXPECT_EQ(function(), "playProgram");
        // Named functions keep their own names.
        TK_WARN("y");
        // TK_WARN("y") was written directly in TestBody, so __func__ is "TestBody" and the open
        // scope does not replace it.
        EXPECT_EQ(function(), "TestBody");
        // Another thread has no scope.
        std::thread([&] { fromLambda(); }).join();
        EXPECT_EQ(function(), "operator()");
    }
    fromLambda();
    EXPECT_EQ(function(), "operator()");
}

TEST(TkLog, GuardedCallsStopWhatIsThrown) {
    LogCapture capture;
    // A call that does not throw returns its own value and logs nothing, so only the two failures
    // below appear at error level.
    EXPECT_EQ(TK::callGuarded("answer", 0, [] { return 42; }), 42);
    EXPECT_EQ(TK::callGuarded("parse", -1, []() -> int { throw std::runtime_error("bad"); }), -1);
    // An int is not a std::exception, so it is caught by the catch-all branch and reported as
    // "unknown exception".
    TK::callGuarded("slot", [] { throw 7; });
    EXPECT_EQ(capture.messages(spdlog::level::err),
              (std::vector<std::string>{"parse: unexpected exception: bad",
                                        "slot: unexpected exception: unknown exception"}));
}

TEST(TkLog, EachMacroLogsAtItsLevel) {
    LogCapture capture;
    TK_TRACE("t");
    TK_DEBUG("d");
    TK_INFO("i");
    TK_WARN("w");
    TK_ERROR("e");
    TK_CRITICAL("c");

    const auto lines = capture.lines();
    const spdlog::level::level_enum expected[] = {spdlog::level::trace, spdlog::level::debug,
                                                  spdlog::level::info,  spdlog::level::warn,
                                                  spdlog::level::err,   spdlog::level::critical};
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].level, expected[i]);
    }
}

TEST(SpdlogApplication, LoggerExistsBeforeSetup) {
    auto& application = TK::SpdlogApplication::instance();
    // Resetting first puts the console logger in place whatever earlier tests left behind.
    application.shutdownLogger();
    ASSERT_NE(application.logger(), nullptr);
    TK_INFO("written to the console before any setup");
}

TEST(SpdlogApplication, RotatingFileSinkReceivesLines) {
    // The process id in the directory name keeps concurrent test runs from sharing a file.
    const auto dir =
        std::filesystem::temp_directory_path() / ("tkspdlog_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "service.log";

    auto& application = TK::SpdlogApplication::instance();
    ASSERT_TRUE(application.appendRotatingFileSink(file.string(), 1024 * 1024, 2));
    application.setupLogger("file-test");
    TK_INFO("program index = {}", 3);
    // shutdownLogger flushes the info line before the file is read; flush_on(warn) alone would not
    // flush it.
    application.shutdownLogger();

    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_NE(content.str().find("program index = 3 \n //tkspdlog_test.cpp:"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(SpdlogApplication, UnwritableFileSinkIsRefused) {
    // The rotating sink cannot be created there, so spdlog_ex is caught and false is returned; the
    // reason goes to the current logger.
    EXPECT_FALSE(TK::SpdlogApplication::instance().appendRotatingFileSink(
        "/proc/definitely/not/here.log", 1024, 1));
}

}  // namespace

// Threads writing while captures come and go: a replaced logger and its sinks
// must be torn down by the thread that replaced them, never by a writer.
TEST(SpdlogApplicationThreading, CapturesComeAndGoWhileThreadsLog) {
    // Four writers log at debug level nonstop while each round builds and tears down a capture,
    // which swaps the logger twice.
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i) {
        writers.emplace_back([&, i] {
            while (!stop.load()) {
                TK_DEBUG("writer {}", i);
                written.fetch_add(1);
            }
        });
    }
    for (int round = 0; round < 200; ++round) {
        LogCapture logs;
        const int before = written.load();
        // Waits for at least 8 more writes, so writing overlaps the time the capture's logger is
        // in place.
        while (written.load() < before + 8) {
            std::this_thread::yield();
        }
        // Any debug line recorded during a round must come from a writer; nothing else logs at
        // debug level here.
        for (const auto& text : logs.messages(spdlog::level::debug)) {
            EXPECT_EQ(text.rfind("writer ", 0), 0u) << text;
        }
    }
    // Writers check `stop` on each loop, so they end before the join.
    stop = true;
    for (auto& writer : writers) {
        writer.join();
    }
}
