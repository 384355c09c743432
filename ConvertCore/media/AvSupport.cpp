/*
 * Wraps the FFmpeg libraries for the media code: opening files, choosing streams, decoding,
 * reading times and rotation, and turning frames into RGB. FFmpeg objects are held by owning
 * types, and library codes pass through error to become a ConvertError, while failed allocations
 * throw std::bad_alloc. VideoFrames joins the pieces into a pull reader: open once, seek if
 * wanted, then call next until it reports the end. A picture can then go through RgbScaler and
 * rotateRgb, using the angle from rotation.
 */
#include "media/AvSupport.h"

#include "media/Demuxers.h"
#include "media/MediaErrors.h"
#include "media/MediaKind.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

extern "C" {
#include <libavutil/display.h>
}

namespace plumo::av {

namespace {

// The libraries print to the terminal by default; a converter reports through its results.
void quiet() {
    // The log level is global to the process, so setting it once is enough; call_once also covers
    // several threads arriving together.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace

void OutputDeleter::operator()(AVFormatContext* c) const {
    // pb is already null when the caller closed the file itself. Muxers flagged NOFILE do their
    // own output, so their pb is left alone.
    if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
    avformat_free_context(c);
}

Frame makeFrame() {
    AVFrame* f = av_frame_alloc();
    if (!f) throw std::bad_alloc();
    return Frame(f);
}

Packet makePacket() {
    AVPacket* p = av_packet_alloc();
    if (!p) throw std::bad_alloc();
    return Packet(p);
}

ConvertError error(int code) {
    // AVERROR(errno) is the negated errno; FFmpeg's own tags are far below. Only the errors of
    // files and memory are the system's: a library's EINVAL or ENOSYS says nothing of the disk.
    if (code < 0 && -code < 4096) {
        switch (-code) {
            case ENOSPC:
            case EDQUOT:
            case EACCES:
            case EROFS:
            case ENOENT:
            case EIO:
            case EFBIG:
            case ENOMEM:
            case EMFILE:
            case ENFILE:
            case ENAMETOOLONG:
                return ConvertError::fromErrno(-code);
            case EPERM:
                // -1: the bare "return -1" of many decoders and demuxers on data they refuse.
                return MediaErrors::damaged();
            default:
                return MediaErrors::unknown(code);
        }
    }
    switch (code) {
        case AVERROR_INVALIDDATA:
            return MediaErrors::damaged();
        case AVERROR_EOF:
            return MediaErrors::endOfFile();
        case AVERROR_DECODER_NOT_FOUND:
        case AVERROR_DEMUXER_NOT_FOUND:
        case AVERROR_PATCHWELCOME:
            return MediaErrors::unsupported();
        case AVERROR_ENCODER_NOT_FOUND:
        case AVERROR_MUXER_NOT_FOUND:
            return MediaErrors::noEncoder();
        case AVERROR_STREAM_NOT_FOUND:
            return MediaErrors::noStream();
        default:
            return MediaErrors::unknown(code);
    }
}

int open(const QString& path, Input& input, bool analyse, bool* analysed) {
    quiet();
    // Set at once, so the caller has a defined value on the early error returns too.
    if (analysed) *analysed = false;
    AVFormatContext* raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // Only local files of the kinds Plumo takes: a playlist or a list of files disguised as a
    // video would have the libraries read other files, or the network, in its place.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", Demuxers::accepted().constData(), 0);
    av_dict_set(&options, "protocol_whitelist", Demuxers::protocols().constData(), 0);
    // On failure FFmpeg frees the context itself, so input takes ownership only after success. The
    // dictionary is freed either way, as it keeps the options that were not used.
    int rc = avformat_open_input(&raw, name.constData(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) return rc;
    input.reset(raw);
    // The costly analysis can be skipped only if the header has named a codec for every stream.
    // Formats flagged NOHEADER may add streams later, so their list cannot be relied on yet.
    if (!analyse && raw->nb_streams > 0 && !(raw->ctx_flags & AVFMTCTX_NOHEADER)) {
        bool described = true;
        for (unsigned i = 0; i < raw->nb_streams; ++i)
            if (raw->streams[i]->codecpar->codec_id == AV_CODEC_ID_NONE) described = false;
        if (described) return 0;
    }
    if (analysed) *analysed = true;
    // If this fails, input still owns the opened context and the caller gets the negative code.
    rc = avformat_find_stream_info(raw, nullptr);
    return rc < 0 ? rc : 0;
}

// Takes the first real video stream, or -1. Cover art is also stored as a video stream, marked
// ATTACHED_PIC, and would otherwise pass for a one-picture film.
int videoStream(const AVFormatContext* input) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* s = input->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC) && s->codecpar->width > 0 &&
            s->codecpar->height > 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Gives the first audio stream with a known channel count, or -1; target and AudioPipe both work
// from that count.
int audioStream(const AVFormatContext* input) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* s = input->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && s->codecpar->ch_layout.nb_channels > 0)
            return static_cast<int>(i);
    }
    return -1;
}

