#pragma once

// The vireo-ctl program as a function, so that tests can run it in-process.

#include <iosfwd>
#include <string>
#include <vector>

namespace vireo::ctl {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // a local failure, e.g. the controller port cannot be bound
constexpr int kExitUsage = 2;
constexpr int kExitUnreachable = 3;  // cannot connect, refused, or the connection closed
constexpr int kExitNoAnswer = 4;     // the expected answer did not come within --timeout

// `args` are the words after the program name. discover and watch stop early on SIGINT or
// SIGTERM.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vireo::ctl
