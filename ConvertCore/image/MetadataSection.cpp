/*
 * Gathers the facts shown about a photo into named lists of key and value texts.
 * MetadataSection::read opens the file's header, builds the "Image" section from it, then sorts
 * the EXIF and IPTC entries into one map per family, which addSection turns into sections. XMP
 * takes its own path through addXmp, because its nested properties must first be folded into one
 * row each. All families get their value texts from valueText.
 */
#include "image/MetadataSection.h"

#include "base/CoreText.h"

#include "image/ImageLibraries.h"
#include "image/PhotoFacts.h"

#include <QMap>
#include <QStringList>

#include <algorithm>

namespace plumo {

namespace {

QString text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).trimmed();
}

// Ten significant digits without trailing zeros: 2.80 gives "2.8" and 1/3 gives "0.3333333333".
QString number(double value) { return QString::number(value, 'g', 10); }

// A value of several components is the list of its components.
QString valueText(const Exiv2::Metadatum& datum) {
    const Exiv2::TypeId type = datum.typeId();
    switch (type) {
        case Exiv2::asciiString:
        case Exiv2::string:
        case Exiv2::date:
        case Exiv2::time:
        case Exiv2::comment:
        case Exiv2::xmpText:
            return text(datum.toString());
        case Exiv2::undefined:
            // Versions and codes are only meaningful interpreted ("2.32", "Y, Cb, Cr, -").
            return text(datum.print());
        case Exiv2::langAlt: {
            // The cast to a reference throws std::bad_cast if the value is of another class; read
            // catches it.
            const auto& alt = dynamic_cast<const Exiv2::LangAltValue&>(datum.value());
            auto def = alt.value_.find("x-default");
            // The default text is shown alone, without its language. Lacking one, each text is
            // prefixed with its language, as in "fr: Mer".
            if (def != alt.value_.end()) return text(def->second);
            QStringList parts;
            for (const auto& [lang, value] : alt.value_)
                parts << text(lang) + QStringLiteral(": ") + text(value);
            return parts.join(QStringLiteral(", "));
        }
        default:
            break;
    }
    QStringList parts;
    const long count = datum.count();
    for (long i = 0; i < count; ++i) {
        if (type == Exiv2::unsignedRational || type == Exiv2::signedRational) {
            const Exiv2::Rational r = datum.toRational(i);
            // A whole number stays whole (24/1 gives "24") and others are divided as doubles
            // (28/10 gives "2.8"). A zero denominator is shown as it stands, so 1/0 gives "1/0"
            // and no division takes place.
            parts << (r.second == 1   ? QString::number(r.first)
                      : r.second == 0 ? QString::number(r.first) + QStringLiteral("/0")
                                      : number(static_cast<double>(r.first) / r.second));
        } else if (type == Exiv2::tiffFloat || type == Exiv2::tiffDouble) {
            parts << number(static_cast<double>(datum.toFloat(i)));
        } else {
            parts << text(datum.toString(i));
        }
    }
    return parts.join(QStringLiteral(", "));
}

void addSection(QList<MetadataSection>& sections, const QString& name,
                const QMap<QString, QStringList>& rows) {
    // A family without entries gets no section at all. QMap iterates in key order, so rows come
    // out sorted by key, not in file order; repeated tags share one row.
    if (rows.isEmpty()) return;
    MetadataSection section{name, {}};
    for (auto it = rows.begin(); it != rows.end(); ++it)
        section.rows.append({it.key(), it.value().join(QStringLiteral(", "))});
    sections.append(section);
}

MetadataSection imageSection(const vips::VImage& image) {
    MetadataSection section{QStringLiteral("Image"), {}};
    section.rows.append({CoreText::tr("Largeur"), QString::number(image.width())});
    section.rows.append({CoreText::tr("Hauteur"), QString::number(image.height())});
    const QString model = PhotoFacts::colorModel(image);
    // "?" stands for a colour model that could not be named, and its row is dropped.
    if (model != QLatin1String("?")) section.rows.append({CoreText::tr("Couleurs"), model});
    if (auto profile = PhotoFacts::profileName(image))
        section.rows.append({CoreText::tr("Profil"), *profile});
    section.rows.append({CoreText::tr("Transparence"),
                         image.has_alpha() ? CoreText::tr("oui") : CoreText::tr("non")});
    return section;
}