std::variant<Codec, ConvertError> openDecoder(const AVStream* stream) {
    quiet();
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return error(AVERROR_DECODER_NOT_FOUND);
    Codec ctx(avcodec_alloc_context3(codec));
    if (!ctx) throw std::bad_alloc();
    int rc = avcodec_parameters_to_context(ctx.get(), stream->codecpar);
    if (rc < 0) return error(rc);
    // Tells the decoder the unit of the packet timestamps, which the codec parameters do not
    // carry.
    ctx->pkt_timebase = stream->time_base;
    // 0 lets FFmpeg choose the number of threads. Frame threading delays output, so callers must
    // flush the decoder to get the last frames.
    ctx->thread_count = 0;
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    rc = avcodec_open2(ctx.get(), codec, nullptr);
    if (rc < 0) return error(rc);
    return ctx;
}

// As `ffmpeg -xerror` judges: a decoding error, or a frame the decoder had to patch up, ends the
// conversion. AV_EF_EXPLODE is left out on purpose: it also fails valid files on harmless
// reference warnings after a seek.
bool damaged(const AVFrame* frame) {
    return frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT);
}

// A timestamp of 45000 in a 1/90000 time base gives 0.5. A missing one gives nullopt, so it cannot
// be mistaken for time 0.
std::optional<double> seconds(int64_t ts, AVRational timeBase) {
    if (ts == AV_NOPTS_VALUE) return std::nullopt;
    return static_cast<double>(ts) * av_q2d(timeBase);
}

double duration(const AVFormatContext* input) {
    // The container's duration is in microseconds: 90500000 gives 90.5 s. Without it the longest
    // stream counts, and 0 means unknown, which transcodeAudio checks before dividing.
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        return static_cast<double>(input->duration) / AV_TIME_BASE;
    double longest = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* s = input->streams[i];
        if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
            longest = std::max(longest, static_cast<double>(s->duration) * av_q2d(s->time_base));
    }
    return longest;
}

#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 30, 100)
// The view points into the stream's own side data, so it is valid only while the stream lives and
// that data is unchanged. Newer libavcodec keeps this data in the codec parameters, older versions
// in the stream itself, hence the two variants.
std::optional<QByteArrayView> displayMatrix(const AVStream* stream) {
    const AVPacketSideData* data =
        av_packet_side_data_get(stream->codecpar->coded_side_data,
                                stream->codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
    if (!data || !data->data) return std::nullopt;
    return QByteArrayView(data->data, static_cast<qsizetype>(data->size));
}

void copyDisplayMatrix(const AVStream* from, AVStream* to) {
    const std::optional<QByteArrayView> matrix = displayMatrix(from);
    if (!matrix) return;
    // The new buffer belongs to the target's codec parameters and is freed with them. A source
    // without a matrix leaves the target as it was.
    AVPacketSideData* copy =
        av_packet_side_data_new(&to->codecpar->coded_side_data, &to->codecpar->nb_coded_side_data,
                                AV_PKT_DATA_DISPLAYMATRIX, static_cast<size_t>(matrix->size()), 0);
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy->data, matrix->data(), static_cast<size_t>(matrix->size()));
}
#else
std::optional<QByteArrayView> displayMatrix(const AVStream* stream) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix) return std::nullopt;
    return QByteArrayView(matrix, static_cast<qsizetype>(size));
}

void copyDisplayMatrix(const AVStream* from, AVStream* to) {
    const std::optional<QByteArrayView> matrix = displayMatrix(from);
    if (!matrix) return;
    // The buffer belongs to the target stream, which frees it.
    uint8_t* copy =
        av_stream_new_side_data(to, AV_PKT_DATA_DISPLAYMATRIX, static_cast<size_t>(matrix->size()));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, matrix->data(), static_cast<size_t>(matrix->size()));
}
#endif

