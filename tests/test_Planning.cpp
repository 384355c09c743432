#include "batch/Batch.h"

#include "support/TestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace plumo {
void PrintTo(const PlannedItem& item, std::ostream* os) {
    *os << "{" << item.source.toStdString() << " -> "
        << item.output.value_or(u"(none)"_s).toStdString() << (item.replaces ? " replaces" : "")
        << "}";
}
}  // namespace plumo

namespace {

// A disk that holds exactly these paths; like a real one, it resolves dot segments.
Batch::ExistsTest disk(QStringList paths) {
    const QSet<QString> set(paths.begin(), paths.end());
    return [set](const QString& p) { return set.contains(FilePaths::standardized(p)); };
}

PlannedItem to(const QString& source, const QString& output, bool replaces = false) {
    return {source, output, replaces};
}

PlannedItem skipped(const QString& source) { return {source, std::nullopt, false}; }

}  // namespace

TEST(Planning, CandidateNamesFollowKindAndFolder) {
    ConversionSettings s;
    s.image.outputFormat = OutputFormat::webp;
    s.video.format = VideoFormat::webm;
    s.audio.format = AudioFormat::flac;
    const auto nothing = disk({});
    const struct {
        QString source;
        std::optional<QString> folder;
        QString output;
    } cases[] = {
        {u"/p/photo.HEIC"_s, std::nullopt, u"/p/photo.webp"_s},
        {u"/p/photo.HEIC"_s, u"/out"_s, u"/out/photo.webp"_s},
        {u"/p/photo.HEIC"_s, u"/out/"_s, u"/out/photo.webp"_s},
        {u"/p/a.b.png"_s, std::nullopt, u"/p/a.b.webp"_s},
        {u"/p/README"_s, std::nullopt, u"/p/README.webp"_s},
        {u"/p/notes.txt"_s, std::nullopt,
         u"/p/notes.webp"_s},  // unknown kinds take the image format
        {u"/p/clip.mov"_s, std::nullopt, u"/p/clip.webm"_s},
        {u"/p/song.mp3"_s, std::nullopt, u"/p/song.flac"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Batch::plan({c.source}, s, c.folder, ConflictChoice::keepBoth, nothing),
                  std::vector<PlannedItem>{to(c.source, c.output)})
            << c.source.toStdString();
    }
    EXPECT_TRUE(Batch::plan({}, s, std::nullopt, ConflictChoice::replace, nothing).empty());
    EXPECT_TRUE(Batch::conflicts({}, s, std::nullopt, nothing).empty());
}

TEST(Planning, ConflictsListExistingCandidatesOnly) {
    const auto onDisk = disk({u"/p/a.png"_s, u"/p/b.png"_s, u"/p/b.webp"_s, u"/p/c.png"_s});
    // a.png to PNG is its own source; c.jpg's candidate is c.png, listed once per source.
    EXPECT_EQ(Batch::conflicts({u"/p/a.png"_s, u"/p/b.png"_s, u"/p/c.png"_s, u"/p/c.jpg"_s},
                               OutputFormat::png, std::nullopt, onDisk),
              (QStringList{u"/p/a.png"_s, u"/p/b.png"_s, u"/p/c.png"_s, u"/p/c.png"_s}));
    EXPECT_EQ(Batch::conflicts({u"/p/a.png"_s, u"/p/b.png"_s, u"/p/x.jpg"_s, u"/p/x.tif"_s},
                               OutputFormat::webp, std::nullopt, onDisk),
              QStringList{u"/p/b.webp"_s});
}