bool shownAbove(const std::string& prefix) {
    return prefix == "exif" || prefix == "tiff" || prefix == "exifEX" || prefix == "aux";
}

// XMP as exiv2 flattens it ("History[1]/stEvt:action"), gathered back under each top-level
// property.
void addXmp(QList<MetadataSection>& sections, const Exiv2::XmpData& xmp) {
    MetadataSection section{QStringLiteral("XMP"), {}};
    // Maps a property to its row's index. An index stays valid when append moves the rows, where a
    // reference would not, and the rows keep the order in which properties first appear.
    QMap<QString, qsizetype> rowOf;
    for (const Exiv2::Xmpdatum& datum : xmp) {
        const std::string prefix = datum.groupName();
        const std::string name = datum.tagName();
        if (prefix.empty() || name.empty() || shownAbove(prefix)) continue;
        // Example: "History[1]/stEvt:action" with the value "saved" under the prefix xmpMM goes to
        // the row "xmpMM:History" as "action: saved". "subject[1]" has no slash, so its value is
        // added without an inner name.
        const std::string::size_type cut = name.find_first_of("[/");
        const QString top = text(prefix) + QLatin1Char(':') + text(name.substr(0, cut));
        QString value = valueText(datum);
        if (cut != std::string::npos) {
            std::string inner = name.substr(cut);
            const auto slash = inner.find('/');
            if (slash == std::string::npos) {
                inner.clear();
            } else {
                inner = inner.substr(slash + 1);
                const auto colon = inner.find(':');
                if (colon != std::string::npos) inner = inner.substr(colon + 1);
            }
            if (!inner.empty()) value = text(inner) + QStringLiteral(": ") + value;
            // The container itself has no value of its own to show.
            if (value.isEmpty()) continue;
        }
        if (auto it = rowOf.find(top); it != rowOf.end()) {
            QString& existing = section.rows[*it].value;
            // The row may have been opened by a container with an empty value; the separator is
            // then omitted so that the text does not start with a comma.
            if (!value.isEmpty())
                existing += (existing.isEmpty() ? QString() : QStringLiteral(", ")) + value;
        } else {
            rowOf.insert(top, section.rows.size());
            section.rows.append({top, value});
        }
    }
    if (!section.rows.isEmpty()) sections.append(section);
}

}  // namespace

QList<MetadataSection> MetadataSection::read(const QString& path) {
    const auto image = PhotoFacts::openHeader(path);
    if (!image) return {};
    QList<MetadataSection> sections{imageSection(*image)};
    try {
        const ImageLibraries::Metadata meta = ImageLibraries::readMetadata(*image);
        QMap<QString, QStringList> exif;
        QMap<QString, QStringList> tiff;
        QMap<QString, QStringList> gps;
        for (const Exiv2::Exifdatum& datum : meta.exif) {
            const std::string group = datum.groupName();
            // Entries of any other group get a null target and are skipped.
            QMap<QString, QStringList>* into = group == "Photo"     ? &exif
                                               : group == "Image"   ? &tiff
                                               : group == "GPSInfo" ? &gps
                                                                    : nullptr;
            // Pointers to other directories are the file's plumbing, not facts.
            if (group == "Image" &&
                (datum.tag() == 0x8769 || datum.tag() == 0x8825 || datum.tag() == 0xa005))
                continue;
            if (into) (*into)[text(datum.tagName())] << valueText(datum);
        }
        QMap<QString, QStringList> iptc;
        for (const Exiv2::Iptcdatum& datum : meta.iptc)
            iptc[text(datum.tagName())] << valueText(datum);
        // Sections are added only once both loops are done, so an exception in either leaves just
        // "Image". One thrown in addXmp keeps the four families added before it.
        addSection(sections, QStringLiteral("EXIF"), exif);
        addSection(sections, QStringLiteral("TIFF"), tiff);
        addSection(sections, QStringLiteral("GPS"), gps);
        addSection(sections, QStringLiteral("IPTC"), iptc);
        addXmp(sections, meta.xmp);
    } catch (const std::exception&) {
        // A damaged block shows as missing; the facts above stand.
    }
    return sections;
}

}  // namespace plumo
