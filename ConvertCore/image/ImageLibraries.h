#pragma once

// The C and C++ image libraries behind the converter and the photo info, set up once per process.
// Internal to the core: nothing outside ConvertCore includes this.

#include <QByteArray>
#include <QString>

#include <exiv2/exiv2.hpp>
#include <vips/vips8>

#include <optional>
#include <string>
#include <vector>

namespace plumo::ImageLibraries {

// exiv2's exception type: AnyError until 0.27, Error from 0.28 on.
#if EXIV2_TEST_VERSION(0, 28, 0)
using Exiv2Error = Exiv2::Error;
#else
using Exiv2Error = Exiv2::AnyError;
#endif

// libvips without an operation cache (each file is decoded once, and a file rewritten in place
// must not be served from memory), its vector code as `vectorsSafe` allows, libvips' warnings
// kept off the terminal, exiv2 quiet and its XMP toolkit made safe for several threads. Safe to
// call from any thread, any number of times.
void ensureStarted();

// Whether libvips' vector code may run. libvips 8.15 and later vectorise with Highway, which
// holds no shared state. Older ones use liborc, which crashes now and then when several
// pipelines of one process free their programs at once (orc_code_free under
// vips_vector_free); with one conversion per process it ran thousands of batches without a
// fault, and turning it off costs 8 to 16 % of a resize.
bool vectorsSafe(int major, int minor, bool onePipelineAtATime);

// For a process that runs one conversion at a time (a worker): starts the libraries as
// `startWithoutModules` does, with the vector code on wherever `vectorsSafe` allows it (unless
// VIPS_NOVECTOR says otherwise).
void runOnePipelineAtATime();

// Starts the libraries without libvips' loader modules (HEIF, JPEG XL, ImageMagick, OpenSlide,
// Poppler: some 30 ms and dozens of libraries that most conversions never use); `open` and
// `loadModule` load them when a file needs them. Only while no other thread runs (the
// environment is changed for a moment); a libvips started already is left as it is.
void startWithoutModules();

// Loads libvips' module "heif" (for vips-heif.so), or every module, when libvips started
// without them; true when that made something new available.
bool loadModule(const char* name);
bool loadModules();

// The threads libvips gives each pipeline from now on; 0 or less changes nothing.
void setThreads(int threads);
int threads();
// Whether libvips' vector code is on.
bool vectorsOn();

// The largest image accepted, in pixels: generous enough for a 268-megapixel photo, small
// enough that a header claiming 100000 x 100000 is refused before any decoding.
constexpr double kMaxPixels = 268435456.0;

// Opens a file by its content (the extension does not matter), header only: pixels are decoded
// when first asked for. A file no loader reads is tried again once the modules left out are in.
// Damaged or truncated data fails then instead of giving a grey band.
// Throws vips::VError.
vips::VImage open(const QString& path, bool sequential, int jpegShrink = 1);

// Options for a libvips saver that write the image's own metadata and nothing more: from 8.15 on,
// libvips makes up an EXIF block (resolution, orientation) for an image that has none unless
// told what to keep. `keep` false writes the colour profile alone. Older libvips: `options` as
// given (they write only the fields the image holds).
vips::VOption* saverOptions(const vips::VImage& image, bool keep,
                            vips::VOption* options = vips::VImage::option());

// The names of an image's metadata fields.
std::vector<std::string> fieldNames(const vips::VImage& image);

// Stores a copy of the bytes as a blob field.
void setBlob(vips::VImage& image, const char* field, const void* data, size_t length);

// The libvips error buffer as text, cleared.
QString takeVipsError();

// A metadata blob of an image, when present.
std::optional<QByteArray> blob(const vips::VImage& image, const char* field);

// The metadata blocks of an image, parsed by exiv2. Each stays empty when absent or damaged.
struct Metadata {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::string xmpPacket;
    Exiv2::ByteOrder byteOrder = Exiv2::littleEndian;
};
Metadata readMetadata(const vips::VImage& image);

// The XMP packet of an image: xmp-data, or what heifload calls heif-mime-N.
std::optional<QByteArray> xmpPacket(const vips::VImage& image);

// An EXIF block ("Exif\0\0" and a TIFF structure) as libvips stores it.
QByteArray encodeExif(const Exiv2::ExifData& exif, Exiv2::ByteOrder order);

}  // namespace plumo::ImageLibraries
