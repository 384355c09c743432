#pragma once

#include "base/ConvertError.h"
#include "base/WorkFolder.h"
#include "image/ImageOptions.h"

#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// One image file into one output file.
namespace plumo::Converter {

using ExistsTest = std::function<bool(const QString& path)>;

// Decodes the first image of `source`, turns it upright, resizes, flattens for JPEG, converts its
// colours and writes it to `to` (WebP through `cwebp`). `replace` allows an existing `to` to go;
// otherwise `whenTaken` says what a `to` taken by then becomes (see `commitFile`).
// Blocking; safe to call from several threads at once.
Outcome convert(const QString& source, const ImageOptions& options, const QString& to,
                bool replace, const std::optional<QString>& cwebp,
                WhenTaken whenTaken = WhenTaken::fail);

// Every output format in its fixed order, without WebP when `cwebp` is absent.
std::vector<OutputFormat> outputFormats(const std::optional<QString>& cwebp);

// The pixel size to scale an upright w x h image to, or none to keep it as it is.
std::optional<QSize> targetSize(double width, double height, const ResizeOptions& resize);

// How much a JPEG reduced by `reduction` (source side / target side, the smaller of the two) is
// decoded smaller in the DCT: 8, 4, 2 or 1. The DCT's reduction is a box filter and leaves
// aliasing behind; it is taken only where the Lanczos step after it still reduces by 2 or more
// and smooths that away, so the picture is as good as a full decode's (libvips' thumbnail
// chooses the same way).
int shrinkOnLoad(double reduction);

// The arguments handed to `cwebp` (without the program path); the conversion gives "-" as the
// output, to write the file itself, and the libvips threads the file has as `threads` (with one,
// cwebp runs on one thread too).
QStringList cwebpArguments(const QString& input, const QString& output, const ImageOptions& options,
                           int threads = 1);

// "<folder or the source's folder>/<source name without its last extension>.<ext>".
QString outputURL(const QString& source, OutputFormat format, const std::optional<QString>& folder);
QString outputURL(const QString& source, const QString& ext, const std::optional<QString>& folder);

// The path itself, else "name 2.ext", "name 3.ext"...: the first that does not exist and whose
// standardized form is not taken.
QString freeURL(const QString& path, const QSet<QString>& taken, const ExistsTest& exists);

}  // namespace plumo::Converter
