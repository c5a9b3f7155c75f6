// RtMidi under the device manager. RtMidi reports failures by throwing RtMidiError or through
// an error callback; both stop here, so nothing escapes the library.

#include <unistd.h>

#include <exception>
#include <string>
#include <utility>

#include <RtMidi.h>
#include <jack/jack.h>
#include <tkspdlog/tklog.h>

#include "vxextdevmgr/midibackend.h"

namespace vx::midi {

namespace {

constexpr const char* kClientName = "vxextdevmgr";
constexpr const char* kSequencerDevice = "/dev/snd/seq";

// RtMidi 5 files most failures with the error callback (without throwing) once one is set, so
// each RtMidi object records the last one and the caller checks after every call.
struct ErrorRecord {
    bool failed = false;
    std::string text;

    static void onError(RtMidiError::Type type, const std::string& text, void* user) {
        auto* record = static_cast<ErrorRecord*>(user);
        if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) {
            TK_DEBUG("RtMidi: {}", text);
        }
        record->failed = true;
        record->text = text;
    }
    void clear() {
        failed = false;
        text.clear();
    }
};

// libjack writes to stderr on its own whenever no server answers; that would repeat with every
// poll, so it goes to the debug log instead.
void routeJackMessage(const char* text) {
    TK_DEBUG("JACK: {}", text);
}

bool jackServerAnswers() {
    jack_status_t status{};
    jack_client_t* client = jack_client_open("vxextdevmgr-probe", JackNoStartServer, &status);
    if (client == nullptr) {
        return false;
    }
    jack_client_close(client);
    return true;
}

class RtMidiSource final : public MidiInput {
public:
    explicit RtMidiSource(MidiBackend::ReceiveCallback onMessage)
        : _onMessage(std::move(onMessage)) {}

    ~RtMidiSource() override {
        try {
            _in.reset();  // closes the port; RtMidi stops calling back before this returns
        } catch (const std::exception& e) {
            TK_WARN("RtMidi: closing an input failed: {}", e.what());
        }
    }

    // Throws RtMidiError; the backend catches.
    bool open(RtMidi::Api api, const std::string& name) {
        _in = std::make_unique<RtMidiIn>(api, kClientName);
        _in->setErrorCallback(&ErrorRecord::onError, &_errors);
        // Time code and system-exclusive (full-frame) messages are what the readers want;
        // RtMidi drops both unless told otherwise.
        _in->ignoreTypes(false, false, true);
        const unsigned count = _in->getPortCount();
        unsigned index = 0;
        while (index < count && !_errors.failed && _in->getPortName(index) != name) {
            ++index;
        }
        if (index == count || _errors.failed) {
            TK_WARN("RtMidi: '{}' is not among the sources {}", name, _errors.text);
            return false;
        }
        _in->setCallback(&RtMidiSource::onMessage, this);
        _in->openPort(index, "in");
        if (_errors.failed || !_in->isPortOpen()) {
            TK_WARN("RtMidi: opening '{}' failed {}", name, _errors.text);
            return false;
        }
        return true;
    }

private:
    static void onMessage(double /*timeStamp*/, std::vector<unsigned char>* message, void* user) {
        // This runs on RtMidi's thread, where nothing could catch what a slot throws.
        try {
            static_cast<RtMidiSource*>(user)->_onMessage(message);
        } catch (const std::exception& e) {
            TK_ERROR("MIDI: a receiver of MIDI bytes threw: {}", e.what());
        } catch (...) {
            TK_ERROR("MIDI: a receiver of MIDI bytes threw");
        }
    }

    MidiBackend::ReceiveCallback _onMessage;
    ErrorRecord _errors;
    std::unique_ptr<RtMidiIn> _in;
};

class RtMidiBackend final : public MidiBackend {
public:
    explicit RtMidiBackend(RtMidi::Api api) : _api(api) {
        if (_api == RtMidi::UNIX_JACK) {
            jack_set_error_function(&routeJackMessage);
            jack_set_info_function(&routeJackMessage);
        }
    }

    std::string systemName() const override { return _api == RtMidi::UNIX_JACK ? "JACK" : "ALSA"; }

    std::vector<std::string> inputNames() override {
        if (!openLister()) {
            return {};
        }
        try {
            _listerErrors.clear();
            const unsigned count = _lister->getPortCount();
            std::vector<std::string> names;
            for (unsigned i = 0; i < count && !_listerErrors.failed; ++i) {
                names.push_back(_lister->getPortName(i));
            }
            if (_listerErrors.failed) {
                return unreachable(_listerErrors.text);
            }
            return names;
        } catch (const std::exception& e) {
            return unreachable(e.what());
        }
    }

    std::unique_ptr<MidiInput> openInput(const std::string& name,
                                         ReceiveCallback onMessage) override {
        if (!openLister()) {
            return nullptr;
        }
        try {
            auto source = std::make_unique<RtMidiSource>(std::move(onMessage));
            if (!source->open(_api, name)) {
                return nullptr;
            }
            return source;
        } catch (const std::exception& e) {
            TK_WARN("RtMidi: opening '{}' failed: {}", name, e.what());
            return nullptr;
        }
    }

private:
    bool openLister() {
        if (_lister) {
            return true;
        }
        // RtMidi would print to stderr when the system is missing; look first.
        if (_api == RtMidi::UNIX_JACK && !jackServerAnswers()) {
            unreachable("no JACK server answers");
            return false;
        }
        if (_api == RtMidi::LINUX_ALSA && ::access(kSequencerDevice, F_OK) != 0) {
            unreachable(std::string(kSequencerDevice) + " is missing");
            return false;
        }
        try {
            auto lister = std::make_unique<RtMidiIn>(_api, std::string(kClientName) + " list");
            lister->setErrorCallback(&ErrorRecord::onError, &_listerErrors);
            _lister = std::move(lister);
            if (_reachable != Reachable::kYes) {
                TK_INFO("MIDI: using the {} MIDI system", systemName());
                _reachable = Reachable::kYes;
            }
            return true;
        } catch (const std::exception& e) {
            unreachable(e.what());
            return false;
        }
    }

    std::vector<std::string> unreachable(const std::string& why) {
        _lister.reset();  // a new server is picked up by the next attempt
        if (_reachable != Reachable::kNo) {
            TK_WARN(
                "MIDI: neither the ALSA sequencer ({}) nor a JACK server is available ({}: {}); "
                "the MIDI device list stays empty until one is",
                kSequencerDevice, systemName(), why);
            _reachable = Reachable::kNo;
        }
        return {};
    }

    enum class Reachable : uint8_t { kUnknown, kYes, kNo };

    const RtMidi::Api _api;
    std::unique_ptr<RtMidiIn> _lister;
    ErrorRecord _listerErrors;
    Reachable _reachable = Reachable::kUnknown;
};

}  // namespace

std::unique_ptr<MidiBackend> createRtMidiBackend(MidiSystem system) {
    if (system == MidiSystem::kAuto) {
        system = ::access(kSequencerDevice, F_OK) == 0 ? MidiSystem::kAlsa : MidiSystem::kJack;
    }
    return std::make_unique<RtMidiBackend>(system == MidiSystem::kAlsa ? RtMidi::LINUX_ALSA
                                                                       : RtMidi::UNIX_JACK);
}

}  // namespace vx::midi
