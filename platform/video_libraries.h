#pragma once
// FFmpeg's libraries, opened at the first clip read rather than when the program starts: they
// and what they pull in are well over a hundred shared objects, whose loading used to be most
// of the start-up of every program linking the platform library. The functions the AVI reader
// calls are reached through this table, with FFmpeg's own signatures.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#define TESS_VIDEO_FUNCTIONS(X)                                                                                       \
  X(av_dict_free)                                                                                                     \
  X(av_dict_set)                                                                                                      \
  X(av_find_input_format) X(av_frame_alloc) X(av_frame_free) X(av_frame_move_ref) X(av_frame_unref) X(av_freep)       \
      X(av_get_packed_sample_fmt) X(av_log_set_level) X(av_malloc) X(av_max_alloc) X(av_packet_alloc)                 \
          X(av_packet_free) X(av_packet_get_side_data) X(av_packet_new_side_data) X(av_packet_unref) X(av_read_frame) \
              X(av_rescale_q) X(av_sample_fmt_is_planar) X(av_seek_frame) X(av_strerror) X(avcodec_alloc_context3)    \
                  X(avcodec_descriptor_get) X(avcodec_find_decoder) X(avcodec_flush_buffers) X(avcodec_free_context)  \
                      X(avcodec_get_name) X(avcodec_open2) X(avcodec_parameters_to_context) X(avcodec_receive_frame)  \
                          X(avcodec_send_packet) X(avformat_alloc_context) X(avio_alloc_context) X(avio_context_free) \
                              X(avformat_close_input) X(avformat_index_get_entries_count) X(avformat_index_get_entry) \
                                  X(avformat_open_input) X(avformat_seek_file) X(sws_freeContext)                     \
                                      X(sws_getCachedContext) X(sws_scale)

struct TVideoLibraries {
#define TESS_VIDEO_MEMBER(name) decltype(&::name) name = nullptr;
  TESS_VIDEO_FUNCTIONS(TESS_VIDEO_MEMBER)
#undef TESS_VIDEO_MEMBER
};

// The libraries, opened on the first call (by the major versions of the headers built
// against); raises EInvalidImage naming the library when one cannot be opened or lacks a
// function. Safe to call from several threads.
const TVideoLibraries& VideoLibraries();
// Whether an earlier call opened them (nothing is opened by asking).
bool VideoLibrariesLoaded();
