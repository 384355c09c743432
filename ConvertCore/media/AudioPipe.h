#pragma once

#include "media/AvSupport.h"

#include <functional>
#include <memory>

extern "C" {
#include <libavutil/audio_fifo.h>
}

namespace plumo::av {

struct FifoDeleter {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

// Decoded sound in, encoded packets out: resampled to the encoder's format, cut into its frames.
class AudioPipe {
public:
    using Sink = std::function<Outcome(AVPacket*)>;

    // `decoder` describes the samples pushed; `encoder` is open.
    static std::variant<std::unique_ptr<AudioPipe>, ConvertError> create(
        AVCodecContext* encoder, const AVCodecContext* decoder);

    // Output samples to drop before the first one kept, and the most to keep (negative: all).
    void trim(int64_t skip, int64_t limit) {
        skip_ = skip;
        limit_ = limit;
    }
    // Output timestamp (in samples) of the first sample kept.
    void startAt(int64_t pts) { nextPts_ = pts; }
    bool full() const { return limit_ >= 0 && kept_ >= limit_; }

    Outcome push(const AVFrame* frame, const Sink& sink);
    Outcome finish(const Sink& sink);

private:
    Outcome store(uint8_t** data, int count, const Sink& sink);
    Outcome encodeFrames(bool all, const Sink& sink);
    Outcome drain(const Sink& sink);

    AVCodecContext* encoder_ = nullptr;
    Swr swr_;
    std::unique_ptr<AVAudioFifo, FifoDeleter> fifo_;
    Packet packet_ = makePacket();
    int frameSize_ = 4096;
    int64_t skip_ = 0;
    int64_t limit_ = -1;
    int64_t kept_ = 0;
    int64_t nextPts_ = 0;
};

// The channel layout of a decoder, a default one when the file leaves the order unsaid.
AVChannelLayout layoutOf(const AVCodecContext* decoder);

}  // namespace plumo::av
