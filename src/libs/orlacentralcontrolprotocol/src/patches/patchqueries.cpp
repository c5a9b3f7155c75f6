/*
 * Answers controller questions about a program's patches. Three reports share one handler: each
 * kProgramReports entry pairs a request code and name with a log name and a builder over
 * PatchLists. registerRequests binds every entry and then the two other requests. Each handler
 * reads its arguments from the payload at once and posts the work to the host thread, which builds
 * the answer and sends it back to the sender only.
 */
#include "patches/patchqueries.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/patches.h>

#include "patches/recordframes.h"

namespace orla::centralcontrol {

// The reports a controller asks for by program number, answered with their frames.
struct PatchQueries::ProgramReport {
    uint16_t code;
    std::string_view name;
    // The task's name in the log.
    const char* logName;
    std::optional<std::string> (*build)(const PatchLists&, int32_t number);
};

namespace {

namespace requests = wire::requests;

// The entries have static storage, so the entry reference each registered handler captures stays
// valid for every later request.
constexpr PatchQueries::ProgramReport kProgramReports[] = {
    {requests::kQueryProgramDetails, "queryProgDetails", "queryProgDetailsFunc",
     [](const PatchLists& lists, int32_t number) { return lists.programDetails(number); }},
    {requests::kQueryLockedLayers, "queryLockedLayerResPonse", "queryLockedLayerResPonse",
     [](const PatchLists& lists, int32_t number) {
         // The lock and ratio lists always produce frames; only programDetails can yield nothing,
         // and then no answer is sent.
         return std::optional<std::string>(lists.lockList(number));
     }},
    {requests::kQueryAspectRatios, "queryAspectRatioResPonse", "queryAspectRatioResPonse",
     [](const PatchLists& lists, int32_t number) {
         return std::optional<std::string>(lists.ratioList(number));
     }},
};

}  // namespace

void PatchQueries::registerRequests(RequestTable& table) {
    for (const auto& report : kProgramReports) {
        table.add(report.code, report.name,
                  [this, &report](const Request& r) { queryProgramReport(r, report); });
    }
    table.add(requests::kQueryAllProgramLocks, "queryAllProgLockState",
              [this](const Request& r) { queryAllProgLockState(r); });
    table.add(requests::kQueryPatchRatio, "outputPatchLockedRatio",
              [this](const Request& r) { outputPatchLockedRatio(r); });
}

void PatchQueries::queryProgramReport(const Request& request, const ProgramReport& report) {
    // The program number is the first 32-bit payload field, read before posting so the task
    // carries values and not the request.
    const int32_t number = request.payload.i32(0).value();
    POST_TO_HOST(_context, report.logName, [this, &report, number, sender = request.sender] {
        if (const auto frames = report.build(_lists, number)) {
            _context.sendFrames(sender, *frames, {});
        }
    });
}

void PatchQueries::queryAllProgLockState(const Request& request) {
    POST_TO_HOST(_context, request.name(), [this, sender = request.sender] {
        const auto dispatch = _context.programDispatch();
        if (!dispatch) {
            TK_WARN("programDispatch is null");
            return;
        }
        std::vector<std::string> records;
        // Each program gives one IndexFlag record of its controller number and lock state, in
        // programsInOrder's order. All of them are packed into frames of kAllProgramLocks.
        for (const auto& program : programsInOrder(*dispatch)) {
            records.push_back(wire::encode(
                wire::IndexFlag{_lookups.getProgramZkId(program->id()), program->isLocked()}));
        }
        _context.sendFrames(sender, recordFrames(wire::answers::kAllProgramLocks, records), {});
    });
}

void PatchQueries::outputPatchLockedRatio(const Request& request) {
    const auto asked = wire::decode<wire::ProgramLayerRequest>(request.payload).value();
    POST_TO_HOST(_context, request.name(), [this, asked, sender = request.sender] {
        // findOutputPatch writes the resolved program id here; when no patch is found, no answer
        // is sent.
        uint64_t programId = 0;
        if (const auto patch = _layers.findOutputPatch(asked.program, programId, asked.layer)) {
            // aspectRatioToZk skips locked patches, and geometryPropertyToZk answers only this
            // sender when its message type is the ratio query.
            _notices.aspectRatioToZk(asked.program, programId, *patch, sender);
        }
    });
}

}  // namespace orla::centralcontrol
