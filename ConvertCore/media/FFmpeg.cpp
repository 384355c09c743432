/*
 * Builds `ffmpeg` command lines from the conversion options, runs the program and turns its exit
 * into an Outcome. The encoders found for a path steer both the codec and the quality arguments,
 * so one command line must use the same Encoders value for the two. run() relies on the output
 * being the last argument, because the progress report is written to that folder. While the child
 * runs, a Follower thread reads the report and feeds the progress sink; it is joined before the
 * exit status is judged.
 */
#include "media/FFmpeg.h"

#include "base/ChildProcess.h"
#include "base/Progress.h"
#include "media/Demuxers.h"
#include "media/MediaErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/wait.h>

namespace plumo::FFmpeg {

namespace {

// Three decimals give millisecond steps: 2.5 becomes "2.500".
QString seconds(double value) { return QString::asprintf("%.3f", value); }

// `min` keeps a small video from being enlarged, and -2 derives an even height from the aspect:
// width 480 turns 1920x1080 into 480x270. The inner quotes are for ffmpeg's filter parser, which
// would otherwise end the filter at the comma. The stream is split because palettegen consumes one
// copy to make the palette that paletteuse applies to the other.
QString gifFilter(const VideoOptions& options) {
    const qint64 fps = std::clamp<qint64>(options.gifFps, 1, 30);
    return QStringLiteral("fps=") + QString::number(fps) + QStringLiteral(",scale='min(") +
           QString::number(options.gifWidth) +
           QStringLiteral(",iw)':-2:flags=lanczos,split[a][b];[a]palettegen[p];[b][p]paletteuse");
}

// Input options before "-i": only local files, only the demuxers of the kinds Plumo accepts.
QStringList safeInput() {
    // ffmpeg applies options to the next file named, so these must come directly before the
    // input's "-i".
    return {QStringLiteral("-protocol_whitelist"), QString::fromLatin1(Demuxers::protocols()),
            QStringLiteral("-format_whitelist"), QString::fromLatin1(Demuxers::accepted())};
}

// Only shrinks: a limit of 720 turns 1920x1080 into 1280x720 and leaves a 480-line video at its
// height. The width is rounded to an even number, which 4:2:0 encoders require.
QString scaleFilter(qint64 maxHeight) {
    return QStringLiteral("scale=-2:'min(") + QString::number(maxHeight) + QStringLiteral(",ih)'");
}

}  // namespace

const QStringList& base() {
    static const QStringList list{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                  QStringLiteral("error"), QStringLiteral("-nostdin"),
                                  QStringLiteral("-n")};
    return list;
}

// The lock is not held while the child runs, so a slow probe does not block callers asking about a
// path already known. Two first calls for one path may both probe; the later insert just replaces
// the entry. A failed probe is not stored, so the next call asks again.
Encoders encoders(const QString& path) {
    static std::mutex lock;
    static QHash<QString, Encoders> known;
    {
        const std::lock_guard guard(lock);
        if (auto it = known.constFind(path); it != known.constEnd()) return *it;
    }
    const ChildProcess::Result child =
        ChildProcess::run(path, {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")},
                          ChildProcess::Stream::capture, ChildProcess::Stream::nullDevice);
    // Starts from false, unlike the struct's defaults, so a failed probe leads to the software
    // encoders.
    Encoders found{false, false};
    if (child.exitedWithZero()) {
        for (const QByteArray& line : child.captured.split('\n')) {
            // A line reads like " V....D h264_videotoolbox  VideoToolbox H.264 Encoder": flags
            // first, then the name. simplified() collapses the padding so that the name is the
            // second word.
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() < 2) continue;
            if (words[1] == "h264_videotoolbox") found.h264Toolbox = true;
            if (words[1] == "hevc_videotoolbox") found.hevcToolbox = true;
        }
        const std::lock_guard guard(lock);
        known.insert(path, found);
    }
    return found;
}

QStringList videoCodecArguments(VideoCodec codec, const Encoders& encoders) {
    switch (codec) {
        case VideoCodec::h264:
            return {QStringLiteral("-c:v"), encoders.h264Toolbox
                                                ? QStringLiteral("h264_videotoolbox")
                                                : QStringLiteral("libx264")};
        // The `hvc1` tag is the one Apple's players recognise for HEVC; ffmpeg would write `hev1`
        // in MP4 by default.
        case VideoCodec::hevc:
            return {QStringLiteral("-c:v"),
                    encoders.hevcToolbox ? QStringLiteral("hevc_videotoolbox")
                                         : QStringLiteral("libx265"),
                    QStringLiteral("-tag:v"), QStringLiteral("hvc1")};
        case VideoCodec::av1:
            return {QStringLiteral("-c:v"), QStringLiteral("libsvtav1"), QStringLiteral("-pix_fmt"),
                    QStringLiteral("yuv420p")};
        // With libvpx-vp9, a bit rate of 0 lets the `-crf` from qualityArguments() set the quality
        // alone, without a bit rate ceiling.
        case VideoCodec::vp9:
            return {QStringLiteral("-c:v"),     QStringLiteral("libvpx-vp9"),
                    QStringLiteral("-b:v"),     QStringLiteral("0"),
                    QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    }
    return {};
}

QStringList qualityArguments(VideoCodec codec, VideoQuality quality, const Encoders& encoders) {
    // Used as an index into the three-entry arrays below, so the enumerators must keep this order
    // and the values 0 to 2.
    const int level = static_cast<int>(quality);  // high, medium, light
    // The two scales run in opposite directions: a lower `-crf` is better, a higher `-q:v` is
    // better for VideoToolbox. Medium H.264 is thus "-q:v 58" with the hardware encoder and "-crf
    // 24" with libx264.
    int number = 0;
    bool crf = false;
    switch (codec) {
        case VideoCodec::h264:
            crf = !encoders.h264Toolbox;
            // libx264 and libx265 ignore -q:v; these rate factors halve the size from level to
            // level, as the bit rates of the in-process path do.
            number = crf ? std::array{18, 24, 29}[level] : std::array{70, 58, 45}[level];
            break;
        case VideoCodec::hevc:
            crf = !encoders.hevcToolbox;
            number = crf ? std::array{23, 28, 32}[level] : std::array{68, 55, 42}[level];
            break;
        case VideoCodec::av1:
        case VideoCodec::vp9:
            crf = true;
            number = std::array{28, 36, 44}[level];
            break;
    }
    return {crf ? QStringLiteral("-crf") : QStringLiteral("-q:v"), QString::number(number)};
}

QStringList arguments(const QString& input, const QString& output, const VideoOptions& options,
                      const Encoders& encoders) {
    QStringList list = base();
    // Without it ffmpeg conceals damage in the middle of a video and still exits with 0.
    list << QStringLiteral("-xerror");
    // A start of zero or less counts as no trim, and the end is then measured from 0.
    const bool trimmed = options.trimStart && *options.trimStart > 0;
    const double start = trimmed ? *options.trimStart : 0.0;
    // Placed before "-i", `-ss` seeks in the input and the output's times restart at zero.
    if (trimmed) list << QStringLiteral("-ss") << seconds(start);
    list << safeInput() << QStringLiteral("-i") << input;
    // `-t` is a length, not an end time: a trim from 2.5 to 10 gives "-ss 2.500" and "-t 7.500".
    // An end before the start gives a length of 0.
    if (options.trimEnd)
        list << QStringLiteral("-t") << seconds(std::max(*options.trimEnd - start, 0.0));
    switch (options.format) {
        case VideoFormat::gif:
            // For GIF, `-loop 0` means repeat forever.
            list << QStringLiteral("-vf") << gifFilter(options) << QStringLiteral("-loop")
                 << QStringLiteral("0");
            break;
        case VideoFormat::poster:
            if (options.maxHeight) list << QStringLiteral("-vf") << scaleFilter(*options.maxHeight);
            list << QStringLiteral("-frames:v") << QStringLiteral("1") << QStringLiteral("-q:v")
                 << QStringLiteral("3");
            break;
        case VideoFormat::mp4:
        case VideoFormat::mov:
        case VideoFormat::webm: {
            if (options.maxHeight) list << QStringLiteral("-vf") << scaleFilter(*options.maxHeight);
            // H.264 stands in when the options yield no effective codec.
            const VideoCodec codec = options.effectiveCodec().value_or(VideoCodec::h264);
            list << videoCodecArguments(codec, encoders)
                 << qualityArguments(codec, options.quality, encoders);
            const bool webm = options.format == VideoFormat::webm;
            if (!options.keepAudio) {
                list << QStringLiteral("-an");
                // `+faststart` moves the index to the front of an MP4 or MOV file so playback can
                // begin before all of it has loaded. It belongs to that muxer, hence the exception
                // for WebM.
                if (!webm) list << QStringLiteral("-movflags") << QStringLiteral("+faststart");
            } else if (webm) {
                list << QStringLiteral("-c:a") << QStringLiteral("libopus")
                     << QStringLiteral("-b:a") << QStringLiteral("128k");
            } else {
                list << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a")
                     << QStringLiteral("160k") << QStringLiteral("-movflags")
                     << QStringLiteral("+faststart");
            }
            break;
        }
    }
    // Must stay last: ffmpeg applies the preceding options to it, and run() takes the report's
    // folder from it.
    list << output;
    return list;
}

QStringList arguments(const QString& input, const QString& output, const AudioOptions& options) {
    QStringList list = base();
    // `-vn` also drops cover pictures, which FFmpeg presents as video streams.
    list << QStringLiteral("-xerror") << safeInput() << QStringLiteral("-i") << input
         << QStringLiteral("-vn");
    // Kilobits per second, held between 32 and 320: 500 becomes "320k". Only the formats that go
    // through `lossy` use it.
    const QString rate =
        QString::number(std::clamp<qint64>(options.bitrate, 32, 320)) + QLatin1Char('k');
    const auto lossy = [&](const char* codec) {
        list << QStringLiteral("-c:a") << QString::fromLatin1(codec) << QStringLiteral("-b:a")
             << rate;
    };
    switch (options.format) {
        case AudioFormat::aac:
            lossy("aac");
            break;
        case AudioFormat::alac:
            list << QStringLiteral("-c:a") << QStringLiteral("alac");
            break;
        case AudioFormat::wav:
            list << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le");
            break;
        case AudioFormat::aiff:
            list << QStringLiteral("-c:a") << QStringLiteral("pcm_s16be");
            break;
        case AudioFormat::flac:
            list << QStringLiteral("-c:a") << QStringLiteral("flac");
            break;
        case AudioFormat::opus:
            lossy("libopus");
            break;
        case AudioFormat::mp3:
            lossy("libmp3lame");
            break;
    }
    list << output;
    return list;
}

namespace {

// Follows the key=value blocks that `-progress FILE` appends, until told to stop.
class Follower {
public:
    Follower(QString file, double length, Progress::Sink sink)
        : file_(std::move(file)), length_(length), sink_(std::move(sink)) {
        // Started in the body, once the mutex, condition and flag that follow() uses have been
        // constructed.
        thread_ = std::thread([this] { follow(); });
    }
    ~Follower() {
        {
            // Setting the flag under the mutex keeps the wake-up from falling between the thread's
            // check of `done_` and its sleep. The report is removed only after the join, when
            // nobody reads it any more.
            std::lock_guard guard(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
        QFile::remove(file_);
    }
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;

private:
    void follow() {
        QFile file(file_);
        QByteArray pending;
        std::unique_lock lock(mutex_);
        // The mutex is released only during this wait, so the destructor cannot finish while a
        // sink call is under way. The sink runs on this thread, not on the one that called run().
        while (!changed_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; })) {
            // ffmpeg creates the report some time after it starts; until then each round tries
            // again.
            if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) continue;
            pending += file.readAll();
            // Only whole lines are parsed. An unfinished one stays in `pending` until a later read
            // completes it.
            qsizetype end = pending.lastIndexOf('\n');
            if (end < 0) continue;
            const QByteArray lines = pending.left(end);
            pending.remove(0, end + 1);
            static const QByteArray key = "out_time_us=";
            // Several blocks may have arrived since the last round; only the newest position
            // counts.
            const qsizetype at = lines.lastIndexOf(key);
            if (at < 0) continue;
            const qsizetype stop = lines.indexOf('\n', at);
            bool ok = false;
            const qint64 us = lines.mid(at + key.size(), stop < 0 ? -1 : stop - at - key.size())
                                  .trimmed()
                                  .toLongLong(&ok);
            // Microseconds to a fraction of the whole: 2500000 with a length of 10 seconds reports
            // 0.25. A value that is not a number, such as "N/A", fails the conversion and is
            // skipped.
            if (ok && us > 0) sink_(static_cast<double>(us) / 1e6 / length_);
        }
    }

    const QString file_;
    const double length_;
    const Progress::Sink sink_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace

Outcome run(const QString& path, const QStringList& arguments, double length) {
    QStringList list = arguments;
    std::optional<Follower> follower;
    // Without a listener the relay is empty and the program runs without a report. A positive
    // length is required because the follower divides by it.
    if (Progress::Sink sink = Progress::relay(); sink && length > 0 && !arguments.isEmpty()) {
        const QString report =
            QFileInfo(arguments.last()).absolutePath() + QStringLiteral("/.ffmpeg-progress");
        // The period of 0.1 s matches the follower's polling; ffmpeg's default of 0.5 s would make
        // progress coarser.
        list = QStringList{QStringLiteral("-progress"), report, QStringLiteral("-stats_period"),
                           QStringLiteral("0.1")} +
               arguments;
        // Must start before ChildProcess::run, which returns only when the child has ended.
        follower.emplace(report, length, std::move(sink));
    }
    const ChildProcess::Result child = ChildProcess::run(
        path, list, ChildProcess::Stream::nullDevice, ChildProcess::Stream::capture);
    // Joins the thread and deletes the report, so no progress arrives after the outcome is
    // returned.
    follower.reset();
    if (child.startError != 0) return ConvertError::fromErrno(child.startError);
    // "-n" refusing an existing output is a failure, though ffmpeg 7.1 exits 0 after it.
    const bool refusedToOverwrite = child.captured.contains("already exists. Exiting.");
    if (child.exitedWithZero() && !refusedToOverwrite) return Outcome::success();
    // A signal is reported as shells do, 128 plus its number: SIGKILL (9) gives 137. The final 1
    // covers a refusal to overwrite that exited with 0, so a failure never carries the code 0.
    const int code = WIFSIGNALED(child.status)   ? 128 + WTERMSIG(child.status)
                     : WEXITSTATUS(child.status) ? WEXITSTATUS(child.status)
                                                 : 1;
    return MediaErrors::fromProgram(QString::fromUtf8(child.captured), code);
}

}  // namespace plumo::FFmpeg
