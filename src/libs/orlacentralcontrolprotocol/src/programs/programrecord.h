#pragma once

#include <cstdint>
#include <memory>

#include <orla/mediadispatch/iprogramdispatch.h>
#include <orlacentralcontrolwire/records.h>

namespace orla::centralcontrol {

// The record controllers know a program by. With compatible numbering the position and the
// number trade places, as older controllers expect.
wire::ProgramRecord programRecord(const orla::mediadispatch::IProgramDispatch& dispatch,
                                  const std::shared_ptr<orla::mediadispatch::IProgramGroup>& group,
                                  const orla::mediadispatch::IProgram& program, int32_t number,
                                  bool compatibleNumbering);

}  // namespace orla::centralcontrol
