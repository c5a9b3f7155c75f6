#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orla::centralcontrol {

// Records of one report as frames of `type`. A frame's 16-bit length holds 65535 bytes, so a
// long list (past 182 layer details of 360 bytes) goes out over several frames of the type, each
// carrying whole records: no frame claims a length it does not carry and no record is dropped.
// A controller reads records until the count of the report's head is reached. An empty list is
// one empty frame.
std::string recordFrames(uint16_t type, const std::vector<std::string>& records);

// The count a report's 16-bit head gives its records. A list longer than a count can tell is
// cut to the records it tells of, with a warning naming the report, so the count stays true.
uint16_t countRecords(std::vector<std::string>& records, const char* report);

}  // namespace orla::centralcontrol
