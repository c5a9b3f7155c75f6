/*
 * Hands the arguments after the program name to runCli and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "vireoctl/cli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return vireo::ctl::runCli(args, std::cout, std::cerr);
}
