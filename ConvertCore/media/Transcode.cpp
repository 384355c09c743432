/*
 * Re-encodes a video, with its sound if wanted, into a new MP4 or MOV. Both encoders and the
 * output streams are set up before the file is created, then the header is written and the input
 * is sought to the kept range. Packets go through their decoder to useVideo or useAudio, which
 * drop what lies outside the range, shift times so that the range begins at 0 and pass the rest to
 * the encoders. At the end the decoders are emptied first, then the encoders, and the trailer
 * comes last. Job carries the state shared by these steps.
 */
#include "media/PlatformMedia.h"

#include "base/CoreText.h"

#include "base/Progress.h"
#include "media/AudioPipe.h"
#include "media/AvSupport.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

namespace plumo::MediaConverter {

namespace {

// Everything one video re-encoding holds, released in reverse order.
struct Job {
    av::Input input;
    av::Output output;
    av::Codec videoDecoder, videoEncoder, audioDecoder, audioEncoder;
    std::unique_ptr<av::AudioPipe> audio;
    av::Sws sws;
    // The four stream pointers are borrowed from the input and output contexts and must not be
    // freed or used after them.
    AVStream* videoIn = nullptr;
    AVStream* audioIn = nullptr;
    AVStream* videoOut = nullptr;
    AVStream* audioOut = nullptr;
    // Time of the last picture sent to the encoder, in the encoder's time base; unset until the
    // first one.
    int64_t lastVideoPts = AV_NOPTS_VALUE;
    // Pictures accepted by the encoder. Zero at the end means that nothing in the range could be
    // kept.
    int64_t videoFrames = 0;
};

// Both encoders end here. Times are converted because the muxer may choose another time base for
// the stream: 24000 in 1/48000 s becomes 45000 in 1/90000 s. The muxer takes over the packet's
// data and leaves the packet blank, so the caller can use it again.
Outcome write(Job& job, AVPacket* packet, const AVCodecContext* encoder, AVStream* stream) {
    packet->stream_index = stream->index;
    av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    const int rc = av_interleaved_write_frame(job.output.get(), packet);
    return rc < 0 ? Outcome(av::error(rc)) : Outcome::success();
}

Outcome drainVideo(Job& job) {
    av::Packet packet = av::makePacket();
    for (;;) {
        const int rc = avcodec_receive_packet(job.videoEncoder.get(), packet.get());
        // The encoder either wants more pictures or, after the final flush, has nothing left.
        // Neither is a failure.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return Outcome::success();
        if (rc < 0) return av::error(rc);
        if (Outcome o = write(job, packet.get(), job.videoEncoder.get(), job.videoOut); !o.ok())
            return o;
    }
}

// Takes a decoded picture and its time counted from the start of the kept range. The picture is
// converted when its format, size or range differs from what the encoder was opened with, then
// whatever packets are ready are written.
Outcome encodeVideo(Job& job, AVFrame* frame, int64_t pts) {
    AVCodecContext* enc = job.videoEncoder.get();
    // Encoder times must rise strictly, so repeated or backward ones are pushed on: 5, 5, 6
    // becomes 5, 6, 7.
    if (job.lastVideoPts != AV_NOPTS_VALUE && pts <= job.lastVideoPts) pts = job.lastVideoPts + 1;
    job.lastVideoPts = pts;
    AVFrame* sent = frame;
    av::Frame scaled;
    // Full-range pictures are brought to video range, which is what the stream says it holds.
    if (frame->format != enc->pix_fmt || frame->width != enc->width ||
        frame->height != enc->height || frame->color_range == AVCOL_RANGE_JPEG) {
        // The cached call returns the same scaler if the settings still match, or frees it and
        // makes another. The job therefore gives up ownership first and takes back whatever comes
        // out, which also copes with a source that changes size midway.
        SwsContext* raw =
            sws_getCachedContext(job.sws.release(), frame->width, frame->height,
                                 static_cast<AVPixelFormat>(frame->format), enc->width, enc->height,
                                 enc->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
        job.sws.reset(raw);
        if (!raw) return ConvertError::encode();
        // A picture that names no YUV matrix gets one by its height: BT.709 from 720 lines up,
        // BT.470BG below.
        const int space =
            (frame->colorspace == AVCOL_SPC_UNSPECIFIED || frame->colorspace == AVCOL_SPC_RGB)
                ? (frame->height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_BT470BG)
                : frame->colorspace;
        // YUVJ420P means full range by its very name, even when the range field is not set.
        const int fullRange =
            frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P;
        // The same matrix on both sides leaves the colours alone and changes only the range for
        // YUV input. The 0 after the second matrix asks for video range; the last three values are
        // neutral brightness, contrast and saturation, where 1 << 16 stands for 1.0.
        sws_setColorspaceDetails(raw, sws_getCoefficients(space), fullRange,
                                 sws_getCoefficients(space), 0, 0, 1 << 16, 1 << 16);
        // A fresh buffer for each converted picture, because the encoder may keep a reference to
        // earlier ones while it looks ahead.
        scaled = av::makeFrame();
        scaled->format = enc->pix_fmt;
        scaled->width = enc->width;
        scaled->height = enc->height;
        int rc = av_frame_get_buffer(scaled.get(), 0);
        if (rc < 0) return av::error(rc);
        sws_scale(raw, frame->data, frame->linesize, 0, frame->height, scaled->data,
                  scaled->linesize);
        sent = scaled.get();
    }
    // The decoded picture goes to the encoder as it is when no scaling is needed.
    sent->pts = pts;
    // The decoder leaves the source's picture type here, and the encoder would take it as an order
    // to make the same type again.
    sent->pict_type = AV_PICTURE_TYPE_NONE;
    const int rc = avcodec_send_frame(enc, sent);
    if (rc < 0) return av::error(rc);
    ++job.videoFrames;
    // Emptying the encoder after each picture leaves it ready to accept the next one.
    return drainVideo(job);
}

// Opens the encoder and gives back the chosen size. The job must already have its input stream and
// its output, whose flags are read below.
std::variant<av::Codec, ConvertError> videoEncoder(const Job& job, const VideoOptions& options,
                                                   int& width, int& height) {
    const AVCodecParameters* par = job.videoIn->codecpar;
    const int rotation = av::rotation(job.videoIn);
    // Frames are stored unturned, so after a quarter turn the coded width is the height people
    // see. A 1920x1080 stream turned by 90 degrees is 1920 high on screen, and a limit of 960
    // gives coded frames of 960x540.
    const double displayHeight = (rotation == 90 || rotation == 270) ? par->width : par->height;
    const QSizeF size = options.outputSize(QSizeF(par->width, par->height), displayHeight);
    width = static_cast<int>(size.width());
    height = static_cast<int>(size.height());
    AVRational rate = job.videoIn->avg_frame_rate;
    // The average rate can be unknown; the stream's base rate is tried next, and fps is 0 if that
    // fails too.
    if (rate.num <= 0 || rate.den <= 0) rate = job.videoIn->r_frame_rate;
    const double fps = (rate.num > 0 && rate.den > 0) ? av_q2d(rate) : 0.0;

    // Whatever is not HEVC, an empty codec included, is encoded as H.264.
    const bool hevc = options.effectiveCodec() == VideoCodec::hevc;
    const AVCodec* codec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (!codec) return av::error(AVERROR_ENCODER_NOT_FOUND);
    av::Codec enc(avcodec_alloc_context3(codec));
    if (!enc) throw std::bad_alloc();
    enc->width = width;
    enc->height = height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    // Sharing the input's time base lets useVideo pass on its timestamps after a plain
    // subtraction.
    enc->time_base = job.videoIn->time_base;
    if (rate.num > 0 && rate.den > 0) enc->framerate = rate;
    // Based on the reduced size, so a smaller output also asks for fewer bits.
    enc->bit_rate = options.bitrate(QSizeF(width, height), fps);
    enc->sample_aspect_ratio = par->sample_aspect_ratio;
    enc->color_range = AVCOL_RANGE_MPEG;
    // RGB sources are turned into YUV; their matrix tag would no longer be true.
    enc->colorspace =
        par->color_space == AVCOL_SPC_RGB ? AVCOL_SPC_UNSPECIFIED : par->color_space;
    enc->color_primaries = par->color_primaries;
    enc->color_trc = par->color_trc;
    enc->thread_count = 0;
    // Such containers keep the codec's setup data in the header and not in the packets, so the
    // encoder must produce it when it is opened.
    if (job.output->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* opts = nullptr;
    if (hevc) av_dict_set(&opts, "x265-params", "log-level=none", 0);
    const int rc = avcodec_open2(enc.get(), codec, &opts);
    // Opening leaves unused entries in the dictionary, so it is freed before the result is looked
    // at.
    av_dict_free(&opts);
    if (rc < 0) return av::error(rc);
    return enc;
}

std::variant<av::Codec, ConvertError> audioEncoder(const Job& job) {
    const AVCodecContext* dec = job.audioDecoder.get();
    const bool mono = dec->ch_layout.nb_channels < 2;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return av::error(AVERROR_ENCODER_NOT_FOUND);
    av::Codec enc(avcodec_alloc_context3(codec));
    if (!enc) throw std::bad_alloc();
    // More than two channels are brought down to stereo.
    av_channel_layout_default(&enc->ch_layout, mono ? 1 : 2);
    // Two output rates cover all sources: 22050 Hz goes up to 44100 and 96000 Hz comes down to
    // 48000.
    enc->sample_rate = dec->sample_rate <= 44100 ? 44100 : 48000;
    enc->bit_rate = mono ? 96000 : 160000;
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    // One tick is one sample, which lets the sound be timed by counting samples.
    enc->time_base = AVRational{1, enc->sample_rate};
    enc->thread_count = 0;
    if (job.output->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int rc = avcodec_open2(enc.get(), codec, nullptr);
    if (rc < 0) return av::error(rc);
    return enc;
}

// Frames of one decoder, handed on until it has none ready.
template <typename Use>
Outcome receive(AVCodecContext* decoder, AVFrame* frame, Use&& use) {
    for (;;) {
        const int rc = avcodec_receive_frame(decoder, frame);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return Outcome::success();
        if (rc < 0) return av::error(rc);
        // A damaged picture or sound fails the whole conversion, so that no spoilt file passes for
        // a good one.
        if (av::damaged(frame)) {
            av_frame_unref(frame);
            return av::error(AVERROR_INVALIDDATA);
        }
        Outcome o = use(frame);
        // Released before the result is checked, so the shared frame is empty again on failure
        // too.
        av_frame_unref(frame);
        if (!o.ok()) return o;
    }
}

}  // namespace

Outcome transcode(const QString& source, const VideoOptions& options, const QString& to) {
    Job job;
    if (av::open(source, job.input) < 0) return ConvertError::unreadableMedia();
    AVFormatContext* in = job.input.get();
    const int videoIndex = av::videoStream(in);
    if (videoIndex < 0) return ConvertError::unreadableMedia();
    const int audioIndex = options.keepAudio ? av::audioStream(in) : -1;
    // The demuxer then skips the packets of subtitles, covers and other streams that are not
    // converted.
    for (unsigned i = 0; i < in->nb_streams; ++i)
        if (static_cast<int>(i) != videoIndex && static_cast<int>(i) != audioIndex)
            in->streams[i]->discard = AVDISCARD_ALL;
    job.videoIn = in->streams[videoIndex];
    job.audioIn = audioIndex >= 0 ? in->streams[audioIndex] : nullptr;

    {
        auto dec = av::openDecoder(job.videoIn);
        if (auto* e = std::get_if<ConvertError>(&dec)) return *e;
        job.videoDecoder = std::move(std::get<av::Codec>(dec));
    }
    if (job.audioIn) {
        auto dec = av::openDecoder(job.audioIn);
        if (auto* e = std::get_if<ConvertError>(&dec)) return *e;
        job.audioDecoder = std::move(std::get<av::Codec>(dec));
    }

    const QByteArray path = QFile::encodeName(to);
    AVFormatContext* out = nullptr;
    // The container is guessed from the extension of the path. Nothing is created on disk yet.
    int rc = avformat_alloc_output_context2(&out, nullptr, nullptr, path.constData());
    if (rc < 0 || !out) return av::error(rc < 0 ? rc : AVERROR_MUXER_NOT_FOUND);
    // Owned by the job from here on, so the early returns below release it; `out` remains as a
    // plain alias.
    job.output.reset(out);

    int width = 0, height = 0;
    {
        auto enc = videoEncoder(job, options, width, height);
        if (auto* e = std::get_if<ConvertError>(&enc)) return *e;
        job.videoEncoder = std::move(std::get<av::Codec>(enc));
    }
    job.videoOut = avformat_new_stream(out, nullptr);
    if (!job.videoOut) throw std::bad_alloc();
    // Needs the opened encoder, since its setup data is copied into the stream along with the size
    // and format.
    avcodec_parameters_from_context(job.videoOut->codecpar, job.videoEncoder.get());
    job.videoOut->time_base = job.videoEncoder->time_base;
    job.videoOut->sample_aspect_ratio = job.videoEncoder->sample_aspect_ratio;
    // Apple players expect this tag for HEVC in MP4 and MOV; the muxer's own choice for MP4 is
    // another one.
    if (options.effectiveCodec() == VideoCodec::hevc)
        job.videoOut->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    // The rotation stays a display property: the frames are stored as they came.
    av::copyDisplayMatrix(job.videoIn, job.videoOut);

    if (job.audioDecoder) {
        auto enc = audioEncoder(job);
        if (auto* e = std::get_if<ConvertError>(&enc)) return *e;
        job.audioEncoder = std::move(std::get<av::Codec>(enc));
        job.audioOut = avformat_new_stream(out, nullptr);
        if (!job.audioOut) throw std::bad_alloc();
        avcodec_parameters_from_context(job.audioOut->codecpar, job.audioEncoder.get());
        job.audioOut->time_base = job.audioEncoder->time_base;
        auto pipe = av::AudioPipe::create(job.audioEncoder.get(), job.audioDecoder.get());
        if (auto* e = std::get_if<ConvertError>(&pipe)) return *e;
        job.audio = std::move(std::get<std::unique_ptr<av::AudioPipe>>(pipe));
    }

    // Opened after the codecs, so a source or encoder that fails earlier leaves no file behind.
    rc = avio_open(&out->pb, path.constData(), AVIO_FLAG_WRITE);
    if (rc < 0) return av::error(rc);
    AVDictionary* muxOptions = nullptr;
    // Puts the index in front of the data when the file is finished, so playback can begin before
    // a full download.
    av_dict_set(&muxOptions, "movflags", "+faststart", 0);
    rc = avformat_write_header(out, &muxOptions);
    av_dict_free(&muxOptions);
    if (rc < 0) return av::error(rc);

    const TimeRange kept = range(options, av::duration(in));
    // Timestamps in a file need not begin at 0, while the range does. With an origin of 1.4 s and
    // a kept start of 2 s, the position sought is 3.4 s, or 306000 ticks of 1/90000 s.
    const double origin = av::start(in);
    const AVRational videoBase = job.videoIn->time_base;
    const int64_t startTs = std::llround((kept.start + origin) / av_q2d(videoBase));
    const int64_t endTs = std::llround((kept.end + origin) / av_q2d(videoBase));
    if (kept.start > 0) {
        // Lands on a key frame at or before the start, since decoding cannot begin elsewhere;
        // useVideo drops the pictures in between. If seeking fails, reading goes on from the
        // beginning with the same result, only slower.
        if (av_seek_frame(in, videoIndex, startTs, AVSEEK_FLAG_BACKWARD) >= 0) {
            avcodec_flush_buffers(job.videoDecoder.get());
            if (job.audioDecoder) avcodec_flush_buffers(job.audioDecoder.get());
        }
    }
    // Half a step of the 1/600 s grid, to accept a first picture that rounding placed just before
    // the start: 75 ticks in a base of 1/90000 s.
    const int64_t earlyTicks = std::max<int64_t>(1, std::llround(0.5 / 600.0 / av_q2d(videoBase)));

    bool videoDone = false;
    // Without sound this side counts as finished, and the loop below waits for the picture alone.
    bool audioDone = !job.audio;
    bool audioStarted = false;
    const auto useVideo = [&](AVFrame* frame) -> Outcome {
        // One packet can release several pictures, so some may still arrive after the end was
        // reached.
        if (videoDone) return Outcome::success();
        int64_t ts = frame->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) ts = frame->pts;
        // A picture without a time is taken as lying at the start of the range.
        if (ts == AV_NOPTS_VALUE) ts = startTs;
        if (ts < startTs - earlyTicks) return Outcome::success();
        // The end itself is excluded. Decoders hand out pictures in display order, so the first
        // one here closes the video.
        if (ts >= endTs) {
            videoDone = true;
            return Outcome::success();
        }
        // The encoder's position in the kept range.
        if (endTs > startTs)
            Progress::report(static_cast<double>(ts - startTs) /
                             static_cast<double>(endTs - startTs));
        // A picture accepted slightly early would have a negative time, hence the 0.
        return encodeVideo(job, frame, std::max<int64_t>(ts - startTs, 0));
    };
    const auto useAudio = [&](AVFrame* frame) -> Outcome {
        if (audioDone) return Outcome::success();
        const int outRate = job.audioEncoder->sample_rate;
        // Seconds from the start of the media, like the range; a frame without a time counts as
        // being at the kept start.
        const double t = av::seconds(frame->best_effort_timestamp, job.audioIn->time_base)
                             .value_or(kept.start + origin) -
                         origin;
        // The first frame that reaches into the range fixes the alignment for the whole track;
        // later frames go straight to the pipe.
        if (!audioStarted) {
            const double frameEnd = t + static_cast<double>(frame->nb_samples) / frame->sample_rate;
            if (frameEnd <= kept.start) return Outcome::success();
            if (t >= kept.end) {
                audioDone = true;
                return Outcome::success();
            }
            audioStarted = true;
            // Counted in samples at the output rate. If the range starts at 2 s and the frame at
            // 1.99 s, 480 samples are skipped at 48000 Hz; a range of 3 s limits the track to
            // 144000.
            const int64_t skip = std::max<int64_t>(0, std::llround((kept.start - t) * outRate));
            const int64_t limit = std::llround(kept.length() * outRate);
            job.audio->trim(skip, limit);
            // The opposite case, sound that begins late: a frame at 2.5 s for a start of 2 s is
            // placed at sample 24000, which keeps it in step with the picture. Skip and delay
            // cannot both be above 0.
            job.audio->startAt(std::max<int64_t>(0, std::llround((t - kept.start) * outRate)));
        }
        Outcome o = job.audio->push(frame, [&](AVPacket* p) {
            return write(job, p, job.audioEncoder.get(), job.audioOut);
        });
        // The pipe has its limit of samples, so later sound packets need no decoding.
        if (job.audio->full()) audioDone = true;
        return o;
    };

    av::Packet packet = av::makePacket();
    av::Frame frame = av::makeFrame();
    // Stops reading once both tracks have passed the end, without going through the rest of a long
    // file.
    while (!(videoDone && audioDone)) {
        rc = av_read_frame(in, packet.get());
        if (rc == AVERROR_EOF) break;
        if (rc < 0) return av::error(rc);
        if (packet->flags & AV_PKT_FLAG_CORRUPT) return av::error(AVERROR_INVALIDDATA);
        AVCodecContext* decoder = nullptr;
        bool isVideo = packet->stream_index == videoIndex;
        // Packets of a finished track get no decoder and are dropped just below.
        if (isVideo && !videoDone)
            decoder = job.videoDecoder.get();
        else if (packet->stream_index == audioIndex && !audioDone)
            decoder = job.audioDecoder.get();
        if (!decoder) {
            av_packet_unref(packet.get());
            continue;
        }
        // Each send is followed by taking out all ready frames, so the decoder has room for the
        // next packet.
        rc = avcodec_send_packet(decoder, packet.get());
        av_packet_unref(packet.get());
        if (rc < 0) return av::error(rc);
        Outcome o = isVideo ? receive(decoder, frame.get(), useVideo)
                            : receive(decoder, frame.get(), useAudio);
        if (!o.ok()) return o;
    }
    // What the decoders still hold.
    if (!videoDone) {
        // A null packet marks the end of input and makes the decoder give up the pictures it held
        // back for reordering.
        avcodec_send_packet(job.videoDecoder.get(), nullptr);
        if (Outcome o = receive(job.videoDecoder.get(), frame.get(), useVideo); !o.ok()) return o;
    }
    if (!audioDone) {
        avcodec_send_packet(job.audioDecoder.get(), nullptr);
        if (Outcome o = receive(job.audioDecoder.get(), frame.get(), useAudio); !o.ok()) return o;
    }
    if (job.videoFrames == 0) {
        // Without a chosen range, a file with no frame to keep (a photo named .mp4) is no video.
        if (!options.trimStart && !options.trimEnd) return ConvertError::unreadableMedia();
        return ConvertError::media(CoreText::tr("la plage choisie ne contient aucune image"));
    }

    // A null picture does the same for the encoder, whose delayed packets must be written before
    // the trailer.
    rc = avcodec_send_frame(job.videoEncoder.get(), nullptr);
    if (rc < 0) return av::error(rc);
    if (Outcome o = drainVideo(job); !o.ok()) return o;
    // If no sound frame fell in the range, the pipe was given neither trim nor position, and there
    // is nothing to finish.
    if (job.audio && audioStarted) {
        Outcome o = job.audio->finish(
            [&](AVPacket* p) { return write(job, p, job.audioEncoder.get(), job.audioOut); });
        if (!o.ok()) return o;
    }
    // Writes the index that makes the file playable, so it has to follow the last packet of both
    // tracks.
    rc = av_write_trailer(out);
    if (rc < 0) return av::error(rc);
    // Closed here and not left to the job, because buffered data is written now and a full disk
    // may show up only at this point.
    rc = avio_closep(&out->pb);
    if (rc < 0) return av::error(rc);
    return Outcome::success();
}

}  // namespace plumo::MediaConverter
