#pragma once

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Small clips and sounds made by the real `ffmpeg`, and what `ffprobe` says of a file.
namespace plumo::test {

// The real programs; empty when the machine lacks them.
QString ffmpegProgram();
QString ffprobeProgram();

// Runs `ffmpeg -v error -y <inputs and options> <path of name>` in the sandbox; the path, or
// empty (with a test failure) when it did not work.
QString makeMedia(const Sandbox& box, const QString& name, const QStringList& arguments);

// A testsrc2 clip of the size and length, 25 frames per second, H.264, with a sine sound when
// asked.
QString makeClip(const Sandbox& box, const QString& name,
                 const QString& size = QStringLiteral("320x240"), double seconds = 1.0,
                 bool sound = true);

// A sine sound of the rate, channels and sample codec (pcm_s16le, pcm_s24le...).
QString makeSound(const Sandbox& box, const QString& name, int rate = 44100, int channels = 2,
                  const QString& codec = QStringLiteral("pcm_s16le"), double seconds = 0.5);

// An AAC sound of the length in an .m4a with a cover picture (an attached MJPEG frame).
QString makeSoundWithCover(const Sandbox& box, const QString& name, double seconds);

// ffprobe's streams and format of a file, as JSON.
QJsonObject probe(const QString& path);
// The first stream of a type ("video", "audio"); empty when there is none.
QJsonObject stream(const QJsonObject& probed, const QString& type);

// Changes `size` bytes in the middle of a file into noise.
void damageMiddle(const QString& path, int size);

// Writes an executable shell script, for a fake `ffmpeg`.
QString writeScript(const Sandbox& box, const QString& name, const QByteArray& body);

}  // namespace plumo::test
