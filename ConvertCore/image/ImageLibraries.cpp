#include "image/ImageLibraries.h"

#include <QFile>

#include <glib.h>
#include <gmodule.h>
#include <vips/vector.h>  // after vips8, through ImageLibraries.h

#include <link.h>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>

namespace plumo::ImageLibraries {

namespace {

std::mutex xmpMutex;

std::atomic<bool> onePipeline{false};

// libvips' vector code as `vectorsSafe` allows it; never on against VIPS_NOVECTOR.
void applyVectorRule() {
    if (!vectorsSafe(vips_version(0), vips_version(1), onePipeline))
        vips_vector_set_enabled(FALSE);
    else if (!qEnvironmentVariableIsSet("VIPS_NOVECTOR"))
        vips_vector_set_enabled(TRUE);
}

// Set when libvips started without its loader modules; they are then loaded on first need.
std::atomic<bool> modulesLeftOut{false};
std::mutex modulesMutex;
std::set<std::string> modulesLoaded;
bool allModulesLoaded = false;

// libvips' module folder: "vips-modules-MAJOR.MINOR" beside the library itself. Found once: a
// worker asks for the HEIF module at every HEIC or AVIF it writes.
std::string findModuleFolder() {
    std::string library;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const char* name = info->dlpi_name;
            if (name && std::strstr(name, "/libvips.so")) {
                *static_cast<std::string*>(found) = name;
                return 1;
            }
            return 0;
        },
        &library);
    const size_t slash = library.rfind('/');
    if (slash == std::string::npos) return {};
    return library.substr(0, slash) + "/vips-modules-" + std::to_string(vips_version(0)) + "." +
           std::to_string(vips_version(1));
}

const std::string& moduleFolder() {
    static const std::string folder = findModuleFolder();
    return folder;
}

// Loads one module file ("vips-heif.so") as libvips would; true when it was not loaded before.
bool loadModuleFile(const std::string& folder, const std::string& file) {
    if (!modulesLoaded.insert(file).second) return false;
    const std::string path = folder + "/" + file;
    // Its init registers its loaders and savers, and keeps it resident.
    GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LAZY);
    return module != nullptr;
}

void lockXmp(void*, bool lock) {
    if (lock)
        xmpMutex.lock();
    else
        xmpMutex.unlock();
}

// Failures reach the user through ConvertError; libvips' own chatter has nowhere useful to go.
void dropMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

void ensureStarted() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Returns at once when the program already started libvips.
        if (vips_init("plumo") != 0) vips_error_clear();
        applyVectorRule();
        vips_cache_set_max(0);
        vips_cache_set_max_mem(0);
        vips_cache_set_max_files(0);
        g_log_set_handler("VIPS",
                          static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                      G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG),
                          dropMessage, nullptr);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lockXmp, nullptr);
    });
}

bool vectorsSafe(int major, int minor, bool onePipelineAtATime) {
    return onePipelineAtATime || major > 8 || (major == 8 && minor >= 15);
}

void runOnePipelineAtATime() {
    onePipeline = true;
    startWithoutModules();
    applyVectorRule();
}

void startWithoutModules() {
    if (!vips_get_argv0()) {
        // libvips loads every module found under $VIPSHOME/lib at start; there are none under
        // /dev/null. The setting is the user's again at once.
        const bool had = qEnvironmentVariableIsSet("VIPSHOME");
        const QByteArray home = qgetenv("VIPSHOME");
        qputenv("VIPSHOME", "/dev/null");
        ensureStarted();
        if (had)
            qputenv("VIPSHOME", home);
        else
            qunsetenv("VIPSHOME");
        modulesLeftOut = true;
    }
    ensureStarted();
}

bool loadModule(const char* name) {
    if (!modulesLeftOut) return false;
    std::lock_guard lock(modulesMutex);
    if (allModulesLoaded) return false;
    return loadModuleFile(moduleFolder(), std::string("vips-") + name + ".so");
}

bool loadModules() {
    if (!modulesLeftOut) return false;
    std::lock_guard lock(modulesMutex);
    if (allModulesLoaded) return false;
    allModulesLoaded = true;
    const std::string& folder = moduleFolder();
    bool any = false;
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir) return false;
    while (const char* name = g_dir_read_name(dir)) {
        const std::string file(name);
        if (file.size() > 3 && file.compare(file.size() - 3, 3, ".so") == 0)
            any = loadModuleFile(folder, file) || any;
    }
    g_dir_close(dir);
    return any;
}

void setThreads(int threads) {
    if (threads > 0) vips_concurrency_set(threads);
}

int threads() { return vips_concurrency_get(); }

bool vectorsOn() { return vips_vector_isenabled(); }

vips::VImage open(const QString& path, bool sequential, int jpegShrink) {
    const auto attempt = [&] {
        // Through a source, so that a name ending in "[...]" is never read as loader options.
        const QByteArray native = QFile::encodeName(path);
        const vips::VSource source = vips::VSource::new_from_file(native.constData());
        vips::VOption* options = vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
        if (sequential) options->set("access", VIPS_ACCESS_SEQUENTIAL);
        if (jpegShrink > 1) options->set("shrink", jpegShrink);
        return vips::VImage::new_from_source(source, "", options);
    };
    try {
        return attempt();
    } catch (const vips::VError&) {
        // Perhaps a format only a module reads (HEIC, AVIF, JPEG XL, PDF, ImageMagick's).
        if (!loadModules()) throw;
        vips_error_clear();
        return attempt();
    }
}

