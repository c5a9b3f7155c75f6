/*
 * Translates a resource into the layer spec the engine adds, copying its id and name and mapping
 * its kind. Video and audio both become video layers, live input and network media become
 * live-input layers, and any other kind gives nullopt. Only video-kind specs get a duration: the
 * metadata's seconds converted to milliseconds, with negatives counted as 0, so 12.5 s gives
 * 12500.
 */
#include <algorithm>

#include <vireohost/enginetypes.h>

namespace vireo::host {

std::optional<ResourceSpec> engineResourceOf(const vireo::resource::IResource& resource) {
    ResourceSpec spec;
    spec.id = resource.id();
    spec.name = resource.name();
    switch (resource.kind()) {
        case vireo::resource::kResourceVideo:
        case vireo::resource::kResourceAudio:
            spec.kind = orla::mediadispatch::kProgramMediaVideo;
            break;
        case vireo::resource::kResourceImage:
            spec.kind = orla::mediadispatch::kProgramMediaImage;
            break;
        case vireo::resource::kResourcePresentation:
            spec.kind = orla::mediadispatch::kProgramMediaPresentation;
            break;
        case vireo::resource::kResourceLiveInput:
        case vireo::resource::kResourceNetworkMedia:
            spec.kind = orla::mediadispatch::kProgramMediaLiveInput;
            break;
        default:
            return std::nullopt;
    }
    if (const auto meta = resource.meta();
        meta && spec.kind == orla::mediadispatch::kProgramMediaVideo) {
        spec.durationMs = static_cast<int64_t>(std::max(meta->duration(), 0.0) * 1000.0);
    }
    return spec;
}

}  // namespace vireo::host
