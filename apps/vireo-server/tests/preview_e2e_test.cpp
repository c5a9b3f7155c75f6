// The preview window of the stage on a real X server (Xvfb), as a user with a display sees it.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "childprocess.h"
#include "e2ewaits.h"
#include "serverprocess.h"

namespace vireo::server::testing {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);
// Qt's X11 platform leaves libdbus allocations behind at exit, which LeakSanitizer reports as
// the server's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeaksChecked = true;
#else
constexpr bool kLeaksChecked = false;
#endif

bool onPath(const std::string& program) {
    std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

std::string outputOf(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
    std::string output;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) {
        output += buffer;
    }
    return output;
}

// The display number Xvfb wrote to its output (-displayfd 1): a line of digits alone.
std::optional<std::string> displayNumberIn(const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
            return line;
        }
    }
    return std::nullopt;
}

// Sets (or, with no value, removes) environment variables for the servers this test starts,
// and puts them back as they were.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(
        const std::vector<std::pair<std::string, std::optional<std::string>>>& changes) {
        for (const auto& [name, value] : changes) {
            const char* before = std::getenv(name.c_str());
            _saved.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            apply(name, value);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : _saved) {
            apply(name, value);
        }
    }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

// Without --headless and with a display, the server opens its preview window there, titled
// with the program on stage, and serves controllers all the same.
TEST(PreviewWindow, OpensOnTheDisplayWhileTheServerAnswers) {
    if (kLeaksChecked) {
        GTEST_SKIP() << "Qt's X11 platform leaks at exit under LeakSanitizer";
    }
    if (!onPath("Xvfb") || !onPath("xwininfo")) {
        GTEST_SKIP() << "needs Xvfb and xwininfo (scripts/install-deps.sh installs them)";
    }
    ServerProcess server;
    // Xvfb picks a free display itself and tells which.
    ChildProcess xvfb(server.folder() / "xvfb.log");
    ASSERT_TRUE(
        xvfb.spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}));
    std::optional<std::string> number;
    const auto until = std::chrono::steady_clock::now() + kDeadline;
    while (!(number = displayNumberIn(xvfb.output())) && !xvfb.hasExited() &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kPollInterval);
    }
    ASSERT_TRUE(number) << xvfb.output();
    const std::string display = ":" + *number;

    const ScopedEnvironment environment({{"DISPLAY", display},
                                         {"WAYLAND_DISPLAY", std::nullopt},
                                         {"QT_QPA_PLATFORM", std::nullopt},
                                         {"CI", std::nullopt}});
    server.allowPreview();
    ASSERT_TRUE(server.start(projectJson(2))) << server.output();
    EXPECT_TRUE(server.waitForOutput("preview window shown", kDeadline)) << server.output();

    const std::string title = "vireo-server \u2014 Program 0";
    std::string windows;
    while ((windows = outputOf("xwininfo -display " + display + " -root -tree")).find(title) ==
               std::string::npos &&
           std::chrono::steady_clock::now() < until + kDeadline) {
        std::this_thread::sleep_for(kPollInterval);
    }
    EXPECT_NE(windows.find(title), std::string::npos) << windows;

    ctl::ControlClient client;
    ASSERT_TRUE(client.connectTcp("127.0.0.1", server.ports().tcp, kAnswerTimeoutMs))
        << client.lastError();
    ASSERT_TRUE(client.send(129, {}));
    EXPECT_EQ(client.collect(kQuietMs, in(kAnswerTimeoutMs)).size(), 2u);
    client.close();
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.output();
    xvfb.stop(SIGTERM);
}

// A server reaches for no display when told --headless, when it has none or under CI: here
// the display named is one nobody serves, so reaching for it would end the server.
TEST(PreviewWindow, NoWindowHeadlessWithoutADisplayOrUnderCi) {
    const struct {
        const char* what;
        bool headless;
        std::optional<std::string> display;
        std::optional<std::string> ci;
    } cases[] = {
        {"--headless", true, ":4242", std::nullopt},
        {"no display", false, std::nullopt, std::nullopt},
        {"CI", false, ":4242", "true"},
    };
    for (const auto& c : cases) {
        const ScopedEnvironment environment({{"DISPLAY", c.display},
                                             {"WAYLAND_DISPLAY", std::nullopt},
                                             {"QT_QPA_PLATFORM", std::nullopt},
                                             {"CI", c.ci}});
        ServerProcess server;
        if (!c.headless) {
            server.allowPreview();
        }
        ASSERT_TRUE(server.start(projectJson(1))) << c.what << "\n" << server.output();
        EXPECT_EQ(server.output().find("preview window"), std::string::npos) << c.what;
        EXPECT_EQ(server.stop(SIGTERM), 0) << c.what << "\n" << server.output();
    }
}

}  // namespace
}  // namespace vireo::server::testing
