/*
 * Hands JSON texts to vey::UpdateFeed::parse and checks which alternative of the returned variant
 * comes back: the feed with its decoded fields, or an error with the exact message. The helper
 * builds a complete feed object whose hash and signature are well formed by default, so a case can
 * spoil one field while the others stay valid.
 */
#include "update/UpdateFeed.h"

#include <gtest/gtest.h>

namespace {

// 64 hex digits, which decode to 32 bytes of 0xaa.
const QByteArray hash = QByteArray(64, 'a');
const QByteArray signature = QByteArray(64, 's').toBase64();

// Nothing is escaped, and size goes in without quotes: "1234" becomes a JSON number, while
// "\"12\"" becomes a JSON string.
QByteArray feed(const QByteArray& version, const QByteArray& url, const QByteArray& size,
                const QByteArray& sha = hash, const QByteArray& sig = signature) {
    return "{\"version\":\"" + version + "\",\"url\":\"" + url + "\",\"size\":" + size +
           ",\"sha256\":\"" + sha + "\",\"signature\":\"" + sig + "\"}";
}

TEST(UpdateFeedParse, ReadsAGoodFeed) {
    const auto parsed = vey::UpdateFeed::parse(
        feed("2.4.1", "https://plumo.example/Plumo-2.4.1-x86_64.AppImage", "1234"));
    ASSERT_TRUE(std::holds_alternative<vey::UpdateFeed>(parsed));
    const auto& update = std::get<vey::UpdateFeed>(parsed);
    EXPECT_EQ(update.version, QStringLiteral("2.4.1"));
    EXPECT_EQ(update.url.host(), QStringLiteral("plumo.example"));
    EXPECT_EQ(update.size, 1234);
    EXPECT_EQ(update.sha256, QByteArray(32, char(0xaa)));
    EXPECT_EQ(update.signature, QByteArray(64, 's'));
}

TEST(UpdateFeedParse, RefusesWhatIsMalformedOrNotHttps) {
    const QString unreadable = QStringLiteral("La liste des mises à jour est illisible.");
    const QString insecure = QStringLiteral(
        "La mise à jour n’est pas proposée par une adresse https : elle a été refusée.");
    const QByteArray https = "https://h.example/a.AppImage";
    struct Case {
        const char* name;
        QByteArray json;
        QString message;
    };
    // Where a length is tested the characters are valid, and the other way round: 63 'a' are hex
    // digits but too few, 64 'g' are enough but not hex.
    const Case cases[] = {
        {"not json", "<html>", unreadable},
        {"array", "[]", unreadable},
        {"bad version", feed("2.4-beta; rm", https, "1"), unreadable},
        {"empty version", feed("", https, "1"), unreadable},
        {"http", feed("2.4", "http://h.example/a.AppImage", "1"), insecure},
        {"file", feed("2.4", "file:///tmp/a.AppImage", "1"), insecure},
        {"no size", feed("2.4", https, "\"12\""), unreadable},
        {"zero size", feed("2.4", https, "0"), unreadable},
        {"short hash", feed("2.4", https, "1", QByteArray(63, 'a')), unreadable},
        {"hash not hex", feed("2.4", https, "1", QByteArray(64, 'g')), unreadable},
        {"short signature", feed("2.4", https, "1", hash, QByteArray(63, 's').toBase64()),
         unreadable},
        {"signature not base64", feed("2.4", https, "1", hash, "***"), unreadable},
    };
    for (const Case& c : cases) {
        const auto parsed = vey::UpdateFeed::parse(c.json);
        // Stops at the first case that parses, because std::get would throw on the wrong
        // alternative.
        ASSERT_TRUE(std::holds_alternative<vey::UpdateError>(parsed)) << c.name;
        EXPECT_EQ(std::get<vey::UpdateError>(parsed).message.toStdString(), c.message.toStdString())
            << c.name;
    }
}

}  // namespace
