#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <orla/mediadispatch/iprogramdispatch.h>
#include <orla/mediaoutput/iglobalctrl.h>
#include <orla/mediaoutput/imediaoutputlayoutmgr.h>
#include <orla/settings/iorlasettings.h>
#include <vireo/ivxruntime.h>

#include "orlacentralcontrolprotocol/centralcontrolprotocolproxy.h"
#include "recvmsgstru.h"

namespace orla::centralcontrol {

using orla::mediadispatch::IProgram;
using orla::mediadispatch::IProgramDispatch;
using orla::mediadispatch::IProgramGroup;
using orla::mediadispatch::IProgramMedia;
using orla::mediaoutput::IGlobalCtrl;
using orla::mediaoutput::IMediaOutputLayoutMgr;
using orla::mediaoutput::IOutputPatch;

// Host binding: the runtime, the host's services and the controller numbers.
// Shared, because the handler table keeps it alive while channels deliver.
class CentralControlProtocolProxy::Impl {
public:
    explicit Impl(CentralControlProtocolProxy* owner) : proxy(owner) {}

    // Queues work for the host thread. The work is dropped when the proxy is gone
    // by the time it would run, so tasks never outlive the objects they use.
    void post(const char* file, int line, const char* name, std::function<void()> work) const;
    // Wraps host-thread work (posts, timers) so it does nothing once the proxy is gone.
    std::function<void()> whileAlive(std::function<void()> work) const;
    // Runs work on the host thread and returns once it ran (at once when already
    // there); skipped when the runtime refuses because it is shutting down.
    void runOnHostThread(const char* file, int line, const char* name,
                         const std::function<void()>& work) const;
    bool isPrimaryInstance() const;

    // Controller numbers (map guarded by numbersMutex; host thread).
    uint64_t getProgramId(int32_t index) const;
    std::shared_ptr<IProgram> getProgram(int32_t number) const;
    int32_t getProgramZkId(uint64_t programId) const;
    // Gives the program a number no other program holds and returns it.
    int32_t assignProgramNumber(uint64_t programId);
    // The program record controllers know a program by (141 bytes).
    std::string programRecord(const IProgramDispatch& dispatch,
                              const std::shared_ptr<IProgramGroup>& group, const IProgram& program,
                              int32_t number) const;

    // Layer addressing (host thread): layer indexes of the program on stage.
    std::shared_ptr<IOutputPatch> findOutputPatch(int32_t programNumber, uint64_t& programId,
                                                  uint16_t layerIndex) const;
    std::shared_ptr<IProgramMedia> findProgramMedia(int32_t programNumber, uint64_t& programId,
                                                    uint16_t layerIndex) const;

    // Program control handlers (receive thread: read the payload, then post).
    void playProgram(const uint8_t* payload, RecvMsgStru msgS);
    void pauseProgram(const uint8_t* payload, RecvMsgStru msgS);
    void stopProgram(const uint8_t* payload, RecvMsgStru msgS);
    void playProgramById(const uint8_t* payload, RecvMsgStru msgS);
    void pauseProgramById(const uint8_t* payload, RecvMsgStru msgS);
    void stopProgramById(const uint8_t* payload, RecvMsgStru msgS);
    void selectProgram(const uint8_t* payload, RecvMsgStru msgS);
    void playNextProgram(const uint8_t* payload, RecvMsgStru msgS);
    void setGlobalPlayState(const uint8_t* payload, RecvMsgStru msgS);
    void onGetProgramList(const std::string& text, RecvMsgStru msgS);
    void onGetLayerList(const std::string& text, RecvMsgStru msgS);
    void getStageProgID(const uint8_t* payload, RecvMsgStru msgS);
    void queryEditingMode(const uint8_t* payload, RecvMsgStru msgS);
    void switchEditingMode(const uint8_t* payload, RecvMsgStru msgS);
    void ternCentralControlSwitch(const uint8_t* payload, RecvMsgStru msgS);

    // Emits the host's general command announcing the tern switch.
    void emitTernSwitchCommand() const;

    CentralControlProtocolProxy* const proxy;
    CommonImpl* common = nullptr;

    // Set and read on the host thread, and read by every send on the channel threads.
    std::atomic<vireo::IVXRuntime*> runtime{nullptr};
    orla::settings::IOrlaSettings* settings = nullptr;
    std::weak_ptr<IProgramDispatch> programDispatch;
    std::weak_ptr<IGlobalCtrl> globalCtrl;

    mutable std::recursive_mutex numbersMutex;
    std::map<int32_t, uint64_t> programNumbers;

private:
    // play, pause or stop of the dispatcher.
    using ProgramAction = void (IProgramDispatch::*)(const orla::mediadispatch::ProgramRequest&);
    void postIndexCommand(ProgramAction action, uint32_t index, const char* name);
    void postNumberCommand(ProgramAction action, uint32_t number, const char* name);
};

}  // namespace orla::centralcontrol
