/*
 * Builds the short texts that describe a preset's options, as parts joined by one separator. Each
 * kind has its own overload, and the one for PresetOptions picks among them by payload. The
 * options are shown as given, without being sanitized, so odd values have to be printable too.
 */
#include "Summary.h"

#include "base/CoreText.h"

#include <QStringList>

#include <cmath>

namespace plumo {

namespace {

const QString kSeparator = QStringLiteral(" · ");

// A side left free shows as a dash: a width of 800 alone reads "800×–".
QString sideText(const std::optional<qint64>& side) {
    return side ? QString::number(*side) : QStringLiteral("–");
}

// Truncated toward zero. Only a hand-made file brings a value beyond 64 bits; it is shown
// whole rather than wrapped around.
QString percentText(double percent) {
    if (std::isnan(percent)) return QStringLiteral("?");
    if (std::isinf(percent)) return percent > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");
    const double whole = std::trunc(percent);
    // The bound lies just under 2^63, about 9.223e18, because casting a double outside the range
    // of qint64 is undefined. Below it, 33.9 gives "33".
    if (std::fabs(whole) < 9.2e18) return QString::number(static_cast<qint64>(whole));
    return QString::number(whole, 'f', 0);
}

}  // namespace

QString summary(const ImageOptions& options) {
    QStringList parts{label(options.outputFormat)};
    if (options.outputFormat == OutputFormat::webp || hasQuality(options.outputFormat)) {
        parts << (options.lossless ? CoreText::tr("sans perte")
                                   : CoreText::tr("qualité %1").arg(options.quality));
    }
    if (const auto& r = options.resize) {
        // A scale takes precedence: when it is set, width, height and mode are not mentioned.
        if (r->scalePercent) {
            parts << CoreText::tr("%1 %").arg(percentText(*r->scalePercent));
        } else {
            parts << label(r->mode).toLower() + QLatin1Char(' ') + sideText(r->width) + QStringLiteral("×") +
                         sideText(r->height);
        }
    }
    parts << (options.metadataHandling.keeps() ? CoreText::tr("infos gardées") : CoreText::tr("infos effacées"));
    return parts.join(kSeparator);
}

QString summary(const VideoOptions& options) {
    QStringList parts{label(options.format)};
    if (const auto codec = options.effectiveCodec()) parts << label(*codec);
    // Decides whether quality and the missing sound are mentioned; GIF has its own part, and any
    // other format gets neither.
    const bool moving = options.format == VideoFormat::mp4 || options.format == VideoFormat::mov ||
                        options.format == VideoFormat::webm;
    if (options.format == VideoFormat::gif) {
        // A width of 480 at 15 frames reads "480 px, 15 images/s".
        parts << CoreText::tr("%1 px, %2 images/s").arg(options.gifWidth).arg(options.gifFps);
    } else if (moving) {
        parts << CoreText::tr("qualité %1").arg(label(options.quality).toLower());
    }
    if (options.format != VideoFormat::gif) {
        // A limit of 1080 reads "1080p"; without one the text says that the original size is kept.
        parts << (options.maxHeight ? QString::number(*options.maxHeight) + QLatin1Char('p')
                                    : CoreText::tr("taille d’origine"));
    }
    if (options.trimStart || options.trimEnd) parts << CoreText::tr("coupée");
    if (moving && !options.keepAudio) parts << CoreText::tr("sans le son");
    return parts.join(kSeparator);
}

QString summary(const AudioOptions& options) {
    QStringList parts{label(options.format)};
    // The bitrate field always holds a number, even for formats that do not use it, so the format
    // decides whether it is shown.
    if (hasBitrate(options.format)) parts << QString::number(options.bitrate) + QStringLiteral(" kbit/s");
    return parts.join(kSeparator);
}

QString summary(const PresetOptions& options) {
    // Each payload type needs its own overload above: PresetOptions converts implicitly from its
    // payloads, so a type without one would come back here endlessly.
    return options.visit([](const auto& payload) { return summary(payload); });
}

}  // namespace plumo
