/*
 * Tests the serial helpers: parseSerialSettings for "baud,data,parity,stop" text, naturalLess for
 * ordering port names, and listSerialPorts, which scans a device directory and a tty class
 * directory. The port list tests build a fake directory tree under a fresh temporary directory and
 * delete it afterwards. This keeps them off the real /dev.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialsettings.h"

namespace {

namespace fs = std::filesystem;
using namespace orla::centralcontrolnetwork::detail;

TEST(SerialSettings, ParsesWellFormedText) {
    struct Case {
        const char* text;
        unsigned baud;
        unsigned dataBits;
        char parity;
        unsigned stopBits;
    };
    // Empty or blank text gives the defaults 9600,8,N,1. Parity letters are upper-cased, and
    // spaces around each field are ignored.
    const Case cases[] = {
        {"", 9600, 8, 'N', 1},
        {"   ", 9600, 8, 'N', 1},
        {"115200,8,N,1", 115200, 8, 'N', 1},
        {"9600,7,E,2", 9600, 7, 'E', 2},
        {"19200,5,o,1", 19200, 5, 'O', 1},
        {" 57600 , 6 , e , 2 ", 57600, 6, 'E', 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto settings = parseSerialSettings(c.text);
        ASSERT_TRUE(settings.has_value());
        EXPECT_EQ(settings->baudRate, c.baud);
        EXPECT_EQ(settings->dataBits, c.dataBits);
        EXPECT_EQ(settings->parity, c.parity);
        EXPECT_EQ(settings->stopBits, c.stopBits);
    }
}

TEST(SerialSettings, RejectsMalformedText) {
    // Rejected inputs cover too few or too many fields, data bits outside 5..8, parity other than
    // one N, E or O letter, stop bits other than 1 or 2, a zero or signed baud, letters or a
    // fraction in a number, a baud too large to hold, and a separator other than a comma.
    for (const char* text :
         {"abc", "9600", "9600,8,N", "9600,8,N,1,1", "9600,9,N,1", "9600,4,N,1", "9600,8,X,1",
          "9600,8,NN,1", "9600,8,,1", "9600,8,N,3", "9600,8,N,0", "0,8,N,1", "-9600,8,N,1",
          "+9600,8,N,1", "96OO,8,N,1", ",,,", "9600;8;N;1", "99999999999,8,N,1", "9600,8,N,1.5"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseSerialSettings(text).has_value());
    }
}

TEST(SerialPortNames, NaturalOrderComparesNumbersByValue) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Digit runs compare by value, so 2 sorts before 10. A name that is a prefix of another sorts
    // first. With equal values, "01" sorts before "1".
    const Case cases[] = {
        {"/dev/ttyS2", "/dev/ttyS10", true},  {"/dev/ttyS10", "/dev/ttyS2", false},
        {"/dev/ttyS1", "/dev/ttyS1", false},  {"/dev/ttyACM0", "/dev/ttyS0", true},
        {"/dev/ttyS", "/dev/ttyS0", true},    {"/dev/ttyUSB9", "/dev/ttyUSB10", true},
        {"/dev/ttyS01", "/dev/ttyS1", true},  {"/dev/ttyS1", "/dev/ttyS01", false},
        {"/dev/ttyS1a", "/dev/ttyS1b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(naturalLess(c.a, c.b), c.less);
    }
}

// A fake /dev and /sys/class/tty in a temporary directory.
class SerialPortListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX suffix in place, so it needs the string's writable buffer. A
        // null result means no directory was made.
        std::string templ = (fs::temp_directory_path() / "ocn-ports-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        _root = templ;
        fs::create_directories(_root / "dev");
        fs::create_directories(_root / "sys");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(_root, ignored);
    }
    // A one-byte regular file stands in for a device node.
    void device(const std::string& name) { std::ofstream(_root / "dev" / name).put('x'); }
    // Makes a tty class entry. hasDevice adds the "device" subdirectory that a port with a driver
    // behind it has.
    void sysTty(const std::string& name, bool hasDevice) {
        fs::create_directories(_root / "sys" / name);
        if (hasDevice) {
            fs::create_directories(_root / "sys" / name / "device");
        }
    }
    std::string dev(const std::string& name) const { return (_root / "dev" / name).string(); }

    fs::path _root;
};

TEST_F(SerialPortListTest, ListsSerialDevicesInNaturalOrder) {
    // Names with a known serial prefix and a number are listed from the device directory alone.
    // "tty", "tty1", "console" and the numberless "ttyS" are not.
    for (const char* name : {"ttyS10", "ttyS2", "ttyUSB0", "ttyACM1", "ttyAMA0", "tty1", "tty",
                             "console", "ttyXR0", "ttyS"}) {
        device(name);
    }
    sysTty("ttyXR0", true);   // another driver's port: listed
    sysTty("tty1", false);    // a virtual console: not listed
    sysTty("ttyS2", true);    // already listed by name: once only
    sysTty("ttyGONE", true);  // no device node: not listed
    // Expected result: natural order, ttyS2 listed once, ttyXR0 found through its class entry, and
    // ttyGONE left out because it has no device node.
    const auto ports = listSerialPorts((_root / "dev").string(), (_root / "sys").string());
    EXPECT_EQ(ports, (std::vector<std::string>{dev("ttyACM1"), dev("ttyAMA0"), dev("ttyS2"),
                                               dev("ttyS10"), dev("ttyUSB0"), dev("ttyXR0")}));
}

TEST_F(SerialPortListTest, MissingDirectoriesGiveAnEmptyList) {
    // Directories that do not exist are not an error. They give an empty list.
    EXPECT_TRUE(listSerialPorts((_root / "nodev").string(), (_root / "nosys").string()).empty());
}

}  // namespace
