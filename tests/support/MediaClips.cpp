/*
 * Makes clips and sounds by running ffmpeg on its generated sources, and inspects files through
 * ffprobe's JSON. The clip and sound makers only assemble arguments; makeMedia() runs them, places
 * the result in the sandbox and reports a failure. Tests pass the result of probe() to stream() to
 * look at one track. The remaining helpers damage a finished file or write a script to run in
 * place of a program.
 */
#include "MediaClips.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <random>

namespace plumo::test {

QString ffmpegProgram() { return which(QStringLiteral("ffmpeg")); }
QString ffprobeProgram() { return which(QStringLiteral("ffprobe")); }

QString makeMedia(const Sandbox& box, const QString& name, const QStringList& arguments) {
    const QString path = box.path(name);
    QByteArray err;
    // The output path goes last, after the options that apply to it. With -v error, the captured
    // text holds just the errors, ready for the failure message.
    const int rc =
        run(ffmpegProgram(),
            QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} +
                arguments + QStringList{path},
            nullptr, &err);
    if (rc != 0) {
        // This failure does not stop the test, so the caller goes on with an empty path.
        ADD_FAILURE() << "ffmpeg could not make " << name.toStdString() << ": "
                      << err.toStdString();
        return {};
    }
    return path;
}

QString makeClip(const Sandbox& box, const QString& name, const QString& size, double seconds,
                 bool sound) {
    // One string serves both sources, so picture and sound get the same length.
    const QString length = QString::number(seconds);
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(size, length)};
    // The second input must come before the codec options, because ffmpeg applies options to the
    // next file named.
    if (sound)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(length);
    // H.264 in yuv420p needs an even width and height, so a size such as 321x240 makes the run
    // fail.
    args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
         << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    if (sound)
        args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-ac")
             << QStringLiteral("2");
    return makeMedia(box, name, args);
}

QString makeSound(const Sandbox& box, const QString& name, int rate, int channels,
                  const QString& codec, double seconds) {
    // No container is named: the suffix of the file name chooses it, and it must be able to hold
    // the codec. A rate of 44100 for 0.5 seconds gives 22050 samples per channel.
    return makeMedia(
        box, name,
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
         QStringLiteral("-ac"), QString::number(channels), QStringLiteral("-c:a"), codec});
}

QString makeSoundWithCover(const Sandbox& box, const QString& name, double seconds) {
    // The two maps take the sound first and the red square second, cut to a single frame. The
    // attached_pic mark is what makes stream() pass over the cover.
    return makeMedia(box, name,
                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=duration=%1").arg(seconds), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("color=red:s=32x32:d=1"), QStringLiteral("-frames:v"),
                      QStringLiteral("1"), QStringLiteral("-map"), QStringLiteral("0"),
                      QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c:a"),
                      QStringLiteral("aac"), QStringLiteral("-c:v"), QStringLiteral("mjpeg"),
                      QStringLiteral("-disposition:v"), QStringLiteral("attached_pic")});
}

QJsonObject probe(const QString& path) {
    QByteArray out;
    run(ffprobeProgram(),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
         QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), path},
        &out);
    // If ffprobe fails and prints no JSON, the result is an empty object, in which stream() finds
    // nothing.
    return QJsonDocument::fromJson(out).object();
}

QJsonObject stream(const QJsonObject& probed, const QString& type) {
    // Attached pictures count as video streams in ffprobe's output, so a sound with a cover has no
    // "video" here. A missing disposition reads as 0 and the stream is accepted.
    for (const QJsonValue& s : probed.value(QStringLiteral("streams")).toArray())
        if (s.toObject().value(QStringLiteral("codec_type")).toString() == type &&
            s.toObject()
                    .value(QStringLiteral("disposition"))
                    .toObject()
                    .value(QStringLiteral("attached_pic"))
                    .toInt() == 0)
            return s.toObject();
    return {};
}

void damageMiddle(const QString& path, int size) {
    QFile f(path);
    // A failed open leaves only this function; the calling test continues with the file unchanged.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The fixed seed gives the same damage on every run.
    std::mt19937 noise(7);
    const qsizetype from = bytes.size() / 2;
    // The range is cut at the end of the file, so the length never changes. In a file of 1000
    // bytes, size 100 changes bytes 500 to 599, and size 900 changes 500 to 999.
    for (qsizetype i = from; i < std::min(bytes.size(), from + size); ++i)
        bytes[i] = static_cast<char>(noise() & 0xff);
    // Reading left the position at the end, where the write would append a second copy.
    f.seek(0);
    f.write(bytes);
}

QString writeScript(const Sandbox& box, const QString& name, const QByteArray& body) {
    // The interpreter line is added here, so the body holds only commands.
    const QString path = box.write(name, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace plumo::test
