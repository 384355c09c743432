#include "ConvertLink.h"

#include "support/TempHome.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using plumo::ConvertLink;
using plumo::test::TempHome;

namespace {

// A home whose XDG folders have French names, beside English-named folders of its own.
const QByteArray kFrenchDirs =
    "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
    "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
    "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
    "XDG_PICTURES_DIR=\"$HOME/Images\"\n"
    "XDG_VIDEOS_DIR=\"$HOME/Vidéos\"\n"
    "XDG_MUSIC_DIR=\"$HOME/Musique\"\n";

// Strict mode keeps QUrl from repairing a malformed query, so the parser meets the text as the
// test wrote it.
QUrl link(const QString& query) { return QUrl(u"plumo://convert?"_s + query, QUrl::StrictMode); }

// Encodes twice, as a careful link maker would. A space becomes %20 in the file URL, then %2520 in
// the query; a slash becomes %2F and an ampersand can't cut the value short.
QString fileValue(const QString& path) {
    return QString::fromUtf8(
        QUrl::toPercentEncoding(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)));
}

class ConvertLinkTest : public ::testing::Test {
protected:
    // Must stay above h: members are built in the order they are declared, and h reads its path.
    TempHome home{kFrenchDirs};
    QString h = home.path();

    void SetUp() override {
        // Library and Téléchargements-bis exist but are not hand-over folders; the refusal cases
        // need them as real places to point at.
        for (const char* f : {"Téléchargements", "Documents", "Bureau", "Images", "Vidéos",
                              "Musique", "Downloads", "Library", "Téléchargements-bis"}) {
            home.folder(QString::fromUtf8(f));
        }
    }

    std::optional<ConvertLink> parse(const QString& query) {
        return ConvertLink::parse(link(query), h);
    }
};

}  // namespace

TEST_F(ConvertLinkTest, OnlyPlumoConvertLinksParse) {
    // The scheme and the host must both match: another action, another scheme, a scheme that
    // merely begins with plumo and a plain file URL give no result at all, which differs from a
    // link with nothing in it.
    EXPECT_FALSE(ConvertLink::parse(QUrl(u"plumo://update"_s), h));
    EXPECT_FALSE(ConvertLink::parse(QUrl(u"https://convert?file=x"_s), h));
    EXPECT_FALSE(ConvertLink::parse(QUrl(u"plumox://convert"_s), h));
    EXPECT_FALSE(ConvertLink::parse(QUrl::fromLocalFile(h + u"/Downloads/a.jpg"_s), h));
    // A link that carries no file hands nothing over and refuses nothing.
    EXPECT_EQ(ConvertLink::parse(QUrl(u"plumo://convert"_s), h),
              (ConvertLink{{}, std::nullopt, 0}));
}

TEST_F(ConvertLinkTest, FilesOfTheHandOverFoldersAreTakenInOrder) {
    const QString a = home.file(u"Téléchargements/a.jpg"_s);
    const QString b = home.file(u"Downloads/b.png"_s);
    const QString c = home.file(u"Vidéos/Vacances/c.mov"_s);
    // A missing file is still accepted, because the check is about where the path lies, not
    // whether it can be opened.
    const QString d = h + u"/Images/pas-encore-là.jpg"_s;  // a file that does not exist yet
    const auto parsed = parse(u"file="_s + fileValue(a) + u"&file="_s + fileValue(b) + u"&file="_s +
                              fileValue(c) + u"&file="_s + fileValue(d));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->files, (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b),
                                          QUrl::fromLocalFile(c), QUrl::fromLocalFile(d)}));
    EXPECT_EQ(parsed->refused, 0);
    EXPECT_EQ(parsed->preset, std::nullopt);
}