TEST(Planning, ChoicesOnExistingNames) {
    const auto onDisk = disk({u"/p/photo.jpg"_s, u"/p/photo.webp"_s, u"/p/photo 2.webp"_s,
                              u"/p/a.png"_s, u"/p/b.png"_s, u"/p/b 2.png"_s});
    const auto planned = [&](QStringList sources, OutputFormat f, ConflictChoice choice) {
        return Batch::plan(sources, f, std::nullopt, choice, onDisk);
    };
    using C = ConflictChoice;
    // Replacing an existing output is allowed and flagged.
    EXPECT_EQ(planned({u"/p/photo.jpg"_s}, OutputFormat::webp, C::replace),
              std::vector{to(u"/p/photo.jpg"_s, u"/p/photo.webp"_s, true)});
    // Keeping both skips every numbered name already there.
    EXPECT_EQ(planned({u"/p/photo.jpg"_s}, OutputFormat::webp, C::keepBoth),
              std::vector{to(u"/p/photo.jpg"_s, u"/p/photo 3.webp"_s)});
    EXPECT_EQ(planned({u"/p/photo.jpg"_s}, OutputFormat::webp, C::skip),
              std::vector{skipped(u"/p/photo.jpg"_s)});
    // The source itself is never replaced, whatever the choice.
    EXPECT_EQ(planned({u"/p/a.png"_s}, OutputFormat::png, C::replace),
              std::vector{to(u"/p/a.png"_s, u"/p/a 2.png"_s)});
    EXPECT_EQ(planned({u"/p/a.png"_s}, OutputFormat::png, C::keepBoth),
              std::vector{to(u"/p/a.png"_s, u"/p/a 2.png"_s)});
    EXPECT_EQ(planned({u"/p/b.png"_s}, OutputFormat::png, C::replace),
              std::vector{to(u"/p/b.png"_s, u"/p/b 3.png"_s)});
    EXPECT_EQ(planned({u"/p/a.png"_s}, OutputFormat::png, C::skip),
              std::vector{skipped(u"/p/a.png"_s)});
    // The same source spelt with dot segments is still the source.
    EXPECT_EQ(planned({u"/p/./x/../a.png"_s}, OutputFormat::png, C::replace),
              std::vector{to(u"/p/./x/../a.png"_s, u"/p/./x/../a 2.png"_s)});
}

TEST(Planning, TwoSourcesNeverShareAName) {
    using C = ConflictChoice;
    const auto nothing = disk({});
    // Same base name, nothing on disk: the second is numbered, whatever the choice.
    for (C choice : {C::replace, C::keepBoth, C::skip}) {
        EXPECT_EQ(
            Batch::plan({u"/p/a.png"_s, u"/p/a.jpg"_s, u"/p/a.tif"_s}, OutputFormat::webp,
                        std::nullopt, choice, nothing),
            (std::vector{to(u"/p/a.png"_s, u"/p/a.webp"_s), to(u"/p/a.jpg"_s, u"/p/a 2.webp"_s),
                         to(u"/p/a.tif"_s, u"/p/a 3.webp"_s)}));
    }
    EXPECT_TRUE(
        Batch::conflicts({u"/p/a.png"_s, u"/p/a.jpg"_s}, OutputFormat::webp, std::nullopt, nothing)
            .empty());

    // An existing name: the first replaces it, the second is numbered even with replace or skip.
    const auto onDisk = disk({u"/p/photo.webp"_s});
    EXPECT_EQ(Batch::plan({u"/p/photo.jpg"_s, u"/p/photo.png"_s}, OutputFormat::webp, std::nullopt,
                          C::replace, onDisk),
              (std::vector{to(u"/p/photo.jpg"_s, u"/p/photo.webp"_s, true),
                           to(u"/p/photo.png"_s, u"/p/photo 2.webp"_s)}));
    EXPECT_EQ(Batch::plan({u"/p/photo.jpg"_s, u"/p/photo.png"_s}, OutputFormat::webp, std::nullopt,
                          C::skip, onDisk),
              (std::vector{skipped(u"/p/photo.jpg"_s), skipped(u"/p/photo.png"_s)}));

    // Different folders into one output folder, and paths that differ only by dot segments.
    EXPECT_EQ(Batch::plan({u"/p/x/IMG.jpg"_s, u"/p/y/IMG.jpg"_s}, OutputFormat::webp, u"/out"_s,
                          C::keepBoth, nothing),
              (std::vector{to(u"/p/x/IMG.jpg"_s, u"/out/IMG.webp"_s),
                           to(u"/p/y/IMG.jpg"_s, u"/out/IMG 2.webp"_s)}));
    EXPECT_EQ(Batch::plan({u"/p/a.png"_s, u"/p/q/../a.jpg"_s}, OutputFormat::webp, std::nullopt,
                          C::keepBoth, nothing),
              (std::vector{to(u"/p/a.png"_s, u"/p/a.webp"_s),
                           to(u"/p/q/../a.jpg"_s, u"/p/q/../a 2.webp"_s)}));
    // Letter case counts: these are two names.
    EXPECT_EQ(Batch::plan({u"/p/A.png"_s, u"/p/a.png"_s}, OutputFormat::webp, std::nullopt,
                          C::keepBoth, nothing),
              (std::vector{to(u"/p/A.png"_s, u"/p/A.webp"_s), to(u"/p/a.png"_s, u"/p/a.webp"_s)}));
    // A source without extension is numbered like the others.
    EXPECT_EQ(Batch::plan({u"/p/README"_s, u"/p/README.txt"_s}, OutputFormat::webp, std::nullopt,
                          C::keepBoth, nothing),
              (std::vector{to(u"/p/README"_s, u"/p/README.webp"_s),
                           to(u"/p/README.txt"_s, u"/p/README 2.webp"_s)}));
}

