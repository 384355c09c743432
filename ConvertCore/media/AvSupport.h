#pragma once

#include "base/ConvertError.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Ownership and error conversion at the edge of FFmpeg's C libraries.
namespace plumo::av {

struct InputDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputDeleter {
    void operator()(AVFormatContext* c) const;
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

using Input = std::unique_ptr<AVFormatContext, InputDeleter>;
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;
using Codec = std::unique_ptr<AVCodecContext, CodecDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Sws = std::unique_ptr<SwsContext, SwsDeleter>;
using Swr = std::unique_ptr<SwrContext, SwrDeleter>;

Frame makeFrame();
Packet makePacket();

// An FFmpeg error code as a conversion error: file-system errors in the system's French words,
// the rest as the media engine's message.
ConvertError error(int code);

// Opens a file and reads its stream information; the FFmpeg code on failure. Without `analyse`,
// the frames are only decoded to learn the streams when the file's header does not tell them.
// `analysed`, when given, says whether that stream analysis ran: it must run at most once per
// opened file (libavformat 5.1 crashes on a second run over the same context).
int open(const QString& path, Input& input, bool analyse = true, bool* analysed = nullptr);

// The first real video stream (cover pictures do not count), or -1.
int videoStream(const AVFormatContext* input);
// The first sound stream, or -1.
int audioStream(const AVFormatContext* input);

// A decoder for a stream, on all cores, that reports damaged data instead of hiding it.
std::variant<Codec, ConvertError> openDecoder(const AVStream* stream);

// Whether a decoded frame came out of damaged data.
bool damaged(const AVFrame* frame);

// Seconds of a timestamp in a time base; none for AV_NOPTS_VALUE.
std::optional<double> seconds(int64_t ts, AVRational timeBase);

// Duration of the file in seconds, 0 when unknown.
double duration(const AVFormatContext* input);

// Where the file's timeline starts, in seconds: times are counted from there.
double start(const AVFormatContext* input);

// The display rotation of a video stream in degrees clockwise, one of 0, 90, 180, 270.
int rotation(const AVStream* stream);

// A stream's display matrix, when it has one. FFmpeg keeps it in the codec parameters from
// libavcodec 60.30 on (FFmpeg 6.1), in the stream's own side data before.
std::optional<QByteArrayView> displayMatrix(const AVStream* stream);
// Gives `to` the display matrix of `from`, if any. Throws std::bad_alloc.
void copyDisplayMatrix(const AVStream* from, AVStream* to);

// Decodes the frames of one video stream in order, from a time on.
class VideoFrames {
public:
    // Opens `path` and its first video stream; `unreadableMedia` when it has none.
    static std::variant<std::unique_ptr<VideoFrames>, ConvertError> open(const QString& path);

    AVStream* stream() const { return input_->streams[index_]; }
    AVCodecContext* decoder() const { return decoder_.get(); }
    double duration() const { return av::duration(input_.get()); }

    // Moves to the last key frame at or before `time` seconds.
    void seek(double time);
    // The next frame, none at the end, or the error that stopped decoding.
    std::variant<AVFrame*, std::monostate, ConvertError> next();
    // Seconds of a frame from the start of the file.
    double time(const AVFrame* frame) const;

private:
    Input input_;
    Codec decoder_;
    int index_ = -1;
    Packet packet_ = makePacket();
    Frame frame_ = makeFrame();
    bool drained_ = false;
};

}  // namespace plumo::av

namespace plumo::av {

// Frame size as displayed: the pixel aspect applied, turned by the rotation.
struct DisplaySize {
    double width = 0;
    double height = 0;
};
DisplaySize displaySize(const AVStream* stream, int rotation);

// Video frames to packed RGB at a given size, in the frame's own colour matrix and range.
class RgbScaler {
public:
    // Writes `width` x `height` RGB pixels (3 bytes each, rows of `stride` bytes) at `dst`.
    bool convert(const AVFrame* frame, int width, int height, uint8_t* dst, int stride);

private:
    Sws sws_;
    SwsContext* raw_ = nullptr;
};

// Turns packed RGB pixels clockwise by 0, 90, 180 or 270 degrees into `dst` (tightly packed).
void rotateRgb(const uint8_t* src, int width, int height, int degrees, uint8_t* dst);

}  // namespace plumo::av
