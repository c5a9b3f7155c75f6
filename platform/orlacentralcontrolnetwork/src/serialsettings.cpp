/*
 * Parses serial line settings, finds serial device paths, and orders them so numbered devices sort
 * by value. parseSerialSettings trims the text, splits it on commas and range-checks the four
 * fields through parseNumber. listSerialPorts gathers names from the device directory and from
 * sysfs into a set, then sorts the full paths with naturalLess.
 */
#include "serialsettings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

namespace orla::centralcontrolnetwork::detail {

namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Decimal number in [minimum, maximum]; nullopt for anything else, including signs.
std::optional<unsigned> parseNumber(std::string_view text, unsigned minimum, unsigned maximum) {
    // More than nine digits is refused up front, so the value below stays at most 999,999,999 and
    // cannot overflow a 32-bit unsigned.
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<SerialSettings> parseSerialSettings(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) {
        return SerialSettings{};
    }
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // When no comma is left, comma is npos and comma - start wraps to a huge length, which
        // substr clamps to the rest of the text. Empty fields are kept, so "9600,,N,1" gives four
        // fields and then fails in parseNumber.
        fields.push_back(trimmed(text.substr(start, comma - start)));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    // Exactly four fields are needed. Parity must be a single character, so "NO" is not read as
    // 'N'.
    if (fields.size() != 4 || fields[2].size() != 1) {
        return std::nullopt;
    }
    const auto baud = parseNumber(fields[0], 1, 100000000);
    const auto dataBits = parseNumber(fields[1], 5, 8);
    // toupper needs an unsigned char value, hence the cast; 'e' becomes 'E'.
    const char parity = static_cast<char>(std::toupper(static_cast<unsigned char>(fields[2][0])));
    const auto stopBits = parseNumber(fields[3], 1, 2);
    if (!baud || !dataBits || !stopBits || (parity != 'N' && parity != 'E' && parity != 'O')) {
        return std::nullopt;
    }
    return SerialSettings{*baud, *dataBits, parity, *stopBits};
}

std::vector<std::string> listSerialPorts(const std::string& devDir,
                                         const std::string& sysClassTtyDir) {
    namespace fs = std::filesystem;
    static constexpr std::string_view kPrefixes[] = {"ttyS", "ttyUSB", "ttyACM", "ttyAMA"};
    std::set<std::string> names;
    std::error_code ec;
    // The error-code overloads report filesystem errors instead of throwing. An unreadable
    // directory ends the loop and keeps what was already gathered.
    for (fs::directory_iterator it(devDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const auto prefix : kPrefixes) {
            // The name must be strictly longer than the prefix, so a bare "ttyS" is skipped and
            // "ttyS0" is kept.
            if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
                names.insert(name);
            }
        }
    }
    // Other drivers (e.g. ttyXRUSB, rfcomm) show up in sysfs with a device link; virtual
    // consoles and pseudo-terminals have none.
    ec.clear();
    for (fs::directory_iterator it(sysClassTtyDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code probe;
        const std::string name = it->path().filename().string();
        // Both must hold: a device link in sysfs and a node of the same name under devDir. A probe
        // error counts as absent.
        if (fs::exists(it->path() / "device", probe) &&
            fs::exists(fs::path(devDir) / name, probe)) {
            names.insert(name);
        }
    }
    std::vector<std::string> ports;
    ports.reserve(names.size());
    for (const auto& name : names) {
        ports.push_back((fs::path(devDir) / name).string());
    }
    // The set orders names lexically; this re-sort by value puts "ttyS2" before "ttyS10".
    std::sort(ports.begin(), ports.end(),
              [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
    return ports;
}

// Walks both strings together. Equal non-digit characters advance one step, differing ones decide
// by unsigned byte value, and runs of digits compare as numbers.
bool naturalLess(std::string_view a, std::string_view b) noexcept {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t iEnd = i;
            std::size_t jEnd = j;
            while (iEnd < a.size() && isDigit(a[iEnd])) {
                ++iEnd;
            }
            while (jEnd < b.size() && isDigit(b[jEnd])) {
                ++jEnd;
            }
            // Compare by value: skip leading zeros, then the longer run is the larger number.
            std::size_t iSig = i;
            std::size_t jSig = j;
            // iSig + 1 < iEnd keeps the last digit, so a run such as "000" compares as "0" instead
            // of vanishing.
            while (iSig + 1 < iEnd && a[iSig] == '0') {
                ++iSig;
            }
            while (jSig + 1 < jEnd && b[jSig] == '0') {
                ++jSig;
            }
            const auto aDigits = a.substr(iSig, iEnd - iSig);
            const auto bDigits = b.substr(jSig, jEnd - jSig);
            // Without leading zeros, more digits means a bigger number: "2" against "10" gives 1 <
            // 2 digits, so "ttyS2" sorts first.
            if (aDigits.size() != bDigits.size()) {
                return aDigits.size() < bDigits.size();
            }
            // The runs have the same length here, so lexical order of the digits is numeric order.
            if (aDigits != bDigits) {
                return aDigits < bDigits;
            }
            i = iEnd;
            j = jEnd;
            continue;
        }
        if (a[i] != b[j]) {
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        }
        ++i;
        ++j;
    }
    if (i == a.size() && j == b.size()) {
        return a < b;  // equal by value ("x01" vs "x1"): keep a strict, total order
    }
    // One string ran out first and is a prefix by value, so it sorts first: "ttyS" comes before
    // "ttyS1".
    return i == a.size();
}

}  // namespace orla::centralcontrolnetwork::detail
