/*
 * Builds a program's wire record: group index, position in its group under its own editing mode,
 * controller number, name and a media flag. With compatible numbering, number 7 at position 2
 * yields position 7 and number 2.
 */
#include "programs/programrecord.h"

namespace orla::centralcontrol {

wire::ProgramRecord programRecord(const orla::mediadispatch::IProgramDispatch& dispatch,
                                  const std::shared_ptr<orla::mediadispatch::IProgramGroup>& group,
                                  const orla::mediadispatch::IProgram& program, int32_t number,
                                  bool compatibleNumbering) {
    const int32_t position = group->indexOf(program.id(), program.editingMode());
    wire::ProgramRecord record;
    record.group = dispatch.groupIndex(group);
    record.position = compatibleNumbering ? number : position;
    record.number = compatibleNumbering ? position : number;
    record.name = program.name();
    record.hasMedia = !program.medias().empty();
    return record;
}

}  // namespace orla::centralcontrol