// Gives the clockwise turn needed for display as 0, 90, 180 or 270. No matrix, one shorter than
// nine 32-bit values, or one without a usable angle counts as 0.
int rotation(const AVStream* stream) {
    const std::optional<QByteArrayView> data = displayMatrix(stream);
    if (!data || data->size() < qsizetype(9 * sizeof(int32_t))) return 0;
    const uint8_t* matrix = reinterpret_cast<const uint8_t*>(data->data());
    // av_display_rotation_get is counter-clockwise.
    const double angle = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(angle)) return 0;
    // Rounds to the nearest quarter turn: 88 becomes 90. The remainder keeps its sign in C++, so
    // -90 stays -90 until the next line makes it 270.
    int degrees = static_cast<int>(std::lround(angle / 90.0)) * 90 % 360;
    if (degrees < 0) degrees += 360;
    return degrees;
}

std::variant<std::unique_ptr<VideoFrames>, ConvertError> VideoFrames::open(const QString& path) {
    auto frames = std::unique_ptr<VideoFrames>(new VideoFrames);
    // The reasons for a failed open are folded into unreadableMedia; only a decoder failure below
    // keeps its own error.
    if (av::open(path, frames->input_) < 0) return ConvertError::unreadableMedia();
    frames->index_ = videoStream(frames->input_.get());
    if (frames->index_ < 0) return ConvertError::unreadableMedia();
    AVFormatContext* in = frames->input_.get();
    for (unsigned i = 0; i < in->nb_streams; ++i)
        if (static_cast<int>(i) != frames->index_) in->streams[i]->discard = AVDISCARD_ALL;
    auto decoder = openDecoder(frames->stream());
    if (auto* e = std::get_if<ConvertError>(&decoder)) return *e;
    frames->decoder_ = std::move(std::get<Codec>(decoder));
    return frames;
}

// Players count from the first timestamp, which need not be 0. VideoFrames adds this value when
// seeking and takes it off again in time.
double start(const AVFormatContext* input) {
    // A negative start is encoder priming that the decoders drop; the media begins at 0.
    if (input->start_time == AV_NOPTS_VALUE || input->start_time < 0) return 0.0;
    return static_cast<double>(input->start_time) / AV_TIME_BASE;
}

void VideoFrames::seek(double time) {
    // Nothing moves for a time of 0 or less; reading goes on from the current position.
    if (time <= 0) return;
    const AVStream* s = stream();
    // The container's start is added first: 2.5 s in a file that starts at 1 s is 3500000
    // microseconds, or 315000 in a 1/90000 time base.
    const int64_t ts =
        av_rescale_q(static_cast<int64_t>((time + start(input_.get())) * AV_TIME_BASE),
                     AV_TIME_BASE_Q, s->time_base);
    // BACKWARD lands on a keyframe at or before the target, since decoding cannot begin between
    // keyframes. The first frames from next may therefore be earlier than the time asked, and time
    // tells which.
    if (av_seek_frame(input_.get(), index_, ts, AVSEEK_FLAG_BACKWARD) >= 0) {
        // Drops frames and references from the old position. It also takes the decoder out of its
        // flushed state, so drained_ is reset with it.
        avcodec_flush_buffers(decoder_.get());
        drained_ = false;
    }
}

std::variant<AVFrame*, std::monostate, ConvertError> VideoFrames::next() {
    for (;;) {
        // The frame returned last time is released here: the pointer belongs to this object and is
        // valid only until the next call.
        av_frame_unref(frame_.get());
        int rc = avcodec_receive_frame(decoder_.get(), frame_.get());
        if (rc == 0) {
            if (damaged(frame_.get())) return error(AVERROR_INVALIDDATA);
            return frame_.get();
        }
        // The monostate means the end of the video, as distinct from an error.
        if (rc == AVERROR_EOF) return std::monostate{};
        // Frames already decoded are handed out first; a packet is read only when the decoder
        // answers EAGAIN.
        if (rc != AVERROR(EAGAIN)) return error(rc);
        if (drained_) return std::monostate{};
        rc = av_read_frame(input_.get(), packet_.get());
        if (rc == AVERROR_EOF) {
            // At the end of the file the null packet starts the flush, and the loop goes on to
            // collect the delayed frames. The flag prevents reading past the end afterwards.
            drained_ = true;
            avcodec_send_packet(decoder_.get(), nullptr);
            continue;
        }
        if (rc < 0) return error(rc);
        if (packet_->stream_index != index_) {
            av_packet_unref(packet_.get());
            continue;
        }
        if (packet_->flags & AV_PKT_FLAG_CORRUPT) return error(AVERROR_INVALIDDATA);
        rc = avcodec_send_packet(decoder_.get(), packet_.get());
        av_packet_unref(packet_.get());
        if (rc < 0 && rc != AVERROR(EAGAIN)) return error(rc);
    }
}

