#pragma once

// Checks on the bytes of image files, made before a decoder or a caller trusts them. Pure
// functions of the bytes, so they can be fuzzed alone.

#include <QByteArrayView>
#include <QtGlobal>

namespace plumo::ImageHeader {

// Whether a JPEG stream runs to its end-of-image marker: every segment whole, and the entropy-
// coded data of each scan followed by a marker. A cut file fails here every time, while the
// decoder, reading ahead on several threads, only sometimes notices before the output is done.
bool jpegComplete(QByteArrayView data);

// Whether the first bytes are those of a WebP file ("RIFF", its size, "WEBP", a VP8, VP8L or
// VP8X chunk) whose RIFF size accounts for exactly `fileSize` bytes.
bool looksLikeWebP(QByteArrayView head, qint64 fileSize);

// Pixels the decoder makes of a width x height picture reduced by `shrink` on load (1 for none).
double decodedPixels(qint64 width, qint64 height, int shrink);

}  // namespace plumo::ImageHeader
