/*
 * Checks INIConfig, NetworkUtils and FloatComparison with gtest. The INI tests share a fixture
 * that gives each test a fresh temporary folder and helpers that write and read files byte for
 * byte. Most tests are tables of cases: each sets up a file, calls one INIConfig method and
 * compares the result or the exact file text. The network test gathers the matching addresses
 * itself and checks that the returned one is among them. The float tests check every pair in both
 * orders, since equality must not depend on argument order.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "vxcutils/floatcomparison.h"
#include "vxcutils/iniconfig.h"
#include "vxcutils/networkutils.h"

namespace fs = std::filesystem;
using vxctuils::FloatComparison;
using vxctuils::INIConfig;
using vxctuils::NetworkUtils;

namespace {

// Each test gets its own folder, so runs in parallel (ctest -j) never share files.
class IniConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid keeps folders of separate test processes apart, and the counter keeps tests
        // within one process apart.
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() / ("vxcutils_test_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(counter.fetch_add(1)));
        fs::create_directories(dir_);
    }

    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }

    static void writeText(const fs::path& path, const std::string& text) {
        // Binary mode keeps CR bytes as written, since the CRLF cases compare exact bytes.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        // Inside a void helper a failed ASSERT only returns from the helper, but the failure is
        // still recorded with the path.
        ASSERT_TRUE(out.good()) << path;
    }

    static std::string readText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir_;
};

TEST_F(IniConfigTest, ReadIntFallsBackToDefaultUnlessValueIsWholeInt) {
    // A default that appears nowhere in the file, so a fallback can never pass for a parsed value.
    constexpr int kDefault = -777;
    const std::string file =
        "[A]\n"
        "good = 42 \n"
        "plus=+7\n"
        "min=-2147483648\n"
        "word=abc\n"
        "tail=12abc\n"
        "empty=\n"
        "fraction=1.5\n"
        "huge=99999999999\n"
        "doubleSign=--3\n"
        "plusMinus=+-3\n"
        "hex=0x10\n"
        "[B]\n"
        "onlyInB=5\n";
    struct Case {
        bool fileExists;
        std::string section;
        std::string key;
        int expected;
    };
    // Traces: "good = 42 " is trimmed to 42; "+7" has its plus stripped before from_chars; "huge"
    // overflows int, so from_chars reports out of range; "hex" stops at the 'x', leaving ptr short
    // of the end; "+-3" is refused after the plus is stripped; "onlyInB" exists only under [B], so
    // section A never finds it.
    const std::vector<Case> cases = {
        {false, "A", "good", kDefault},
        {true, "A", "good", 42},
        {true, "A", "plus", 7},
        {true, "A", "min", INT_MIN},
        {true, "Missing", "good", kDefault},
        {true, "A", "missing", kDefault},
        {true, "A", "onlyInB", kDefault},
        {true, "a", "good", kDefault},
        {true, "A", "Good", kDefault},
        {true, "A", "word", kDefault},
        {true, "A", "tail", kDefault},
        {true, "A", "empty", kDefault},
        {true, "A", "fraction", kDefault},
        {true, "A", "huge", kDefault},
        {true, "A", "doubleSign", kDefault},
        {true, "A", "plusMinus", kDefault},
        {true, "A", "hex", kDefault},
    };
    const auto path = dir_ / "read.ini";
    for (const auto& c : cases) {
        std::error_code ec;
        // Removing the file first makes the fileExists=false case see no file, which reads as
        // empty content and so as a missing key.
        fs::remove(path, ec);
        if (c.fileExists) {
            writeText(path, file);
        }
        INIConfig config(path.string());
        EXPECT_EQ(config.readInt(c.section, c.key, kDefault), c.expected)
            << c.section << "/" << c.key << " file=" << c.fileExists;
    }
}

TEST_F(IniConfigTest, ReadStringFollowsSyntax) {
    struct Case {
        std::string file;
        std::string section;
        std::string key;
        std::optional<std::string> expected;
    };
    // The "j" case finds its key in the second [S] block, since later occurrences of a section are
    // still searched; the "not an entry" line has no '=' and is skipped; the last case has no
    // trailing newline and still parses.
    const std::vector<Case> cases = {
        {"[S]\r\nk=v\r\n", "S", "k", "v"},
        {"[S]\r\nk = spaced value \r\n", "S", "k", "spaced value"},
        {"  [ S ]  \n\t k \t=\t v \n", "S", "k", "v"},
        {"[S]\n;k=commented\n#k=hashed\nk=real\n", "S", "k", "real"},
        {"[S]\n;k=commented\n", "S", "k", std::nullopt},
        {"[S]\nurl=a=b\n", "S", "url", "a=b"},
        {"[S]\nk=\n", "S", "k", ""},
        {"[S]\nk=first\nk=second\n", "S", "k", "first"},
        {"[S]\nk=1\n[T]\nk=2\n[S]\nj=3\n", "S", "j", "3"},
        {"top=1\n[S]\nk=2\n", "", "top", "1"},
        {"top=1\n[S]\nk=2\n", "", "k", std::nullopt},
        {"[S]\nnot an entry\nk=v", "S", "k", "v"},
        {"[S]\nk=v\n", "s", "k", std::nullopt},
        {"", "S", "k", std::nullopt},
    };
    const auto path = dir_ / "syntax.ini";
    // One object serves every case while the file is rewritten underneath it, which works only
    // because nothing is cached between calls.
    INIConfig config(path.string());
    for (const auto& c : cases) {
        writeText(path, c.file);
        EXPECT_EQ(config.readString(c.section, c.key), c.expected)
            << "file: " << c.file << " lookup: " << c.section << "/" << c.key;
    }
}

TEST_F(IniConfigTest, WriteCreatesFileAndFolders) {
    const auto path = dir_ / "a" / "b" / "new.ini";
    INIConfig config(path.string());
    ASSERT_TRUE(config.writeInt("Video", "width", 1920));
    ASSERT_TRUE(config.writeInt("Video", "height", 1080));
    ASSERT_TRUE(config.writeString("Audio", "codec", "  opus  "));
    // "[Audio]" is preceded by a blank line because the last line was not blank, and the padded
    // value is stored trimmed.
    EXPECT_EQ(readText(path), "[Video]\nwidth=1920\nheight=1080\n\n[Audio]\ncodec=opus\n");
    EXPECT_EQ(config.readInt("Video", "height", 0), 1080);
    EXPECT_EQ(config.readString("Audio", "codec"), "opus");

    // Only the settings file remains: the temporary files were renamed away.
    std::vector<fs::path> entries;
    // Temporary files are named after the target plus ".tmp.", pid and counter, so any that were
    // not renamed or removed would show up here.
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
        entries.push_back(entry.path().filename());
    }
    EXPECT_EQ(entries, std::vector<fs::path>{"new.ini"});
}

TEST_F(IniConfigTest, WriteChangesOnlyTheTargetLine) {
    const std::string common =
        "; top comment\n"
        "[A]\n"
        "x = 1\n"
        "y=2\n"
        "\n"
        "# about B\n"
        "[B]\n"
        "z=3\n";
    struct Case {
        std::string name;
        std::string before;
        std::string section;
        std::string key;
        int value;
        std::string after;
    };
    // Traces: a new key of [A] goes right after "y=2", so the blank line and "# about B" stay in
    // front of [B]; the section "" inserts after "top=1"; appending past the last line of a file
    // without a final newline sets one; an empty file gets a section with no leading blank line;
    // in CRLF files the blank separator line is a lone CR.
    const std::vector<Case> cases = {
        {"replace keeps spacing", common, "A", "x", 5,
         "; top comment\n[A]\nx = 5\ny=2\n\n# about B\n[B]\nz=3\n"},
        {"new key after last entry of section", common, "A", "n", 7,
         "; top comment\n[A]\nx = 1\ny=2\nn=7\n\n# about B\n[B]\nz=3\n"},
        {"new key in last section", common, "B", "n", 7,
         "; top comment\n[A]\nx = 1\ny=2\n\n# about B\n[B]\nz=3\nn=7\n"},
        {"new section at end", common, "C", "k", 1,
         "; top comment\n[A]\nx = 1\ny=2\n\n# about B\n[B]\nz=3\n\n[C]\nk=1\n"},
        {"negative value", common, "B", "z", -42,
         "; top comment\n[A]\nx = 1\ny=2\n\n# about B\n[B]\nz=-42\n"},
        {"same key in other section, second", "[A]\nport=1\n[B]\nport=2\n", "B", "port", 9,
         "[A]\nport=1\n[B]\nport=9\n"},
        {"same key in other section, first", "[A]\nport=1\n[B]\nport=2\n", "A", "port", 9,
         "[A]\nport=9\n[B]\nport=2\n"},
        {"key only in other section", "[A]\nport=1\n[B]\nq=2\n", "B", "port", 9,
         "[A]\nport=1\n[B]\nq=2\nport=9\n"},
        {"empty section", "[A]\n[B]\n", "A", "k", 1, "[A]\nk=1\n[B]\n"},
        {"case-sensitive key", "[a]\nX=1\n", "a", "x", 2, "[a]\nX=1\nx=2\n"},
        {"case-sensitive section", "[a]\nx=1\n", "A", "x", 2, "[a]\nx=1\n\n[A]\nx=2\n"},
        {"lines before first section", "top=1\n\n[A]\n", "", "top2", 2, "top=1\ntop2=2\n\n[A]\n"},
        {"crlf replace", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "A", "x", 3,
         "[A]\r\nx=3\r\n[B]\r\ny=2\r\n"},
        {"crlf new key", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "A", "z", 4,
         "[A]\r\nx=1\r\nz=4\r\n[B]\r\ny=2\r\n"},
        {"crlf new section", "[A]\r\nx=1\r\n", "C", "k", 1, "[A]\r\nx=1\r\n\r\n[C]\r\nk=1\r\n"},
        {"crlf empty value", "[A]\r\nx=\r\n", "A", "x", 6, "[A]\r\nx=6\r\n"},
        {"no final newline, replace", "[A]\nx=1", "A", "x", 2, "[A]\nx=2"},
        {"no final newline, append", "[A]\nx=1", "A", "y", 2, "[A]\nx=1\ny=2\n"},
        {"empty file", "", "A", "x", 1, "[A]\nx=1\n"},
    };
    const auto path = dir_ / "edit.ini";
    INIConfig config(path.string());
    for (const auto& c : cases) {
        writeText(path, c.before);
        // Reading the value back afterwards checks that the written text also round-trips through
        // readInt.
        ASSERT_TRUE(config.writeInt(c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(readText(path), c.after) << c.name;
        EXPECT_EQ(config.readInt(c.section, c.key, 0), c.value) << c.name;
    }
}

TEST_F(IniConfigTest, IntRoundTrips) {
    INIConfig config((dir_ / "ints.ini").string());
    // INT_MIN and INT_MAX check that to_string output is accepted by from_chars at both ends of
    // the range.
    for (const int value : {0, 1, -1, 42, -42, INT_MAX, INT_MIN}) {
        ASSERT_TRUE(config.writeInt("N", "v", value));
        EXPECT_EQ(config.readInt("N", "v", 12345), value);
    }
}

TEST_F(IniConfigTest, WriteFailsWithoutTouchingAnything) {
    const auto blocker = dir_ / "plain-file";
    writeText(blocker, "not a folder");
    const auto good = dir_ / "good.ini";
    writeText(good, "[S]\nk=1\n");
    // Reading a folder fails with an error other than ENOENT, so the write stops before any
    // temporary file is made.
    fs::create_directories(dir_ / "folder.ini");
    // Opening fails with an error other than "missing": must not be taken for a new file.
    fs::create_symlink(dir_ / "loop-b.ini", dir_ / "loop-a.ini");
    // The two links point at each other, so canonical fails and the raw path is opened, which
    // fails with a loop error instead of ENOENT.
    fs::create_symlink(dir_ / "loop-a.ini", dir_ / "loop-b.ini");

    struct Case {
        std::string name;
        fs::path path;
        std::string section;
        std::string key;
        std::string value;
    };
    // Path cases fail when reading or creating folders; the name and value cases are refused by
    // validation before the file is touched at all.
    const std::vector<Case> cases = {
        {"parent is a file", blocker / "config.ini", "S", "k", "1"},
        {"parent of parent is a file", blocker / "sub" / "config.ini", "S", "k", "1"},
        {"target is a folder", dir_ / "folder.ini", "S", "k", "1"},
        {"target cannot be opened", dir_ / "loop-a.ini", "S", "k", "1"},
        {"no path", fs::path(), "S", "k", "1"},
        {"empty key", good, "S", "", "1"},
        {"key with =", good, "S", "a=b", "1"},
        {"key looking like a comment", good, "S", ";k", "1"},
        {"key looking like a section", good, "S", "[k", "1"},
        {"key with spaces around", good, "S", " k", "1"},
        {"key with line break", good, "S", "k\nj", "1"},
        {"section with ]", good, "S]", "k", "1"},
        {"section with line break", good, "S\n", "k", "1"},
        {"value with line break", good, "S", "k", "1\n[X]"},
        {"value with carriage return", good, "S", "k", "1\r"},
    };
    for (const auto& c : cases) {
        INIConfig config(c.path.string());
        EXPECT_FALSE(config.writeString(c.section, c.key, c.value)) << c.name;
    }
    // Afterwards every file set up above is unchanged and the folder is still empty, so no failing
    // write left a partial or temporary file.
    EXPECT_EQ(readText(blocker), "not a folder");
    EXPECT_EQ(readText(good), "[S]\nk=1\n");
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.ini"));
    EXPECT_TRUE(fs::is_empty(dir_ / "folder.ini"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "loop-a.ini"));
}

TEST_F(IniConfigTest, EveryCallReadsTheFileAfresh) {
    const auto path = dir_ / "fresh.ini";
    INIConfig config(path.string());
    writeText(path, "[S]\nk=1\n");
    EXPECT_EQ(config.readInt("S", "k", 0), 1);
    writeText(path, "[S]\nk=2\nother=3\n");
    EXPECT_EQ(config.readInt("S", "k", 0), 2);
    // A write must start from the current file, not from what an earlier call saw.
    ASSERT_TRUE(config.writeInt("S", "k", 4));
    EXPECT_EQ(readText(path), "[S]\nk=4\nother=3\n");
}

TEST_F(IniConfigTest, FilePathCanBeChanged) {
    // A default-constructed object has an empty path, so reads give the default and writes fail
    // until a path is set.
    INIConfig config;
    EXPECT_EQ(config.filePath(), "");
    EXPECT_EQ(config.readInt("S", "k", 8), 8);
    EXPECT_FALSE(config.writeInt("S", "k", 1));

    const auto first = dir_ / "first.ini";
    const auto second = dir_ / "second.ini";
    writeText(first, "[S]\nk=1\n");
    writeText(second, "[S]\nk=2\n");
    config.setFilePath(first.string());
    EXPECT_EQ(config.filePath(), first.string());
    EXPECT_EQ(config.readInt("S", "k", 0), 1);
    config.setFilePath(second.string());
    EXPECT_EQ(config.filePath(), second.string());
    EXPECT_EQ(config.readInt("S", "k", 0), 2);
}

TEST_F(IniConfigTest, WriteKeepsPermissionsAndSymlinks) {
    const auto real = dir_ / "real.ini";
    const auto link = dir_ / "link.ini";
    writeText(real, "[S]\nk=1\n");
    // Owner-only bits let the final check show that the old mode was copied onto the replacing
    // file instead of left at a default.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(real, link);

    // The link is resolved to the real file before writing, so the rename replaces the real file
    // and the link itself survives.
    INIConfig config(link.string());
    ASSERT_TRUE(config.writeInt("S", "k", 2));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readText(real), "[S]\nk=2\n");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Without the per-object lock, interleaved read-modify-write cycles would drop keys.
TEST_F(IniConfigTest, ConcurrentWritesOnOneObjectKeepEveryKey) {
    constexpr int kThreads = 4;
    constexpr int kKeysPerThread = 25;
    INIConfig config((dir_ / "shared.ini").string());
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread writes its own section, so any lost read-modify-write cycle would show up as
        // a missing key below.
        threads.emplace_back([&config, &failures, t] {
            for (int k = 0; k < kKeysPerThread; ++k) {
                if (!config.writeInt("T" + std::to_string(t), "k" + std::to_string(k), k)) {
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kKeysPerThread; ++k) {
            // -1 cannot be a written value (keys hold 0 to 24), so a missing key always fails the
            // check.
            EXPECT_EQ(config.readInt("T" + std::to_string(t), "k" + std::to_string(k), -1), k)
                << t << "/" << k;
        }
    }
}

TEST(NetworkUtilsTest, LocalAddressIsAnUpNonLoopbackIPv4OrLoopbackFallback) {
    const auto address = NetworkUtils::localAddress();
    in_addr parsed{};
    // The address must first be well-formed dotted IPv4 before it is compared with the candidates.
    ASSERT_EQ(::inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;

    std::set<std::string> candidates;
    ifaddrs* list = nullptr;
    ASSERT_EQ(::getifaddrs(&list), 0);
    // The same filter as localAddress; the set allows any match, so the test does not depend on
    // interface order.
    for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        if (it->ifa_addr != nullptr && it->ifa_addr->sa_family == AF_INET &&
            (it->ifa_flags & IFF_UP) != 0 && (it->ifa_flags & IFF_LOOPBACK) == 0) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
            ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            candidates.insert(text);
        }
    }
    ::freeifaddrs(list);

    if (candidates.empty()) {
        EXPECT_EQ(address, "127.0.0.1");
    } else {
        EXPECT_EQ(candidates.count(address), 1u) << address;
    }
}

TEST(FloatComparisonTest, DoublePairs) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a;
        double b;
        bool equal;
    };
    // Traces: 0.1+0.2 differs from 0.3 by about 5.5e-17, inside the 1e-9 absolute epsilon;
    // 1e15+100 differs by 100, within 1e-12 × 1e15 = 1000, while 1e4 exceeds it; 1.0 against
    // 1.0+1e-8 fails both tests; an infinity against max is turned away by the isinf check.
    const std::vector<Case> cases = {
        {0.0, 0.0, true},
        {0.0, -0.0, true},
        {0.1 + 0.2, 0.3, true},
        {0.0, 5e-10, true},  // absolute epsilon
        {0.0, 2e-9, false},
        {1e-300, -1e-300, true},  // tiny values around zero
        {1.0, 1.0 + 1e-8, false},
        {1e15, 1e15 + 100.0, true},  // relative epsilon
        {1e15, 1e15 + 1e4, false},
        {-1e15, -1e15 - 100.0, true},
        {-1.0, 1.0, false},
        {kInf, kInf, true},
        {-kInf, -kInf, true},
        {kInf, -kInf, false},
        {kInf, std::numeric_limits<double>::max(), false},
        {kNan, kNan, false},
        {kNan, 0.0, false},
    };
    // Both argument orders are checked, since the relative test scales by the larger of the two
    // magnitudes.
    for (const auto& c : cases) {
        EXPECT_EQ(FloatComparison::equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(FloatComparison::equal(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}

TEST(FloatComparisonTest, FloatPairs) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float a;
        float b;
        bool equal;
    };
    // Traces: 100 against 100.0005 differs by about 5e-4, within 1e-5 × 100 = 1e-3; 1e6+5 is
    // within 1e-5 × 1e6 = 10 but 1e6+20 is not; 1.0 against 1.001 exceeds both epsilons.
    const std::vector<Case> cases = {
        {0.0f, 0.0f, true},
        {0.1f + 0.2f, 0.3f, true},
        {0.0f, 5e-7f, true},  // absolute epsilon
        {0.0f, 2e-6f, false},
        {1.0f, 1.0f + 1e-7f, true},
        {100.0f, 100.0005f, true},  // would differ under the double epsilons
        {1.0f, 1.001f, false},
        {1e6f, 1e6f + 5.0f, true},  // relative epsilon
        {1e6f, 1e6f + 20.0f, false},
        {kInf, kInf, true},
        {kInf, std::numeric_limits<float>::max(), false},
        {kNan, kNan, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatComparison::equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(FloatComparison::equal(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}

}  // namespace
