#pragma once

#include <memory>
#include <optional>
#include <string>

#include "vxcutils/vxcutils_export.h"

namespace vxctuils {

// Reads and writes single values of an INI file. Every call goes to the file (no cache), so
// changes made by others are seen at once. Calls on one object are serialized; separate objects
// or processes writing the same file are not coordinated.
//
// Syntax: "[Section]", "key=value" (whitespace around key and value trimmed), ";" and "#"
// comment lines, CRLF tolerated. Names are case-sensitive. Lines before the first section
// belong to the section "". When a key repeats, the first occurrence wins.
class VXCUTILS_EXPORT INIConfig {
public:
    INIConfig();
    explicit INIConfig(std::string path);
    ~INIConfig();

    INIConfig(const INIConfig&) = delete;
    INIConfig& operator=(const INIConfig&) = delete;
    INIConfig(INIConfig&&) = delete;
    INIConfig& operator=(INIConfig&&) = delete;

    void setFilePath(std::string path);
    std::string filePath() const;

    // nullopt when the file, the section or the key is missing.
    std::optional<std::string> readString(const std::string& section, const std::string& key) const;
    // Rewrites the file atomically, changing only the line of the key (or adding it, and its
    // section, when missing); the value is stored trimmed, as reads would return it. Creates
    // the file and its folders. False on I/O failure or when the names or value cannot be
    // represented (line breaks, "]" in section, "=" in key, ...).
    bool writeString(const std::string& section, const std::string& key, const std::string& value);

    // defaultValue when the value is missing or not a whole decimal int.
    int readInt(const std::string& section, const std::string& key, int defaultValue) const;
    bool writeInt(const std::string& section, const std::string& key, int value);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vxctuils
