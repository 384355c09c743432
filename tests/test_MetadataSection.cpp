/*
 * Writes small images into a sandbox, some of them tagged through exiftool or libvips, reads them
 * back with MetadataSection::read and compares section names, row order and formatted values. The
 * helpers reduce the returned list to something one expectation can compare: the order of names,
 * one section, or one row. Sections are looked up by pointer into the list that was read, so a
 * test keeps that list in a local variable for as long as it uses the pointer.
 */
#include "image/MetadataSection.h"

#include "support/ImageFixtures.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;
using namespace plumo;
using namespace plumo::test;

namespace {

// The result points into the caller's list, so it dangles once that list is destroyed or modified;
// don't pass a temporary. It is null when no section has the name, hence the ASSERT_TRUE before a
// dereference.
const MetadataSection* find(const QList<MetadataSection>& sections, const QString& name) {
    for (const MetadataSection& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

// A missing key gives a visible marker instead of an empty string, so a row that is absent can be
// told from a row whose value is empty.
QString value(const MetadataSection& section, const QString& key) {
    for (const MetadataSection::Row& row : section.rows)
        if (row.key == key) return row.value;
    return u"<absent>"_s;
}

QStringList names(const QList<MetadataSection>& sections) {
    QStringList out;
    for (const MetadataSection& s : sections) out << s.name;
    return out;
}

}  // namespace

TEST(MetadataSection, PlainPNGHasOnlyTheImageSection) {
    Sandbox box;
    const QString plain = save(gradient(40, 30), box.path(u"plain.png"_s));
    const auto sections = MetadataSection::read(plain);
    ASSERT_EQ(names(sections), QStringList{u"Image"_s});
    const QList<MetadataSection::Row> expected = {{u"Largeur"_s, u"40"_s},
                                                  {u"Hauteur"_s, u"30"_s},
                                                  {u"Couleurs"_s, u"RGB"_s},
                                                  {u"Transparence"_s, u"non"_s}};
    // Comparing the whole list also proves that no other row is present: an image without a
    // profile gets no "Profil" row at all.
    EXPECT_EQ(sections.first().rows, expected);

    // With a profile and an alpha band: "Profil" before "Transparence", which says "oui".
    const QString tagged =
        save(withAlphaHalves(gradient(40, 30))
                 .icc_transform("p3", vips::VImage::option()->set("input_profile", "srgb")),
             box.path(u"tagged.png"_s));
    // The list returned by read() is a temporary; auto copies its first section before the list
    // goes away.
    const auto image = MetadataSection::read(tagged).first();
    ASSERT_EQ(image.rows.size(), 5);
    EXPECT_EQ(image.rows[3], (MetadataSection::Row{u"Profil"_s, u"sP3C"_s}));
    EXPECT_EQ(image.rows[4], (MetadataSection::Row{u"Transparence"_s, u"oui"_s}));
}

TEST(MetadataSection, CameraPhotoShowsEachFamilyInOrder) {
    Sandbox box;
    const QString photo = cameraPhoto(box.path(u"cam.jpg"_s));
    const auto sections = MetadataSection::read(photo);
    EXPECT_EQ(names(sections),
              (QStringList{u"Image"_s, u"EXIF"_s, u"TIFF"_s, u"GPS"_s, u"IPTC"_s, u"XMP"_s}));

    const MetadataSection* exif = find(sections, u"EXIF"_s);
    ASSERT_TRUE(exif);
    EXPECT_EQ(value(*exif, u"DateTimeOriginal"_s), u"2024:05:01 10:00:00"_s);
    // Compares neighbours, so it starts at 1. The strict comparison checks ascending keys and also
    // rules out two rows with the same key.
    for (qsizetype i = 1; i < exif->rows.size(); ++i)
        EXPECT_LT(exif->rows[i - 1].key, exif->rows[i].key);

    const MetadataSection* tiff = find(sections, u"TIFF"_s);
    ASSERT_TRUE(tiff);
    EXPECT_EQ(value(*tiff, u"Make"_s), u"Canon"_s);
    EXPECT_EQ(value(*tiff, u"Model"_s), u"EOS R5"_s);
    // Pointers between directories are not facts.
    EXPECT_EQ(value(*tiff, u"ExifTag"_s), u"<absent>"_s);

    const MetadataSection* gps = find(sections, u"GPS"_s);
    ASSERT_TRUE(gps);
    // A list of numbers: 48° 51' 30.24".
    EXPECT_EQ(value(*gps, u"GPSLatitude"_s), u"48, 51, 30.24"_s);
    EXPECT_EQ(value(*gps, u"GPSLatitudeRef"_s), u"N"_s);

    const MetadataSection* iptc = find(sections, u"IPTC"_s);
    ASSERT_TRUE(iptc);
    EXPECT_EQ(value(*iptc, u"Keywords"_s), u"paris, tour"_s);

    const MetadataSection* xmp = find(sections, u"XMP"_s);
    ASSERT_TRUE(xmp);
    EXPECT_EQ(value(*xmp, u"dc:title"_s), u"Tour Eiffel"_s);
}

TEST(MetadataSection, XMPOfTheFamiliesShownAboveAddsNoSection) {
    Sandbox box;
    const QString photo = save(gradient(20, 20), box.path(u"x.jpg"_s));
    ASSERT_TRUE(exiftool({u"-XMP-exif:ExifVersion=0232"_s, u"-XMP-tiff:Make=Canon"_s,
                          u"-XMP-aux:Lens=50mm"_s, u"-XMP-exifEX:LensModel=RF50"_s, photo}));
    // Read before any dc tag is added, so a null XMP section can only come from the four tags
    // above.
    const auto sections = MetadataSection::read(photo);
    EXPECT_EQ(find(sections, u"XMP"_s), nullptr) << names(sections).join(u", "_s).toStdString();

    // A list in XMP is its items joined.
    ASSERT_TRUE(exiftool({u"-XMP-dc:Subject=un"_s, u"-XMP-dc:Subject=deux"_s, photo}));
    const auto withList = MetadataSection::read(photo);
    const MetadataSection* xmp = find(withList, u"XMP"_s);
    ASSERT_TRUE(xmp);
    // The exact list also shows that the four tags written earlier, still in the file, add no row
    // beside dc:subject.
    EXPECT_EQ(xmp->rows, (QList<MetadataSection::Row>{{u"dc:subject"_s, u"un, deux"_s}}));
}

TEST(MetadataSection, NotAnImageGivesNothing) {
    Sandbox box;
    // Three failures with one result: readable bytes that are no image, a file of zero bytes, and
    // a path where nothing was written. Each must give an empty list, not an exception.
    EXPECT_TRUE(MetadataSection::read(box.write(u"notes.jpg"_s, "just words")).isEmpty());
    EXPECT_TRUE(MetadataSection::read(box.write(u"empty.png"_s, {})).isEmpty());
    EXPECT_TRUE(MetadataSection::read(box.path(u"missing.png"_s)).isEmpty());
}

TEST(MetadataSection, DamagedEXIFStillShowsTheImage) {
    Sandbox box;
    vips::VImage image = gradient(20, 20).copy();
    const char junk[] = "Exif\0\0II*\0\xff\xff\xff\x7f garbage";
    // sizeof counts the NUL bytes inside the block, where strlen would stop after 4 characters.
    // With a null free function libvips does not own the buffer, so junk has to stay alive until
    // save() has written it.
    image.set(VIPS_META_EXIF_NAME, nullptr, const_cast<char*>(junk), sizeof junk);
    const QString path = box.path(u"junk.jpg"_s);
    try {
        save(image, path);
    } catch (const vips::VError&) {
        GTEST_SKIP() << "libvips refuses to write the damaged block";
    }
    const auto sections = MetadataSection::read(path);
    ASSERT_FALSE(sections.isEmpty());
    EXPECT_EQ(sections.first().name, u"Image"_s);
}
