#pragma once

#include "ai/aibridge.h"
#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "layers/generalcommands.h"
#include "layers/layercommands.h"
#include "layers/layerdeletion.h"
#include "layers/layergeometry.h"
#include "layers/layerqueries.h"
#include "layers/mediareplace.h"
#include "notifications/hostnotifications.h"
#include "output/globaloutput.h"
#include "patches/outputangle.h"
#include "patches/patchcommands.h"
#include "patches/patchnotices.h"
#include "patches/patchqueries.h"
#include "patches/patchsignals.h"
#include "patches/stagescale.h"
#include "presence/handshake.h"
#include "presence/ternswitch.h"
#include "presentation/presentationcontrol.h"
#include "presentation/timelinecontrol.h"
#include "programs/programcontrol.h"
#include "programs/programqueries.h"
#include "resources/networkmedia.h"
#include "resources/resourcelist.h"
#include "resources/resourcelookup.h"
#include "resources/resourcenotices.h"
#include "resources/thumbnails.h"

namespace orla::centralcontrol {

// Every area of requests the service serves. A new area becomes a member here and one line
// of registerAll().
struct RequestAreas {
    explicit RequestAreas(const ServiceContext& context)
        : handshake(context),
          ternSwitch(context),
          programControl(context),
          programQueries(context),
          globalOutput(context),
          presentations(context),
          timeline(context),
          patchNotices(context),
          layerGeometry(context, patchNotices),
          layerCommands(context),
          layerDeletion(context, patchNotices),
          layerQueries(context),
          mediaReplace(context, patchNotices),
          patchQueries(context, patchNotices),
          patchCommands(context, layerGeometry, patchNotices),
          stageScale(context),
          outputAngle(context),
          patchSignals(context, patchNotices),
          generalCommands(mediaReplace, stageScale),
          notifications(context, programQueries, presentations, layerGeometry, patchNotices),
          resourceLookup(context),
          thumbnails(context, resourceLookup),
          resourceListing(context, resourceLookup),
          networkMedia(context, resourceLookup),
          ai(context, resourceLookup, networkMedia, globalOutput),
          resourceNotices(context, ai) {}

    void registerAll(RequestTable& table) {
        handshake.registerRequests(table);
        ternSwitch.registerRequests(table);
        programControl.registerRequests(table);
        programQueries.registerRequests(table);
        globalOutput.registerRequests(table);
        presentations.registerRequests(table);
        timeline.registerRequests(table);
        layerGeometry.registerRequests(table);
        layerCommands.registerRequests(table);
        layerDeletion.registerRequests(table);
        layerQueries.registerRequests(table);
        mediaReplace.registerRequests(table);
        patchQueries.registerRequests(table);
        patchCommands.registerRequests(table);
        stageScale.registerRequests(table);
        outputAngle.registerRequests(table);
        thumbnails.registerRequests(table);
        resourceListing.registerRequests(table);
        networkMedia.registerRequests(table);
    }

    Handshake handshake;
    TernSwitch ternSwitch;
    ProgramControl programControl;
    ProgramQueries programQueries;
    GlobalOutput globalOutput;
    PresentationControl presentations;
    TimelineControl timeline;
    // The reports the layer and patch requests share.
    PatchNotices patchNotices;
    LayerGeometry layerGeometry;
    LayerCommands layerCommands;
    LayerDeletion layerDeletion;
    LayerQueries layerQueries;
    MediaReplace mediaReplace;
    PatchQueries patchQueries;
    PatchCommands patchCommands;
    StageScale stageScale;
    OutputAngle outputAngle;
    // Host signals that feed the areas, followed while the host's service is set (the proxy's
    // set and unset operations, on the host thread).
    PatchSignals patchSignals;
    GeneralCommands generalCommands;
    // What the host's programs, medias, groups and output do, told to the controllers.
    HostNotifications notifications;
    // The media library: thumbnails, the resource list and its changes.
    ResourceLookup resourceLookup;
    Thumbnails thumbnails;
    ResourceListing resourceListing;
    NetworkMedia networkMedia;
    // The host's assistant, attached while the host has set it.
    AiBridge ai;
    ResourceNotices resourceNotices;
};

}  // namespace orla::centralcontrol
