/*
 * Converts the first usable audio stream of a file to another format with the FFmpeg libraries.
 * The chosen format and the source's parameters fix a target, from which the encoder is set up.
 * Packets then run from demuxer to decoder to AudioPipe, whose sink writes the encoded packets to
 * the muxer. At the end the decoder, the pipe and the muxer are flushed in that order, since each
 * may still hold data for the next. openableAudio is the cheaper test of whether a source can be
 * read at all.
 */
#include "media/PlatformMedia.h"

#include "base/Progress.h"
#include "media/AudioPipe.h"
#include "media/AvSupport.h"
#include "media/MediaKind.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace plumo::MediaConverter {

namespace {

// What the sound becomes, from the format and the source.
struct Target {
    AVCodecID codec = AV_CODEC_ID_NONE;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    int sampleRate = 0;
    int64_t bitRate = 0;
    int bitsPerRawSample = 0;
};

// 24 for 24- and 32-bit sources, else 16.
int bitDepth(const AVCodecParameters* par) {
    // The raw depth comes first because the coded one can describe the container's wider sample.
    // Lossy sources often give 0 for both and so get 16.
    const int bits =
        par->bits_per_raw_sample > 0 ? par->bits_per_raw_sample : par->bits_per_coded_sample;
    return (bits == 24 || bits == 32) ? 24 : 16;
}

// The nearest rate the AAC encoder takes, not above the one asked when possible.
int aacRate(int rate) {
    // Must stay in descending order, as the first rate not above the request wins: 37800 gives
    // 32000. A request below the whole table gets its last entry, 7350.
    static constexpr std::array rates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                      22050, 16000, 12000, 11025, 8000,  7350};
    for (int r : rates)
        if (r <= rate) return r;
    return rates.back();
}

std::optional<Target> target(const AudioOptions& options, const AVCodecParameters* par) {
    const int depth = bitDepth(par);
    const int channels = par->ch_layout.nb_channels;
    Target t;
    t.sampleRate = par->sample_rate;
    switch (options.format) {
        case AudioFormat::aac:
            t.codec = AV_CODEC_ID_AAC;
            t.sampleFormat = AV_SAMPLE_FMT_FLTP;
            t.sampleRate = aacRate(std::min(par->sample_rate, 48000));
            // The option is in kbit/s for stereo, and each channel gets half: 128 gives 128000
            // bit/s for stereo and 64000 for mono. More than two channels share the stereo total.
            t.bitRate = std::clamp<qint64>(options.bitrate, 64, 320) * std::min(channels, 2) * 500;
            break;
        case AudioFormat::alac:
            t.codec = AV_CODEC_ID_ALAC;
            // FFmpeg has no 24-bit sample format, so 24-bit sound travels in 32-bit samples and
            // bitsPerRawSample tells the encoder the real depth.
            t.sampleFormat = depth == 24 ? AV_SAMPLE_FMT_S32P : AV_SAMPLE_FMT_S16P;
            t.bitsPerRawSample = depth;
            break;
        case AudioFormat::wav:
            t.codec = depth == 24 ? AV_CODEC_ID_PCM_S24LE : AV_CODEC_ID_PCM_S16LE;
            t.sampleFormat = depth == 24 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16;
            break;
        case AudioFormat::aiff:
            t.codec = depth == 24 ? AV_CODEC_ID_PCM_S24BE : AV_CODEC_ID_PCM_S16BE;
            t.sampleFormat = depth == 24 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16;
            break;
        case AudioFormat::flac:
            t.codec = AV_CODEC_ID_FLAC;
            t.sampleFormat = depth == 24 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16;
            t.bitsPerRawSample = depth;
            break;
        case AudioFormat::opus:
        case AudioFormat::mp3:
            // No target: transcodeAudio then returns noFFmpeg before it has touched the
            // destination.
            return std::nullopt;
    }
    return t;
}

}  // namespace

bool openableAudio(const QString& path) {
    if (MediaKinds::ffmpegOnlyInputs().contains(MediaKinds::extension(path))) return false;
    av::Input input;
    if (av::open(path, input) < 0) return false;
    const int index = av::audioStream(input.get());
    if (index < 0) return false;
    const AVStream* s = input->streams[index];
    // Looks the decoder up without opening it, so a stream that passes can still fail in
    // transcodeAudio.
    return s->codecpar->sample_rate > 0 && avcodec_find_decoder(s->codecpar->codec_id) != nullptr;
}

