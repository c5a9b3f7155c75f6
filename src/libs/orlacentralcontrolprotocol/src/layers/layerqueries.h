#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <vireo/mediadispatch/imedia.h>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "layers/layeraddressing.h"

namespace orla::centralcontrol {

// Questions about one layer of the program on stage: its progress, its play state, its volume
// and mute.
class LayerQueries {
public:
    explicit LayerQueries(const ServiceContext& context) : _context(context), _layers(context) {}

    void registerRequests(RequestTable& table);

private:
    // The media the layer shows: null when there is no such layer; nothing at all when its
    // program media has lost its media (logged), which leaves the question unanswered.
    std::optional<std::shared_ptr<vireo::mediadispatch::IMedia>> mediaOnLayer(uint16_t layer) const;
    void queryLayerProgressControl(const Request& request);
    void layerStateControl(const Request& request);
    void responseLayerVolumeAndMute(const Request& request);

    const ServiceContext& _context;
    const LayerAddressing _layers;
};

}  // namespace orla::centralcontrol
