#ifndef LUMOPLAYER_LUMOPLAYER_H
#define LUMOPLAYER_LUMOPLAYER_H

/*
 * The player library's picture and facts interface, callable from C.
 *
 * A path names a single media file or a folder of media. For a folder the player takes the
 * files in name order and uses the first one it can decode. Stills are read with their EXIF
 * orientation applied; for a video the picture is the first frame that carries the video's
 * content: frames stamped before the stream starts are skipped, and so are the black frames a
 * video fades in from, within the first seconds. A rotation stored with the video is applied.
 *
 * Pictures are RGBA, 8 bits a channel, in one plane the player owns until the record is
 * released. No call takes longer than about two seconds, whatever the file holds.
 */

#include <stdbool.h>
#include <stdint.h>

#include <lumoplayer/lumoplayer_export.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    LP_MAX_PLANES = 8,
    /* Bytes R, G, B, A per pixel. */
    LP_PIXEL_FORMAT_RGBA = 2
};

/* What a media is. */
enum { LP_MEDIA_KIND_NONE = 0, LP_MEDIA_KIND_IMAGE = 1, LP_MEDIA_KIND_VIDEO = 2 };

/* Facts of one media file, as stored in the file. */
typedef struct LPMediaInfo {
    int32_t kind;
    /* Size of the stored picture, before any rotation. */
    int32_t width;
    int32_t height;
    /* Clockwise degrees (0, 90, 180 or 270) the picture is turned for display. */
    int32_t rotation;
    /* Seconds; 0 for a still. */
    double durationSeconds;
    /* Byte size of the file. */
    int64_t fileSize;
    /* The decoder's short name, for example "h264", "vp9", "png", "mjpeg". */
    char codec[32];
    /* The file's name (for a folder, of the media that was chosen), UTF-8, cut between
     * characters to fit. */
    char fileName[64];
} LPMediaInfo;

/* The picture of a media at a requested size, with the facts of the media it comes from. */
typedef struct LPMediaData {
    LPMediaInfo info;                /* byte 0 */
    uint8_t* data[LP_MAX_PLANES];    /* byte 128 */
    int32_t linesize[LP_MAX_PLANES]; /* byte 192 */
    int32_t width;                   /* byte 224 */
    int32_t height;                  /* byte 228 */
    int32_t format;                  /* byte 232 */
} LPMediaData;

/* The thumbnail of a media. */
typedef struct LPThumbnailData {
    uint8_t* data[LP_MAX_PLANES];    /* byte 0 */
    int32_t linesize[LP_MAX_PLANES]; /* byte 64 */
    /* Size of the media's picture the thumbnail was made from, after rotation. */
    int32_t sourceWidth;  /* byte 96 */
    int32_t sourceHeight; /* byte 100 */
    int32_t format;       /* byte 104 */
    int32_t width;        /* byte 108 */
    int32_t height;       /* byte 112 */
} LPThumbnailData;

/* Asked now and then during a long decode; a nonzero answer stops it (the call fails). */
typedef int (*LPCancelCallback)(void* context);

/* Result codes of LPGetMediaData. */
enum { LP_OK = 0, LP_ERROR_ARGUMENT = -1, LP_ERROR_NOT_DECODABLE = -2, LP_ERROR_CANCELLED = -3 };

/*
 * Decodes the picture of the media at `path` into a new record stored in *data, or stores
 * null on failure. A record *data held before is overwritten, not released: whoever holds it
 * releases it through a copy of the pointer.
 *   mediaIndex       for a folder, how many of its files (in name order) to pass over first
 *   pixelFormat      LP_PIXEL_FORMAT_RGBA
 *   positionSeconds  for a video, where to look from, counted from the stream's start
 *   cancel, context  optional cancellation
 *   decodeThreads    threads a video decoder may use; 0 lets the decoder choose
 *   keepAspectRatio  fit inside width x height keeping the picture's proportions, or fill it
 * Returns LP_OK or a negative LP_ERROR_* code.
 */
LUMOPLAYER_EXPORT int LPGetMediaData(LPMediaData** data, int mediaIndex, const char* path,
                                     int pixelFormat, float positionSeconds,
                                     LPCancelCallback cancel, void* context, int decodeThreads,
                                     bool keepAspectRatio, int width, int height);

/* Frees a record of LPGetMediaData and clears *data. Null, or an unknown record, does nothing. */
LUMOPLAYER_EXPORT void LPReleaseMediaData(LPMediaData** data);

/*
 * Decodes the thumbnail of the media at `path`, fitted inside width x height with the
 * picture's proportions, into a new record stored in *data. decodeThreads as above;
 * positionMs is where a video is looked at from. True on success; false, with *data
 * untouched, otherwise.
 */
LUMOPLAYER_EXPORT bool LPGetThumbnailData(LPThumbnailData** data, const char* path,
                                          int decodeThreads, int positionMs, int width, int height);

/* Frees a record of LPGetThumbnailData and clears *data. Null, or an unknown record, does
 * nothing. */
LUMOPLAYER_EXPORT void LPReleaseThumbnailData(LPThumbnailData** data);

/* Fills *info with the facts of the media at `path` (for a folder, of the first media it
 * holds) without decoding a picture. True on success. */
LUMOPLAYER_EXPORT bool LPGetMediaInfo(const char* path, LPMediaInfo* info);

/* Records handed out and given back since the process started, for leak checks. */
typedef struct LPRecordCounts {
    int64_t mediaDataTaken;
    int64_t mediaDataReleased;
    int64_t thumbnailsTaken;
    int64_t thumbnailsReleased;
    /* Calls of LPGetThumbnailData, successful or not. */
    int64_t thumbnailRequests;
    /* Releases of a record that was not (or no longer) handed out. */
    int64_t unknownReleases;
} LPRecordCounts;

LUMOPLAYER_EXPORT LPRecordCounts LPGetRecordCounts(void);

#ifdef __cplusplus
}
#endif

#endif
