/*
 * Registers the output-wide requests and turns each into a task posted to the host, where the
 * global control's state record is read, changed in one field and written back, or read to build
 * an answer. Most commands come from tables of flag switches, volume steps and state queries, and
 * each row is registered with a lambda built from that row. Writes go through change and answers
 * through answer; both go through withGlobalCtrl, which fetches the global control only inside the
 * posted task. The step commands also check for the control before they post.
 */
#include "output/globaloutput.h"

#include <algorithm>
#include <string_view>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/output.h>
#include <orlacentralcontrolwire/records.h>

namespace orla::centralcontrol {

namespace {

using orla::mediaoutput::GlobalOutputState;
using orla::mediaoutput::IGlobalCtrl;
namespace requests = wire::requests;

// Switches one flag of the state. The block-screen pair acknowledges as soon as its task is
// posted: the answer says the request was taken, not that the screen changed, so it goes out
// even without a global control.
struct FlagCommand {
    // The request code this row is registered under.
    uint16_t code;
    std::string_view name;
    const char* logName;  // the host's set operation, named by the task's lines
    // Pointer to the bool member of the state record that this row writes; each open/close pair
    // writes opposite values to the same member.
    bool GlobalOutputState::*field;
    bool value;
    bool acknowledged;
};
// registerRequests captures rows of this table by reference, which holds because a namespace-scope
// array has static storage duration.
constexpr FlagCommand kFlagCommands[] = {
    {requests::kOpenTestScreen, "openTestScreen", "setTestState", &GlobalOutputState::testScreen,
     true, false},
    {requests::kCloseTestScreen, "closeTestScreen", "setTestState", &GlobalOutputState::testScreen,
     false, false},
    {requests::kOpenBlockScreen, "openBlockScreen", "setFtbState", &GlobalOutputState::ftb, true,
     true},
    {requests::kCloseBlockScreen, "closeBlockScreen", "setFtbState", &GlobalOutputState::ftb, false,
     true},
    {requests::kUnmuteGlobalVolume, "openGlobalVolume", "setGlobalMute", &GlobalOutputState::mute,
     false, false},
    {requests::kMuteGlobalVolume, "closeGlobalVolume", "setGlobalMute", &GlobalOutputState::mute,
     true, false},
};

struct VolumeStep {
    uint16_t code;
    std::string_view name;
    // +1 or -1; multiplied by the u16 amount read from each request.
    int32_t sign;
};
constexpr VolumeStep kVolumeSteps[] = {
    {requests::kGlobalVolumeUp, "globalVolumeAdd", 1},
    {requests::kGlobalVolumeDown, "globalVolumeReduce", -1},
};

struct StateQuery {
    uint16_t code;
    std::string_view name;
    // A plain function pointer: captureless lambdas convert to it, which lets this table be
    // constexpr.
    GlobalOutput::StateAnswer answer;
};
constexpr StateQuery kStateQueries[] = {
    {requests::kGetCurrentVolume, "getCurrentVolumeCmd",
     [](const GlobalOutputState& state) {
         // One byte carries the volume: a volume set beyond 255 answers its low byte.
         return wire::encode(
             wire::CurrentVolumeAnswer{1, static_cast<uint8_t>(state.volume & 0xFF), state.mute});
     }},
    {requests::kQueryBlockScreen, "responseStageFtpState",
     [](const GlobalOutputState& state) {
         // 1 when the block screen is on, otherwise 0.
         return wire::encode(wire::Flag{static_cast<uint8_t>(state.ftb ? 1 : 0)});
     }},
};

// Upper bound of both stepped volume and stepped brightness.
constexpr int64_t kMaxLevel = 100;
// Direction byte that means up; any other value steps down.
constexpr uint8_t kBrightnessUp = 1;

// The steps bring the volume back into 0..100 whatever it was, also after a set beyond 100.
int32_t steppedVolume(int32_t volume, int64_t delta) {
    // Summed in int64, so the sum cannot overflow: volume 300 (set directly) stepped by -10 gives
    // 290, clamped to 100; volume 5 stepped by -65535 gives 0.
    return static_cast<int32_t>(std::clamp<int64_t>(volume + delta, 0, kMaxLevel));
}

// Only the bound the step moves towards applies.
int32_t steppedBrightness(int32_t brightness, bool up, uint8_t step) {
    // Example: brightness 120 stepped down by 5 gives 115, since only the lower bound applies;
    // stepped up by 5 it gives 100; 3 stepped down by 10 gives 0.
    return static_cast<int32_t>(up ? std::min<int64_t>(int64_t{brightness} + step, kMaxLevel)
                                   : std::max<int64_t>(int64_t{brightness} - step, 0));
}

}  // namespace

void GlobalOutput::registerRequests(RequestTable& table) {
    // Both codes share one handler, which tells show from hide by the request's code.
    for (const uint16_t code : {requests::kShowExWindow, requests::kHideExWindow}) {
        table.add(code, "controlExWindowIsVisible",
                  [this](const Request& r) { controlExWindowIsVisible(r); });
    }
    for (const auto& command : kFlagCommands) {
        table.add(command.code, command.name, [this, &command](const Request& r) {
            change(command.logName,
                   [&command](GlobalOutputState& state) { state.*command.field = command.value; });
            // Block-screen rows reply kAccepted right after posting, before the host runs the
            // task; the other rows send no reply.
            if (command.acknowledged) {
                _context.reply(r.sender, wire::kAccepted);
            }
        });
    }
    table.add(requests::kSetGlobalVolume, "setGlobalVolume",
              [this](const Request& r) { setGlobalVolume(r); });
    for (const auto& step : kVolumeSteps) {
        table.add(step.code, step.name,
                  [this, sign = step.sign](const Request& r) { stepVolume(r, sign); });
    }
    table.add(requests::kSetGlobalBrightness, "setGlobalBrightness",
              [this](const Request& r) { setGlobalBrightness(r); });
    for (const auto& query : kStateQueries) {
        // The member is named through this because the captured `answer` hides it inside the
        // lambda.
        table.add(query.code, query.name,
                  [this, answer = query.answer](const Request& r) { this->answer(r, answer); });
    }
}

void GlobalOutput::controlExWindowIsVisible(const Request& request) {
    // Anything other than kShowExWindow hides the window.
    setExWindowVisible(request.name(), request.entry.code == requests::kShowExWindow);
}

void GlobalOutput::setExWindowVisible(const char* logName, bool visible) const {
    change(logName, [visible](GlobalOutputState& state) {
        TK_INFO("CentralControlProtocolProxy::Impl::controlExWindowIsVisible visible :{}", visible);
        state.exWindowVisible = visible;
    });
}

void GlobalOutput::setGlobalVolume(const Request& request) {
    // Stored as sent: only the steps keep the volume within 0..100.
    const uint16_t volume = request.payload.u16(0).value();
    change(request.name(), [volume](GlobalOutputState& state) { state.volume = volume; });
}

void GlobalOutput::stepVolume(const Request& request, int32_t sign) {
    // Ranges from -65535 to 65535.
    const int64_t delta = int64_t{sign} * request.payload.u16(0).value();
    step(request,
         [delta](GlobalOutputState& state) { state.volume = steppedVolume(state.volume, delta); });
}

void GlobalOutput::setGlobalBrightness(const Request& request) {
    // The table let at least the layout's bytes through.
    const auto brightness =
        wire::decodeLeading<wire::BrightnessStepRequest>(request.payload).value();
    const bool up = brightness.direction == kBrightnessUp;
    step(request, [up, amount = brightness.step](GlobalOutputState& state) {
        state.brightness = steppedBrightness(state.brightness, up, amount);
    });
}

void GlobalOutput::step(const Request& request, StateChange change) const {
    // Checked on the calling thread; withGlobalCtrl checks again inside the task, because the
    // context may hold no control by the time the task runs.
    if (!_context.globalCtrl()) {
        // Named after the request, like the lines of the task it would have posted.
        const TK::LogScope scope(request.name());
        [] { TK_WARN("globalCtrl is null"); }();
        return;
    }
    // Named through this because the parameter `change` hides the member.
    this->change(request.name(), std::move(change));
}

void GlobalOutput::change(const char* logName, StateChange change) const {
    withGlobalCtrl(logName, [change = std::move(change)](IGlobalCtrl& global) {
        // Filled from the host before the change, so every field the change does not touch is
        // written back as read.
        GlobalOutputState state;
        global.getGlobalState(state);
        change(state);
        global.setGlobalState(state);
    });
}

void GlobalOutput::answer(const Request& request, StateAnswer answer) const {
    // Only the sender is captured from the request; the answer is built from the state the host
    // holds when the task runs.
    withGlobalCtrl(request.name(), [this, answer, sender = request.sender](IGlobalCtrl& global) {
        GlobalOutputState state;
        global.getGlobalState(state);
        _context.reply(sender, answer(state));
    });
}

void GlobalOutput::withGlobalCtrl(const char* logName,
                                  std::function<void(IGlobalCtrl&)> work) const {
    POST_TO_HOST(_context, logName, [this, work = std::move(work)] {
        // Fetched inside the task, not when posting, so the task works on whatever control the
        // context holds at that moment.
        const auto global = _context.globalCtrl();
        if (!global) {
            TK_WARN("globalCtrl is null");
            return;
        }
        work(*global);
    });
}

}  // namespace orla::centralcontrol