Outcome transcodeAudio(const QString& source, const AudioOptions& options, const QString& to) {
    av::Input input;
    if (av::open(source, input) < 0) return ConvertError::unreadableMedia();
    AVFormatContext* in = input.get();
    const int index = av::audioStream(in);
    if (index < 0) return ConvertError::unreadableMedia();
    // Lets the demuxer skip the other streams' data. Some packets may still arrive, so the read
    // loop checks the index as well.
    for (unsigned i = 0; i < in->nb_streams; ++i)
        if (static_cast<int>(i) != index) in->streams[i]->discard = AVDISCARD_ALL;
    AVStream* stream = in->streams[index];

    const std::optional<Target> wanted = target(options, stream->codecpar);
    if (!wanted) return ConvertError::noFFmpeg();

    auto opened = av::openDecoder(stream);
    if (auto* e = std::get_if<ConvertError>(&opened)) return *e;
    av::Codec decoder = std::move(std::get<av::Codec>(opened));

    const QByteArray path = QFile::encodeName(to);
    AVFormatContext* rawOut = nullptr;
    int rc = avformat_alloc_output_context2(&rawOut, nullptr, nullptr, path.constData());
    if (rc < 0 || !rawOut) return av::error(rc < 0 ? rc : AVERROR_MUXER_NOT_FOUND);
    // Owns the context from here on; an early return closes the file, if open, and frees it.
    av::Output output(rawOut);

    const AVCodec* codec = avcodec_find_encoder(wanted->codec);
    if (!codec) return av::error(AVERROR_ENCODER_NOT_FOUND);
    av::Codec encoder(avcodec_alloc_context3(codec));
    if (!encoder) throw std::bad_alloc();
    AVChannelLayout layout = av::layoutOf(decoder.get());
    av_channel_layout_copy(&encoder->ch_layout, &layout);
    av_channel_layout_uninit(&layout);
    encoder->sample_rate = wanted->sampleRate;
    encoder->sample_fmt = wanted->sampleFormat;
    encoder->bit_rate = wanted->bitRate;
    if (wanted->bitsPerRawSample) encoder->bits_per_raw_sample = wanted->bitsPerRawSample;
    // One tick per sample, the unit in which AudioPipe counts its timestamps.
    encoder->time_base = AVRational{1, wanted->sampleRate};
    encoder->thread_count = 0;
    // Containers such as MP4 keep the codec's setup data in their header. The flag must be set
    // before avcodec_open2, which produces that data.
    if (rawOut->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(encoder.get(), codec, nullptr);
    if (rc < 0) return av::error(rc);

    AVStream* out = avformat_new_stream(rawOut, nullptr);
    if (!out) throw std::bad_alloc();
    // Taken after the encoder is opened, so that its setup data and frame size reach the muxer.
    avcodec_parameters_from_context(out->codecpar, encoder.get());
    out->time_base = encoder->time_base;

    auto piped = av::AudioPipe::create(encoder.get(), decoder.get());
    if (auto* e = std::get_if<ConvertError>(&piped)) return *e;
    av::AudioPipe& pipe = *std::get<std::unique_ptr<av::AudioPipe>>(piped);

    // This creates or truncates the destination, so it waits until the decoder, encoder and
    // resampler have all been set up.
    rc = avio_open(&rawOut->pb, path.constData(), AVIO_FLAG_WRITE);
    if (rc < 0) return av::error(rc);
    rc = avformat_write_header(rawOut, nullptr);
    if (rc < 0) return av::error(rc);

    const auto sink = [&](AVPacket* p) -> Outcome {
        p->stream_index = out->index;
        // Reads out->time_base at each packet because avformat_write_header may replace the value
        // set above.
        av_packet_rescale_ts(p, encoder->time_base, out->time_base);
        // The muxer takes over the packet's data and leaves it blank, so the unref in
        // AudioPipe::drain has nothing left to free.
        const int w = av_interleaved_write_frame(rawOut, p);
        return w < 0 ? Outcome(av::error(w)) : Outcome::success();
    };
    av::Packet packet = av::makePacket();
    av::Frame frame = av::makeFrame();
    const double length = av::duration(in);
    const double origin = av::start(in);
    const auto receive = [&]() -> Outcome {
        for (;;) {
            const int r = avcodec_receive_frame(decoder.get(), frame.get());
            // EAGAIN asks for another packet and EOF marks the end of the flush; neither is a
            // failure.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return Outcome::success();
            if (r < 0) return av::error(r);
            if (av::damaged(frame.get())) return av::error(AVERROR_INVALIDDATA);
            Outcome o = pipe.push(frame.get(), sink);
            av_frame_unref(frame.get());
            if (!o.ok()) return o;
        }
    };
    for (;;) {
        rc = av_read_frame(in, packet.get());
        if (rc == AVERROR_EOF) break;
        if (rc < 0) return av::error(rc);
        if (packet->stream_index != index) {
            av_packet_unref(packet.get());
            continue;
        }
        if (packet->flags & AV_PKT_FLAG_CORRUPT) return av::error(AVERROR_INVALIDDATA);
        if (length > 0) {
            // With a start of 1 s and a length of 60 s, a packet at 31 s reports 0.5. Without a
            // known length or timestamp nothing is reported.
            if (const auto at = av::seconds(packet->pts, stream->time_base))
                Progress::report((*at - origin) / length);
        }
        rc = avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        if (rc < 0) return av::error(rc);
        if (Outcome o = receive(); !o.ok()) return o;
    }
    // A null packet makes the decoder release the frames it still holds, which receive then
    // collects.
    avcodec_send_packet(decoder.get(), nullptr);
    if (Outcome o = receive(); !o.ok()) return o;
    if (Outcome o = pipe.finish(sink); !o.ok()) return o;
    rc = av_write_trailer(rawOut);
    if (rc < 0) return av::error(rc);
    // Closed here rather than left to the deleter, because buffered data is written now and a full
    // disk may only show at this point. avio_closep clears pb, so the deleter does not close it
    // twice.
    rc = avio_closep(&rawOut->pb);
    if (rc < 0) return av::error(rc);
    return Outcome::success();
}

}  // namespace plumo::MediaConverter
