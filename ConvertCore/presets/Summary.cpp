#include "Summary.h"

#include <QStringList>

#include <cmath>

namespace plumo {

namespace {

const QString kSeparator = QStringLiteral(" · ");

QString sideText(const std::optional<qint64>& side) {
    return side ? QString::number(*side) : QStringLiteral("–");
}

// Truncated toward zero. Only a hand-made file brings a value beyond 64 bits; it is shown
// whole rather than wrapped around.
QString percentText(double percent) {
    if (std::isnan(percent)) return QStringLiteral("?");
    if (std::isinf(percent)) return percent > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");
    const double whole = std::trunc(percent);
    if (std::fabs(whole) < 9.2e18) return QString::number(static_cast<qint64>(whole));
    return QString::number(whole, 'f', 0);
}

}  // namespace

QString summary(const ImageOptions& options) {
    QStringList parts{label(options.outputFormat)};
    if (options.outputFormat == OutputFormat::webp || hasQuality(options.outputFormat)) {
        parts << (options.lossless ? QStringLiteral("sans perte")
                                   : QStringLiteral("qualité ") + QString::number(options.quality));
    }
    if (const auto& r = options.resize) {
        if (r->scalePercent) {
            parts << percentText(*r->scalePercent) + QStringLiteral(" %");
        } else {
            parts << label(r->mode).toLower() + QLatin1Char(' ') + sideText(r->width) + QStringLiteral("×") +
                         sideText(r->height);
        }
    }
    parts << (options.metadataHandling.keeps() ? QStringLiteral("infos gardées") : QStringLiteral("infos effacées"));
    return parts.join(kSeparator);
}

QString summary(const VideoOptions& options) {
    QStringList parts{label(options.format)};
    if (const auto codec = options.effectiveCodec()) parts << label(*codec);
    const bool moving = options.format == VideoFormat::mp4 || options.format == VideoFormat::mov ||
                        options.format == VideoFormat::webm;
    if (options.format == VideoFormat::gif) {
        parts << QString::number(options.gifWidth) + QStringLiteral(" px, ") + QString::number(options.gifFps) +
                     QStringLiteral(" images/s");
    } else if (moving) {
        parts << QStringLiteral("qualité ") + label(options.quality).toLower();
    }
    if (options.format != VideoFormat::gif) {
        parts << (options.maxHeight ? QString::number(*options.maxHeight) + QLatin1Char('p')
                                    : QStringLiteral("taille d’origine"));
    }
    if (options.trimStart || options.trimEnd) parts << QStringLiteral("coupée");
    if (moving && !options.keepAudio) parts << QStringLiteral("sans le son");
    return parts.join(kSeparator);
}

QString summary(const AudioOptions& options) {
    QStringList parts{label(options.format)};
    if (hasBitrate(options.format)) parts << QString::number(options.bitrate) + QStringLiteral(" kbit/s");
    return parts.join(kSeparator);
}

QString summary(const PresetOptions& options) {
    return options.visit([](const auto& payload) { return summary(payload); });
}

}  // namespace plumo
