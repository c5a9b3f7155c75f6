/*
 * Gives a test its own scratch folder under the system temp directory, named from the process id
 * and a per-process counter, created on construction and removed with its contents on destruction.
 * Copying is deleted so only one object removes the folder.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace vireo::host::testing {

// A folder of its own per test, so parallel runs never share files.
class TempDir {
public:
    TempDir() {
        // Atomic, so objects made on different threads still get distinct numbers.
        static std::atomic<int> counter{0};
        _path = std::filesystem::temp_directory_path() /
                ("vireohost_test_" + std::to_string(::getpid()) + "_" +
                 std::to_string(counter.fetch_add(1)));
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        // Errors are swallowed so the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string write(const std::string& name, const std::string& text) const {
        const auto file = _path / name;
        // Truncates any earlier file of that name; write failures go unreported.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return file.string();
    }
    std::string path(const std::string& name) const { return (_path / name).string(); }

private:
    std::filesystem::path _path;
};

}  // namespace vireo::host::testing
