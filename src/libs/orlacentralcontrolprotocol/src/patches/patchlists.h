#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <orla/mediadispatch/iprogram.h>

#include "core/servicecontext.h"
#include "layers/layeraddressing.h"
#include "programs/programlookups.h"

namespace orla::centralcontrol {

// The reports on the patches (layers) of one program, named by its controller number, as frames
// ready to send: the program details (a type-50 head, then type-30 records), the lock list
// (79, then 80) and the ratio list (75, then 76). Host thread.
class PatchLists {
public:
    explicit PatchLists(const ServiceContext& context)
        : _context(context), _layers(context), _lookups(context) {}

    // Nothing when the numbered program, the dispatcher or the program's group is missing
    // (logged). A number no program holds is answered as not found.
    std::optional<std::string> programDetails(int32_t number) const;
    std::string lockList(int32_t number) const;
    std::string ratioList(int32_t number) const;

private:
    using MediaSource =
        std::function<std::shared_ptr<orla::mediadispatch::IProgramMedia>(uint64_t mediaId)>;

    // The layout and patches of the numbered program; nothing when no program holds the number
    // or a piece is missing (logged).
    std::optional<OutputSite> numberedSite(int32_t number) const;
    // One record per patch of the numbered program.
    std::vector<std::string> layerDetails(int32_t number) const;
    // Where the program medias of a program are found: the dispatcher's for the program on
    // stage, the program's own otherwise. Nothing when the dispatcher or program is missing.
    std::optional<MediaSource> mediaSourceOf(uint64_t programId) const;

    const ServiceContext& _context;
    const LayerAddressing _layers;
    const ProgramLookups _lookups;
};

}  // namespace orla::centralcontrol
