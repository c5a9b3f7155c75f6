/*
 * Answers getResourceList by posting to the host thread, collecting every resource through
 * ResourceLookup, and replying to the sender with each batch in turn. Each resource becomes a
 * fixed-size ResourceRecord holding its name, decimal id, group, position within its group, kind
 * code and size. Records are packed kResourcesPerBatch to a batch. Each batch opens with a header
 * of flag, total and its own record count, and is zero-padded, so every batch has the same length.
 */
#include "resources/resourcelist.h"

#include <algorithm>
#include <limits>
#include <map>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/resources.h>

namespace orla::centralcontrol {

namespace {

// Host kind -> the code a controller knows; any other kind is 0.
constexpr std::pair<int32_t, uint8_t> kKindCodes[] = {
    {1, 1},  {2, 2},  {3, 3},   {4, 4},   {6, 5},  {7, 6},   {8, 7},
    {9, 10}, {10, 8}, {11, 11}, {12, 11}, {13, 9}, {17, 12}, {30, 15},
};
constexpr uint8_t kAudioCode = 4;
constexpr uint8_t kImageCode = 2;
// The size a media that tells none is listed with.
constexpr int32_t kDefaultWidth = 1920;
constexpr int32_t kDefaultHeight = 1080;

// position is the record's index within its group, as batchesOf counts it.
wire::ResourceRecord recordOf(const vireo::resource::IResource& resource, uint16_t position) {
    wire::ResourceRecord record;
    record.name = resource.name();
    record.id = std::to_string(resource.id());
    record.group = resource.group();
    record.position = position;
    const auto meta = resource.meta();
    // A resource without meta counts as not lost and takes the default size.
    const bool lost = meta && meta->getLost();
    record.kind = ResourceListing::kindCode(resource.kind(), lost);
    const vx::cutils::STSize size = meta ? meta->mediaSize() : vx::cutils::STSize{};
    // A size counts as known only when both sides are positive; otherwise 1920 by 1080 is listed.
    const bool known = size.width > 0 && size.height > 0;
    record.width = known ? size.width : kDefaultWidth;
    record.height = known ? size.height : kDefaultHeight;
    return record;
}

std::string batchOf(uint8_t flag, uint16_t total, const std::vector<std::string>& records) {
    wire::ByteWriter out;
    out.raw(wire::encode(
        wire::ResourceBatchHeader{flag, total, static_cast<uint16_t>(records.size())}));
    for (const std::string& record : records) {
        out.raw(record);
    }
    // The padding fills the batch up to kResourcesPerBatch records, so `records` must not hold
    // more than that. For example, 30 records are followed by the zeros of 70 records when a batch
    // holds 100.
    out.zeros((wire::kResourcesPerBatch - records.size()) * wire::kSizeOf<wire::ResourceRecord>);
    return std::move(out).bytes();
}

}  // namespace

void ResourceListing::registerRequests(RequestTable& table) {
    table.add(wire::requests::kGetResourceList, "initMediaLibraryResources",
              [this](const Request& r) { initMediaLibraryResources(r); });
}

uint8_t ResourceListing::kindCode(int32_t hostKind, bool lost) {
    const auto* const end = std::end(kKindCodes);
    const auto* const found = std::find_if(
        std::begin(kKindCodes), end, [hostKind](const auto& row) { return row.first == hostKind; });
    // A host kind missing from the table gives 0. For example, host kind 4 maps to 4, which is
    // kAudioCode, so it is listed as kImageCode 2.
    const uint8_t code = found == end ? 0 : found->second;
    return lost || code == kAudioCode ? kImageCode : code;
}

std::vector<std::string> ResourceListing::batchesOf(
    const vireo::resource::ResourceList& resources) {
    if (resources.empty()) {
        // A controller waits for one batch at least: the empty library is one zero record.
        return {batchOf(0, 1, {std::string(wire::kSizeOf<wire::ResourceRecord>, '\0')})};
    }
    constexpr std::size_t kMaxRecords = std::numeric_limits<uint16_t>::max();
    if (resources.size() > kMaxRecords) {
        TK_WARN("resource list of {} resources cut to {}: the count has 16 bits", resources.size(),
                kMaxRecords);
    }
    // The total is capped at 65535, so the header's 16-bit count and the records sent agree.
    const std::size_t total = std::min(resources.size(), kMaxRecords);
    std::map<std::string, uint16_t> positions;
    std::vector<std::string> batches;
    std::vector<std::string> records;
    for (std::size_t i = 0; i < total; ++i) {
        const auto& resource = *resources[i];
        // Each group's position counter starts at 0 through the map's default and counts up in
        // list order.
        uint16_t& position = positions[resource.group()];
        records.push_back(wire::encode(recordOf(resource, position++)));
        // A batch is closed when it is full or at the last resource. With 100 per batch, 250
        // resources give batches of 100, 100 and 50, all with flag 1 and a total of 250.
        if (records.size() == wire::kResourcesPerBatch || i + 1 == total) {
            batches.push_back(batchOf(1, static_cast<uint16_t>(total), records));
            records.clear();
        }
    }
    return batches;
}

void ResourceListing::initMediaLibraryResources(const Request& request) {
    // The sender is captured by value, and the list is built and sent on the host thread.
    POST_TO_HOST(_context, "allResources", [this, to = request.sender] {
        for (const std::string& batch : batchesOf(_lookup.allResources())) {
            _context.replyAs(wire::answers::kResourceBatch, to, batch);
        }
    });
}

}  // namespace orla::centralcontrol
