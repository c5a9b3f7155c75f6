#include "vxcutils/iniconfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace vxctuils {

namespace {

constexpr std::string_view kBlanks = " \t\r\f\v";

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

enum class LineKind { Other, Section, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;  // section name or key
    std::string_view value;
};

ParsedLine parseLine(std::string_view raw) {
    const auto text = trim(raw);
    if (text.empty() || text.front() == ';' || text.front() == '#') {
        return {};
    }
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        return {LineKind::Section, trim(text.substr(1, text.size() - 2)), {}};
    }
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) {
        return {};
    }
    return {LineKind::Entry, trim(text.substr(0, eq)), trim(text.substr(eq + 1))};
}

// The file as raw lines, so that a rewrite reproduces every untouched line byte for byte.
struct Document {
    std::vector<std::string> lines;  // without '\n'; a CR of CRLF stays in the line
    bool finalNewline = false;
    bool crlf = false;

    static Document fromText(const std::string& text) {
        Document doc;
        std::size_t start = 0;
        while (start < text.size()) {
            const auto nl = text.find('\n', start);
            if (nl == std::string::npos) {
                doc.lines.push_back(text.substr(start));
                break;
            }
            doc.lines.push_back(text.substr(start, nl - start));
            start = nl + 1;
        }
        doc.finalNewline = !text.empty() && text.back() == '\n';
        doc.crlf =
            !doc.lines.empty() && !doc.lines.front().empty() && doc.lines.front().back() == '\r';
        return doc;
    }

    std::string toText() const {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text += lines[i];
            if (i + 1 < lines.size() || finalNewline) {
                text += '\n';
            }
        }
        return text;
    }

    // New lines follow the file's own line ending.
    std::string newLine(std::string content) const {
        if (crlf) {
            content += '\r';
        }
        return content;
    }
};

struct Location {
    std::optional<std::size_t> entry;  // line of the key
    bool sectionFound = false;
    std::size_t insertAt = 0;  // where a missing key of the section goes
};

// New keys go after the last entry of the section's first occurrence, so comments and blank
// lines leading into the next section stay where they are.
Location locate(const Document& doc, std::string_view section, std::string_view key) {
    Location loc;
    loc.sectionFound = section.empty();  // lines before any header form the section ""
    bool inSection = section.empty();
    bool inFirstOccurrence = inSection;
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        const auto line = parseLine(doc.lines[i]);
        if (line.kind == LineKind::Section) {
            inSection = line.name == section;
            inFirstOccurrence = inSection && !loc.sectionFound;
            if (inFirstOccurrence) {
                loc.sectionFound = true;
                loc.insertAt = i + 1;
            }
        } else if (line.kind == LineKind::Entry && inSection) {
            if (line.name == key) {
                loc.entry = i;
                return loc;
            }
            if (inFirstOccurrence) {
                loc.insertAt = i + 1;
            }
        }
    }
    return loc;
}

// Swaps only the value text, keeping the key, the spacing and the line ending as written.
void replaceValue(std::string& raw, std::string_view value) {
    const auto eq = raw.find('=');
    auto start = eq + 1;
    while (start < raw.size() && (raw[start] == ' ' || raw[start] == '\t')) {
        ++start;
    }
    auto end = raw.size();
    while (end > start && kBlanks.find(raw[end - 1]) != std::string_view::npos) {
        --end;
    }
    raw.replace(start, end - start, value);
}

bool validSection(std::string_view section) {
    return trim(section) == section && section.find_first_of("]\r\n") == std::string_view::npos;
}

bool validKey(std::string_view key) {
    return !key.empty() && trim(key) == key &&
           key.find_first_of("=\r\n") == std::string_view::npos && key.front() != ';' &&
           key.front() != '#' && key.front() != '[';
}

std::optional<int> parseInt(std::string_view text) {
    // from_chars rejects a leading '+', which people do write in config files.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Writes through a symlink instead of replacing it with a regular file.
fs::path resolveTarget(const std::string& path) {
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        auto resolved = fs::canonical(path, ec);
        if (!ec) {
            return resolved;
        }
    }
    return path;
}

