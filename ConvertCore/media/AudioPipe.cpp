/*
 * Turns decoded audio frames into encoded packets through three stages: the resampler, a sample
 * FIFO and the encoder. push converts a frame and hands it to store, which trims and queues it;
 * encodeFrames then cuts the queue into encoder frames, and drain passes finished packets to the
 * caller's sink. finish must come last, since it empties each stage in that same order and ends
 * the encoder's stream.
 */
#include "media/AudioPipe.h"

#include <algorithm>

namespace plumo::av {

// The caller owns the returned layout and must release it with av_channel_layout_uninit, as create
// does.
AVChannelLayout layoutOf(const AVCodecContext* decoder) {
    AVChannelLayout layout{};
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
        av_channel_layout_copy(&layout, &decoder->ch_layout) < 0)
        av_channel_layout_default(&layout, decoder->ch_layout.nb_channels);
    return layout;
}

std::variant<std::unique_ptr<AudioPipe>, ConvertError> AudioPipe::create(
    AVCodecContext* encoder, const AVCodecContext* decoder) {
    auto pipe = std::unique_ptr<AudioPipe>(new AudioPipe);
    // Borrowed, not owned: the encoder must outlive the pipe.
    pipe->encoder_ = encoder;
    AVChannelLayout in = layoutOf(decoder);
    SwrContext* swr = nullptr;
    int rc =
        swr_alloc_set_opts2(&swr, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate,
                            &in, decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (rc < 0) return error(rc);
    // Owned before swr_init, so a failed init still frees the context.
    pipe->swr_.reset(swr);
    rc = swr_init(swr);
    if (rc < 0) return error(rc);
    // One sample is only the starting size; av_audio_fifo_write grows the queue as needed.
    pipe->fifo_.reset(av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels, 1));
    if (!pipe->fifo_) throw std::bad_alloc();
    const bool variable = encoder->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    // Encoders that take frames of varying size, such as PCM, keep the default of 4096 samples.
    if (!variable && encoder->frame_size > 0) pipe->frameSize_ = encoder->frame_size;
    return pipe;
}

Outcome AudioPipe::push(const AVFrame* frame, const Sink& sink) {
    // An upper bound that includes samples the resampler still holds, so the buffer takes all the
    // output. It can be 0, but a frame buffer cannot, hence the max below.
    const int room = swr_get_out_samples(swr_.get(), frame->nb_samples);
    if (room < 0) return error(room);
    Frame out = makeFrame();
    out->format = encoder_->sample_fmt;
    out->nb_samples = std::max(room, 1);
    if (av_channel_layout_copy(&out->ch_layout, &encoder_->ch_layout) < 0) throw std::bad_alloc();
    int rc = av_frame_get_buffer(out.get(), 0);
    if (rc < 0) return error(rc);
    const int n = swr_convert(swr_.get(), out->extended_data, out->nb_samples,
                              const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (n < 0) return error(n);
    return store(out->extended_data, n, sink);
}

Outcome AudioPipe::store(uint8_t** data, int count, const Sink& sink) {
    int offset = 0;
    if (skip_ > 0) {
        // The skip may span several pushes: with 1500 to skip and blocks of 1024, the first is
        // dropped whole and the second loses 476 and keeps 548.
        const int dropped = static_cast<int>(std::min<int64_t>(skip_, count));
        skip_ -= dropped;
        offset = dropped;
    }
    int n = count - offset;
    if (limit_ >= 0) n = static_cast<int>(std::min<int64_t>(n, limit_ - kept_));
    if (n <= 0) return Outcome::success();
    const AVSampleFormat format = encoder_->sample_fmt;
    const int channels = encoder_->ch_layout.nb_channels;
    const int bytes = av_get_bytes_per_sample(format);
    const bool planar = av_sample_fmt_is_planar(format);
    std::vector<void*> planes(planar ? channels : 1);
    // Planar formats have one plane per channel; packed ones interleave the channels in a single
    // plane. Skipping 100 stereo 16-bit samples moves 200 bytes in each plane, or 400 in the
    // packed one.
    for (size_t i = 0; i < planes.size(); ++i)
        planes[i] = data[i] + static_cast<size_t>(offset) * bytes * (planar ? 1 : channels);
    if (av_audio_fifo_write(fifo_.get(), planes.data(), n) < n) throw std::bad_alloc();
    kept_ += n;
    return encodeFrames(false, sink);
}

Outcome AudioPipe::encodeFrames(bool all, const Sink& sink) {
    // With 1024-sample frames and 2500 queued, two frames go out and 452 samples wait. Only `all`
    // lets a short frame through, as the last one.
    while (av_audio_fifo_size(fifo_.get()) >= frameSize_ ||
           (all && av_audio_fifo_size(fifo_.get()) > 0)) {
        Frame frame = makeFrame();
        frame->nb_samples = std::min(frameSize_, av_audio_fifo_size(fifo_.get()));
        frame->format = encoder_->sample_fmt;
        frame->sample_rate = encoder_->sample_rate;
        if (av_channel_layout_copy(&frame->ch_layout, &encoder_->ch_layout) < 0)
            throw std::bad_alloc();
        int rc = av_frame_get_buffer(frame.get(), 0);
        if (rc < 0) return error(rc);
        av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->extended_data),
                           frame->nb_samples);
        // Timestamps count samples, so the encoder's time base has to be 1/sample_rate.
        frame->pts = nextPts_;
        nextPts_ += frame->nb_samples;
        rc = avcodec_send_frame(encoder_, frame.get());
        if (rc < 0) return error(rc);
        if (Outcome o = drain(sink); !o.ok()) return o;
    }
    return Outcome::success();
}

Outcome AudioPipe::drain(const Sink& sink) {
    for (;;) {
        const int rc = avcodec_receive_packet(encoder_, packet_.get());
        // EAGAIN means the encoder wants more input and EOF that it is flushed; both end the round
        // normally.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return Outcome::success();
        if (rc < 0) return error(rc);
        Outcome o = sink(packet_.get());
        // Released before the sink's result is looked at, so a failed write does not keep the
        // packet's data.
        av_packet_unref(packet_.get());
        if (!o.ok()) return o;
    }
}

Outcome AudioPipe::finish(const Sink& sink) {
    // What the resampler still holds.
    for (;;) {
        Frame out = makeFrame();
        out->format = encoder_->sample_fmt;
        out->nb_samples = 4096;
        if (av_channel_layout_copy(&out->ch_layout, &encoder_->ch_layout) < 0)
            throw std::bad_alloc();
        int rc = av_frame_get_buffer(out.get(), 0);
        if (rc < 0) return error(rc);
        // Null input asks the resampler for its delayed tail, block by block until it returns 0.
        const int n = swr_convert(swr_.get(), out->extended_data, out->nb_samples, nullptr, 0);
        if (n < 0) return error(n);
        if (n == 0) break;
        if (Outcome o = store(out->extended_data, n, sink); !o.ok()) return o;
    }
    if (Outcome o = encodeFrames(true, sink); !o.ok()) return o;
    // A null frame starts the encoder's flush, after which it accepts no more frames.
    const int rc = avcodec_send_frame(encoder_, nullptr);
    if (rc < 0 && rc != AVERROR_EOF) return error(rc);
    return drain(sink);
}

}  // namespace plumo::av