TEST(Planning, ReplaceNeverDestroysAnotherSourceOfTheBatch) {
    // b.png becomes b.webp, which is itself a source later in the batch: replacing it would lose
    // that original before its turn.
    const auto onDisk = disk({u"/p/b.png"_s, u"/p/b.webp"_s});
    EXPECT_EQ(
        Batch::plan({u"/p/b.png"_s, u"/p/b.webp"_s}, OutputFormat::webp, std::nullopt,
                    ConflictChoice::replace, onDisk),
        (std::vector{to(u"/p/b.png"_s, u"/p/b 2.webp"_s), to(u"/p/b.webp"_s, u"/p/b 3.webp"_s)}));
    // The same when the other source comes first.
    EXPECT_EQ(
        Batch::plan({u"/p/b.webp"_s, u"/p/b.png"_s}, OutputFormat::webp, std::nullopt,
                    ConflictChoice::replace, onDisk),
        (std::vector{to(u"/p/b.webp"_s, u"/p/b 2.webp"_s), to(u"/p/b.png"_s, u"/p/b 3.webp"_s)}));
}

TEST(Planning, AsksTheDiskAndSeesTheRealOne) {
    test::Sandbox box;
    const QString a = box.write(u"a.jpg"_s, "x");
    box.write(u"a.webp"_s, "x");
    int asked = 0;
    const auto counting = [&](const QString& p) {
        ++asked;
        return FilePaths::exists(p);
    };
    EXPECT_EQ(Batch::plan({a}, OutputFormat::webp, std::nullopt, ConflictChoice::skip, counting),
              std::vector{skipped(a)});
    EXPECT_EQ(asked, 1);  // once per candidate
    // The default test is the real file system.
    EXPECT_EQ(Batch::plan({a}, OutputFormat::webp, std::nullopt, ConflictChoice::keepBoth),
              std::vector{to(a, box.path(u"a 2.webp"_s))});
    EXPECT_EQ(Batch::conflicts({a}, OutputFormat::webp, std::nullopt),
              QStringList{box.path(u"a.webp"_s)});
}

TEST(Planning, EachItemCarriesTheAnswerForANameTakenLaterAndItsOwnFolder) {
    const auto nothing = disk({});
    using C = ConflictChoice;
    for (const auto& [choice, whenTaken] :
         {std::pair{C::keepBoth, WhenTaken::nextFree}, std::pair{C::skip, WhenTaken::skip},
          std::pair{C::replace, WhenTaken::fail}}) {
        const auto items =
            Batch::plan({u"/p/a.png"_s}, OutputFormat::webp, u"/out"_s, choice, nothing);
        EXPECT_EQ(items[0].whenTaken, whenTaken);
    }
    // A folder per source; two sources meeting in one folder still get two names.
    ConversionSettings s;
    s.image.outputFormat = OutputFormat::webp;
    EXPECT_EQ(
        Batch::plan({u"/p/x/a.png"_s, u"/p/y/a.png"_s, u"/q/a.jpg"_s, u"/p/b.png"_s}, s,
                    {u"/out/x"_s, u"/out/y"_s, u"/out/x"_s, std::nullopt}, C::keepBoth, nothing),
        (std::vector{to(u"/p/x/a.png"_s, u"/out/x/a.webp"_s),
                     to(u"/p/y/a.png"_s, u"/out/y/a.webp"_s),
                     to(u"/q/a.jpg"_s, u"/out/x/a 2.webp"_s), to(u"/p/b.png"_s, u"/p/b.webp"_s)}));
}