// Whole file content; an empty string when the file does not exist, nullopt on any other error,
// so that an unreadable file is never mistaken for an empty one and overwritten.
std::optional<std::string> readFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    }
    std::string content;
    char buffer[8192];
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            content.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return content;
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const auto n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Readers see either the old or the new file, never a half-written one.
bool writeFileAtomically(const fs::path& target, const std::string& data) {
    std::error_code ec;
    const auto parent = target.parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) {
            return false;
        }
    }

    static std::atomic<unsigned> counter{0};
    const auto temp = target.string() + ".tmp." + std::to_string(::getpid()) + "." +
                      std::to_string(counter.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        // Keep the permissions someone chose for the file.
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    }
    ok = ok && writeAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; the data is already safe, so a failure here is not fatal.
    const int dirFd =
        ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace

struct INIConfig::Impl {
    explicit Impl(std::string p) : path(std::move(p)) {}

    std::mutex mutex;
    std::string path;
};

INIConfig::INIConfig() : INIConfig(std::string()) {}

INIConfig::INIConfig(std::string path) {
    try {
        impl_ = std::make_unique<Impl>(std::move(path));
    } catch (...) {
        // Left without Impl: every call then reports failure or the default.
        impl_.reset();
    }
}

INIConfig::~INIConfig() = default;

void INIConfig::setFilePath(std::string path) {
    if (!impl_) {
        return;
    }
    try {
        std::lock_guard lock(impl_->mutex);
        impl_->path = std::move(path);
    } catch (...) {
    }
}

std::string INIConfig::filePath() const {
    if (!impl_) {
        return {};
    }
    try {
        std::lock_guard lock(impl_->mutex);
        return impl_->path;
    } catch (...) {
        return {};
    }
}

std::optional<std::string> INIConfig::readString(const std::string& section,
                                                 const std::string& key) const {
    if (!impl_) {
        return std::nullopt;
    }
    try {
        std::lock_guard lock(impl_->mutex);
        if (impl_->path.empty()) {
            return std::nullopt;
        }
        const auto content = readFile(resolveTarget(impl_->path));
        if (!content) {
            return std::nullopt;
        }
        const auto doc = Document::fromText(*content);
        const auto loc = locate(doc, section, key);
        if (!loc.entry) {
            return std::nullopt;
        }
        return std::string(parseLine(doc.lines[*loc.entry]).value);
    } catch (...) {
        return std::nullopt;
    }
}

bool INIConfig::writeString(const std::string& section, const std::string& key,
                            const std::string& value) {
    if (!impl_ || !validSection(section) || !validKey(key) ||
        value.find_first_of("\r\n") != std::string::npos) {
        return false;
    }
    try {
        // Reads trim the value, so the file gets it trimmed too.
        const auto stored = trim(value);
        std::lock_guard lock(impl_->mutex);
        if (impl_->path.empty()) {
            return false;
        }
        const auto target = resolveTarget(impl_->path);
        const auto content = readFile(target);
        if (!content) {
            return false;
        }
        auto doc = Document::fromText(*content);
        const auto loc = locate(doc, section, key);
        const auto entryLine = doc.newLine(key + "=" + std::string(stored));
        if (loc.entry) {
            replaceValue(doc.lines[*loc.entry], stored);
        } else if (loc.sectionFound) {
            if (loc.insertAt >= doc.lines.size()) {
                doc.finalNewline = true;
            }
            doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(loc.insertAt),
                             entryLine);
        } else {
            if (!doc.lines.empty() && !trim(doc.lines.back()).empty()) {
                doc.lines.push_back(doc.newLine({}));
            }
            doc.lines.push_back(doc.newLine("[" + section + "]"));
            doc.lines.push_back(entryLine);
            doc.finalNewline = true;
        }
        return writeFileAtomically(target, doc.toText());
    } catch (...) {
        return false;
    }
}

int INIConfig::readInt(const std::string& section, const std::string& key, int defaultValue) const {
    const auto text = readString(section, key);
    if (!text) {
        return defaultValue;
    }
    return parseInt(*text).value_or(defaultValue);
}

bool INIConfig::writeInt(const std::string& section, const std::string& key, int value) {
    try {
        return writeString(section, key, std::to_string(value));
    } catch (...) {
        return false;
    }
}

}  // namespace vxctuils