std::vector<std::string> fieldNames(const vips::VImage& image) {
    std::vector<std::string> names;
    gchar** fields = vips_image_get_fields(image.get_image());
    for (gchar** f = fields; f && *f; ++f) names.emplace_back(*f);
    g_strfreev(fields);
    return names;
}

void setBlob(vips::VImage& image, const char* field, const void* data, size_t length) {
    vips_image_set_blob_copy(image.get_image(), field, data, length);
}

QString takeVipsError() {
    const QString text = QString::fromUtf8(vips_error_buffer()).trimmed();
    vips_error_clear();
    return text;
}

std::optional<QByteArray> blob(const vips::VImage& image, const char* field) {
    if (image.get_typeof(field) != VIPS_TYPE_BLOB) return std::nullopt;
    size_t length = 0;
    const void* data = image.get_blob(field, &length);
    if (!data || length == 0) return std::nullopt;
    return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(length));
}

std::optional<QByteArray> xmpPacket(const vips::VImage& image) {
    if (auto xmp = blob(image, "xmp-data")) return xmp;
    for (const std::string& name : fieldNames(image)) {
        if (name.rfind("heif-mime-", 0) != 0) continue;
        auto data = blob(image, name.c_str());
        if (data && (data->contains("x:xmpmeta") || data->contains("<?xpacket"))) return data;
    }
    return std::nullopt;
}

vips::VOption* saverOptions(const vips::VImage& image, bool keep, vips::VOption* options) {
#if VIPS_MAJOR_VERSION > 8 || (VIPS_MAJOR_VERSION == 8 && VIPS_MINOR_VERSION >= 15)
    int flags = VIPS_FOREIGN_KEEP_ICC;
    if (keep) {
        flags = VIPS_FOREIGN_KEEP_ALL;
        if (image.get_typeof(VIPS_META_EXIF_NAME) == 0) flags &= ~VIPS_FOREIGN_KEEP_EXIF;
    }
    return options->set("keep", flags);
#else
    (void)image;
    (void)keep;
    return options;
#endif
}

Metadata readMetadata(const vips::VImage& image) {
    ensureStarted();
    Metadata m;
    try {
        if (auto exif = blob(image, "exif-data")) {
            auto data = reinterpret_cast<const Exiv2::byte*>(exif->constData());
            auto size = static_cast<uint32_t>(exif->size());
            if (exif->startsWith(QByteArrayLiteral("Exif\0\0"))) {
                data += 6;
                size -= 6;
            }
            m.byteOrder = Exiv2::ExifParser::decode(m.exif, data, size);
            if (m.byteOrder == Exiv2::invalidByteOrder) m.byteOrder = Exiv2::littleEndian;
        }
    } catch (const Exiv2Error&) {
        m.exif.clear();
    }
    try {
        if (auto iptc = blob(image, "iptc-data")) {
            auto data = reinterpret_cast<const Exiv2::byte*>(iptc->constData());
            auto size = static_cast<uint32_t>(iptc->size());
            static const QByteArray photoshop("Photoshop 3.0\0", 14);
            if (iptc->startsWith(photoshop)) {
                // A JPEG's APP13: Photoshop resources, one of which is the IPTC record.
                const Exiv2::byte* record = nullptr;
                uint32_t sizeHdr = 0;
                uint32_t sizeData = 0;
                // exiv2 0.28 takes the two sizes by reference and the length as size_t.
#if EXIV2_TEST_VERSION(0, 28, 0)
                const int found = Exiv2::Photoshop::locateIptcIrb(data + 14, size - 14, &record,
                                                                  sizeHdr, sizeData);
#else
                const int found = Exiv2::Photoshop::locateIptcIrb(
                    data + 14, static_cast<long>(size - 14), &record, &sizeHdr, &sizeData);
#endif
                if (found == 0 && record) {
                    Exiv2::IptcParser::decode(m.iptc, record + sizeHdr, sizeData);
                }
            } else {
                Exiv2::IptcParser::decode(m.iptc, data, size);
            }
        }
    } catch (const Exiv2Error&) {
        m.iptc.clear();
    }
    try {
        if (auto xmp = xmpPacket(image)) {
            m.xmpPacket = xmp->toStdString();
            if (Exiv2::XmpParser::decode(m.xmp, m.xmpPacket) != 0) m.xmp.clear();
        }
    } catch (const Exiv2Error&) {
        m.xmp.clear();
    }
    return m;
}

QByteArray encodeExif(const Exiv2::ExifData& exif, Exiv2::ByteOrder order) {
    Exiv2::Blob out;
    // exiv2 0.28 may change the data it encodes: it gets a copy.
    Exiv2::ExifData copy = exif;
    Exiv2::ExifParser::encode(out, order, copy);
    QByteArray block("Exif\0\0", 6);
    block.append(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size()));
    return block;
}

}  // namespace plumo::ImageLibraries