double VideoFrames::time(const AVFrame* frame) const {
    // FFmpeg's best estimate comes first, as it can fill in for frames whose own pts is missing or
    // unreliable.
    int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = frame->pts;
    return seconds(ts, stream()->time_base).value_or(0.0) - start(input_.get());
}

}  // namespace plumo::av

namespace plumo::av {

DisplaySize displaySize(const AVStream* stream, int rotation) {
    double w = stream->codecpar->width;
    const double h = stream->codecpar->height;
    const AVRational sar = stream->codecpar->sample_aspect_ratio;
    // Non-square pixels are corrected in the width alone, before the turn: 1440x1080 with 4:3
    // pixels shows as 1920x1080, and at 90 degrees as 1080x1920. An unset ratio is 0 and counts as
    // square.
    if (sar.num > 0 && sar.den > 0) w *= av_q2d(sar);
    if (rotation == 90 || rotation == 270) return {h, w};
    return {w, h};
}

bool RgbScaler::convert(const AVFrame* frame, int width, int height, uint8_t* dst, int stride) {
    // Reuses the context while sizes and format stay the same, otherwise frees it and makes a new
    // one. raw_ is the working pointer and sws_ its owner, so the two must agree after this call.
    raw_ = sws_getCachedContext(
        raw_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width, height,
        AV_PIX_FMT_RGB24, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!raw_) {
        (void)sws_.release();  // freed by sws_getCachedContext before it failed
        return false;
    }
    if (sws_.get() != raw_) {
        (void)sws_.release();  // sws_getCachedContext already freed the old one
        sws_.reset(raw_);
    }
    int space = frame->colorspace;
    // When the file names no matrix, the height decides: 720 lines and up are taken as BT.709,
    // smaller pictures as BT.601. The RGB tag is replaced too, as it names no YUV matrix.
    if (space == AVCOL_SPC_UNSPECIFIED || space == AVCOL_SPC_RGB)
        space = frame->height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_BT470BG;
    // The YUVJ formats mean full range by themselves, even if color_range is unset. Treating full
    // range as limited would stretch the contrast.
    const int fullRange =
        frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P ||
        frame->format == AV_PIX_FMT_YUVJ422P || frame->format == AV_PIX_FMT_YUVJ444P;
    // Applied on each call because a reused context keeps the previous frame's settings. The
    // output is full range, with brightness 0 and contrast and saturation at 1.0, written as 1 <<
    // 16 in 16.16 fixed point.
    sws_setColorspaceDetails(raw_, sws_getCoefficients(space), fullRange,
                             sws_getCoefficients(AVCOL_SPC_BT709), 1, 0, 1 << 16, 1 << 16);
    uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    // The scaler returns the rows it wrote, so a partial or failed conversion gives false.
    return sws_scale(raw_, frame->data, frame->linesize, 0, frame->height, planes, strides) ==
           height;
}

// Turns packed RGB clockwise. Rows must have no padding in either buffer, dst needs width * height
// * 3 bytes, and the two must not overlap. An angle other than 90, 180 or 270 gives a plain copy.
void rotateRgb(const uint8_t* src, int width, int height, int degrees, uint8_t* dst) {
    const auto pixel = [&](int x, int y) { return src + (static_cast<size_t>(y) * width + x) * 3; };
    const int outW = (degrees == 90 || degrees == 270) ? height : width;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int ox = x, oy = y;
            switch (degrees) {
                case 90:
                    // In a 3x2 picture the top left pixel moves to column 1 of row 0, the top
                    // right corner of the 2x3 result.
                    ox = height - 1 - y;
                    oy = x;
                    break;
                case 180:
                    ox = width - 1 - x;
                    oy = height - 1 - y;
                    break;
                case 270:
                    ox = y;
                    oy = width - 1 - x;
                    break;
                default:
                    break;
            }
            // Uses the output's row length, which is the source height after a quarter turn. The
            // size_t cast keeps the product from overflowing int on large pictures.
            uint8_t* d = dst + (static_cast<size_t>(oy) * outW + ox) * 3;
            const uint8_t* s = pixel(x, y);
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

}  // namespace plumo::av