TEST_F(ConvertLinkTest, EveryRefusedValueIsCounted) {
    const QString ok = home.file(u"Documents/ok.jpg"_s);
    const QString outside = home.file(u"Library/secret.jpg"_s);
    const QString sibling = home.file(u"Téléchargements-bis/a.jpg"_s);
    // The first two links lead from allowed folders into Library and must be refused. The third
    // leads from Images to Documents, both allowed, so it is taken: the target decides, not the
    // place of the link.
    QFile::link(outside, h + u"/Downloads/lien.jpg"_s);
    QFile::link(h + u"/Library"_s, h + u"/Bureau/dossier"_s);
    QFile::link(ok, h + u"/Images/vers-documents.jpg"_s);

    struct Case {
        const char* what;
        QString value;  // already encoded for the query
        bool taken;
    };
    // Slashes are left alone here, so the cases can add their own encoded pieces after the home
    // path and control how many times each one is encoded.
    const QString hEnc = QString::fromUtf8(QUrl::toPercentEncoding(h, "/"));
    // Comparing raw text would be fooled by several of these. Téléchargements-bis starts with the
    // name of an allowed folder, so the match must end at a slash. Downloads/../Library/secret.jpg
    // starts inside but cleans to Library/secret.jpg. The folder itself is refused too, since only
    // what lies beneath it counts.
    const std::vector<Case> cases{
        {"a file of Documents", fileValue(ok), true},
        {"outside the folders", fileValue(outside), false},
        {"the folder itself", fileValue(h + u"/Downloads"_s), false},
        {"the folder with a slash", fileValue(h + u"/Downloads/"_s), false},
        {"a sibling with the same prefix", fileValue(sibling), false},
        {"a symbolic link pointing out", fileValue(h + u"/Downloads/lien.jpg"_s), false},
        {"inside a linked folder pointing out", fileValue(h + u"/Bureau/dossier/secret.jpg"_s),
         false},
        {"a link to another hand-over folder", fileValue(h + u"/Images/vers-documents.jpg"_s),
         true},
        {"climbing out with ..",
         u"file%3A%2F%2F"_s + hEnc + u"%2FDownloads%2F..%2FLibrary%2Fsecret.jpg"_s, false},
        {"%2F inside the path",
         u"file%3A%2F%2F"_s + hEnc + u"%2FDownloads%2F..%252FLibrary%252Fsecret.jpg"_s, false},
        {"%00 inside the path",
         u"file%3A%2F%2F"_s + hEnc + u"%2FDownloads%2Fa.jpg%2500%2F..%2F..%2FLibrary"_s, false},
        {"a raw NUL", u"file%3A%2F%2F"_s + hEnc + u"%2FDownloads%2Fa%00.jpg"_s, false},
        {"a file URL with a host",
         u"file%3A%2F%2Fevil.example"_s + hEnc + u"%2FDownloads%2Fa.jpg"_s, false},
        {"a web address", u"https%3A%2F%2Fexample.com%2Fa.jpg"_s, false},
        {"a relative file URL", u"file%3ADownloads%2Fa.jpg"_s, false},
        {"an empty value", QString(), false},
        {"not a URL", u"%3A%3A%3A%20%5B"_s, false},
    };
    for (const Case& c : cases) {
        const auto parsed = parse(u"file="_s + c.value);
        // A refused value doesn't spoil the link: parsing still succeeds and the value adds one to
        // the count. Each value goes in a link of its own, so the counts can only be 0 or 1.
        ASSERT_TRUE(parsed) << c.what;
        EXPECT_EQ(parsed->files.size(), c.taken ? 1 : 0) << c.what;
        EXPECT_EQ(parsed->refused, c.taken ? 0 : 1) << c.what;
    }
}

TEST_F(ConvertLinkTest, DecodingHappensOnceAndTheCheckedPathIsTheOneHandedOver) {
    // Double encoding names a file whose name holds "%20", decoded once by the query and once
    // by the file URL: a file named "a b.jpg".
    const QString spaced = home.file(u"Downloads/a b.jpg"_s);
    const QString hEnc = QString::fromUtf8(QUrl::toPercentEncoding(h, "/"));
    // Traced through: %2520 becomes %20 when the query is decoded, then a space when the file URL
    // is read.
    auto parsed = parse(u"file=file%3A%2F%2F"_s + hEnc + u"%2FDownloads%2Fa%2520b.jpg"_s);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->files, QList<QUrl>{QUrl::fromLocalFile(spaced)});

    // A file URL whose space was encoded only once, as many link makers do.
    parsed = parse(u"file=file%3A%2F%2F"_s + hEnc + u"%2FDownloads%2Fa%20b.jpg"_s);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->files, QList<QUrl>{QUrl::fromLocalFile(spaced)});

    // "localhost" is this machine; "." and ".." that stay inside are cleaned away.
    parsed = parse(u"file=file%3A%2F%2Flocalhost"_s + hEnc +
                   u"%2FDownloads%2F.%2Fx%2F..%2Fa%2520b.jpg"_s);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->files, QList<QUrl>{QUrl::fromLocalFile(spaced)});
}

