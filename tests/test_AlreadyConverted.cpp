#include "batch/AlreadyConverted.h"

#include "base/SourceMark.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <utime.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

class AlreadyConverted : public ::testing::Test {
protected:
    void SetUp() override {
        settings.image.outputFormat = OutputFormat::webp;
        source = box.write(u"a.jpg"_s, "photo");
    }
    // An output of `of` made with `with`, as the converters mark it.
    QString output(const QString& name, const QString& of, const ConversionSettings& with) {
        const QString path = box.write(name, "out");
        EXPECT_TRUE(SourceMark::write(path, *SourceMark::of(of, with.fingerprint(of))));
        return path;
    }
    test::Sandbox box;
    ConversionSettings settings;
    QString source;
};

}  // namespace

TEST_F(AlreadyConverted, FindsTheCandidateOrANumberedFormMadeOfThisSourceWithTheseSettings) {
    EXPECT_FALSE(Batch::alreadyConverted(source, settings, std::nullopt));
    // Someone else's file of that name, then Plumo's output under a numbered name.
    box.write(u"a.webp"_s, "mine");
    EXPECT_FALSE(Batch::alreadyConverted(source, settings, std::nullopt));
    const QString second = output(u"a 2.webp"_s, source, settings);
    EXPECT_EQ(Batch::alreadyConverted(source, settings, std::nullopt), second);
    // A name deleted in the middle does not hide the later ones.
    QFile::remove(second);
    const QString third = output(u"a 3.webp"_s, source, settings);
    EXPECT_EQ(Batch::alreadyConverted(source, settings, std::nullopt), third);
    // Into an output folder: there, not beside the source.
    QDir().mkpath(box.path(u"o"_s));
    EXPECT_FALSE(Batch::alreadyConverted(source, settings, box.path(u"o"_s)));
    const QString inFolder = output(u"o/a.webp"_s, source, settings);
    EXPECT_EQ(Batch::alreadyConverted(source, settings, box.path(u"o"_s)), inFolder);
}

TEST_F(AlreadyConverted, AnotherSourceAChangedSourceOrOtherSettingsAreNotConverted) {
    const QString other = box.write(u"sub/a.jpg"_s, "photo");
    output(u"a.webp"_s, other, settings);
    EXPECT_FALSE(Batch::alreadyConverted(source, settings, std::nullopt));

    output(u"a 2.webp"_s, source, settings);
    ConversionSettings lower = settings;
    lower.image.quality = 50;
    EXPECT_FALSE(Batch::alreadyConverted(source, lower, std::nullopt));
    // A setting of another kind changes nothing for a photo.
    ConversionSettings video = settings;
    video.video.gifFps = 5;
    EXPECT_TRUE(Batch::alreadyConverted(source, video, std::nullopt));

    const struct utimbuf later { 1800000000, 1800000000 };
    ASSERT_EQ(::utime(QFile::encodeName(source).constData(), &later), 0);
    EXPECT_FALSE(Batch::alreadyConverted(source, settings, std::nullopt));
}

TEST_F(AlreadyConverted, ASameFormatReencodeCountsUnderItsNumberedName) {
    const QString clip = box.write(u"clip.mp4"_s, "video");
    const QString again = output(u"clip 2.mp4"_s, clip, settings);
    EXPECT_EQ(Batch::alreadyConverted(clip, settings, std::nullopt), again);
}
