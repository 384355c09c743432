#pragma once

#include "base/ConvertError.h"

#include <QString>

// FFmpeg's failures in the user's words. Its libraries and its program speak English and print
// pointers; the user gets a French sentence chosen by the error's code or by a small table of
// the texts FFmpeg is known to write, and, for what is still unknown, a plain sentence with the
// code for whoever reports the problem.
namespace plumo::MediaErrors {

ConvertError damaged();      // invalid or corrupt data
ConvertError endOfFile();    // the data stops before its end
ConvertError unsupported();  // no decoder or demuxer for it
ConvertError noEncoder();    // no encoder or muxer for the output
ConvertError noStream();     // no stream to convert

// A failure that none of the above describes. `code` is FFmpeg's error code, or the program's
// exit status.
ConvertError unknown(int code);
// The same failure said of a sound: the engine that met it does not know what it was reading.
ConvertError forSound(const ConvertError& error);

// What the `ffmpeg` program wrote on its error stream before it ended with `exitCode` (128 + the
// signal when one ended it, as shells count). None of its words reach the user; with nothing
// written, "ffmpeg a échoué".
ConvertError fromProgram(const QString& said, int exitCode);

}  // namespace plumo::MediaErrors