TEST_F(ConvertLinkTest, FileItemsWithoutValueAreNotCountedAndPresetIsTheFirst) {
    const QString a = home.file(u"Downloads/a.jpg"_s);
    // The bare "file" has no equals sign and is ignored, unlike "file=", which counts as refused.
    // Of the two presets the first is kept, web-webp.
    auto parsed = parse(u"file&preset=web-webp&file="_s + fileValue(a) + u"&preset=autre"_s);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->files.size(), 1);
    EXPECT_EQ(parsed->refused, 0);
    EXPECT_EQ(parsed->preset, u"web-webp"_s);

    // An empty first preset also decides: the third query gives no preset rather than moving on to
    // web-webp.
    for (const QString& query : {u"preset="_s, u"preset"_s, u"preset=&preset=web-webp"_s}) {
        parsed = parse(query);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->preset, std::nullopt) << query.toStdString();
    }
    // An encoded plus sign, %2B, must come out as a plus and not as a space.
    parsed = parse(u"preset=Photo%20%2B%20l%C3%A9g%C3%A8re"_s);
    EXPECT_EQ(parsed->preset, u"Photo + légère"_s);
}

TEST_F(ConvertLinkTest, HandOverFoldersAreTheXdgOnesThenTheEnglishOnesThatExist) {
    // Musique is configured and exists, yet is not a hand-over folder. Documents is both an XDG
    // and an English name but appears once. Downloads comes last, from the English names; others
    // such as Pictures are left out because this home has no such folder.
    EXPECT_EQ(ConvertLink::handOverFolders(h),
              (QStringList{h + u"/Téléchargements"_s, h + u"/Documents"_s, h + u"/Bureau"_s,
                           h + u"/Images"_s, h + u"/Vidéos"_s, h + u"/Downloads"_s}));
}

TEST(ConvertLinkFolders, ADisabledXdgFolderDoesNotOpenTheWholeHome) {
    // xdg-user-dirs points a folder the user removed at $HOME itself.
    TempHome home("XDG_DOWNLOAD_DIR=\"$HOME/\"\nXDG_DESKTOP_DIR=\"$HOME\"\n");
    const QString secret = home.file(u".ssh/id_ed25519"_s);
    // The settings here don't mention Documents, so it is allowed through its English name alone.
    const QString documents = home.file(u"Documents/a.jpg"_s);
    EXPECT_FALSE(ConvertLink::isAllowed(QUrl::fromLocalFile(secret), home.path()));
    EXPECT_TRUE(ConvertLink::isAllowed(QUrl::fromLocalFile(documents), home.path()));
    // The home must be dropped from the list, with or without the trailing slash used in the
    // settings: as an entry it would allow everything beneath it, .ssh included.
    EXPECT_FALSE(ConvertLink::handOverFolders(home.path()).contains(home.path()));
}

TEST(ConvertLinkRealPath, ResolvesLinksAndKeepsMissingTails) {
    TempHome home;
    const QString h = home.path();
    home.folder(u"reel/sous"_s);
    QFile::link(h + u"/reel"_s, h + u"/lien"_s);
    EXPECT_EQ(ConvertLink::realPath(u"/"_s), u"/"_s);
    EXPECT_EQ(ConvertLink::realPath(h + u"/lien/sous"_s), h + u"/reel/sous"_s);
    // The part that exists is resolved, lien to reel, and the missing rest, manque/encore.jpg, is
    // added back unchanged. Without this a file not yet written behind a link would be judged by
    // the wrong folder.
    EXPECT_EQ(ConvertLink::realPath(h + u"/lien/manque/encore.jpg"_s),
              h + u"/reel/manque/encore.jpg"_s);
    // The URL form cleans the path as well: x doesn't exist, but x/.. cancels out before links are
    // resolved.
    EXPECT_EQ(ConvertLink::realPath(QUrl::fromLocalFile(h + u"/lien/./x/../sous"_s)),
              h + u"/reel/sous"_s);
    // When nothing below the root exists, the path comes back as it was rather than empty.
    EXPECT_EQ(ConvertLink::realPath(u"/nulle-part/a/b"_s), u"/nulle-part/a/b"_s);
}
