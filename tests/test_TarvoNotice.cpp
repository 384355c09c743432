/*
 * Pins down what a conversion notice says, when it may be sent and what reaches the server. The
 * tests go from the parts to the whole: message text, JSON body, token, server address, request,
 * then real sends to a capture server on this machine. The request and send tests compare against
 * TarvoNotice::body, whose fields have tests of their own. Sending is asynchronous, so the helper
 * for it runs until the completion callback has fired or the wait gives up.
 */
#include "watch/TarvoNotice.h"

#include "batch/HistoryStore.h"

#include "support/CaptureServer.h"
#include "support/TestSupport.h"
#include "support/Waiting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace plumo;

namespace {

// A successful entry: it has an output and no error. The sizes feed the saving shown in the
// message, so 1000 in and 250 out give −75 %.
HistoryEntry converted(const QString& source, const QString& output, qint64 in, qint64 out) {
    HistoryEntry entry(source, output, u"WebP"_s, in);
    entry.bytesOut = out;
    return entry;
}

// A failed entry has no output, which is why its message names only the source folder. The error
// may be absent too, and the message then needs a text of its own.
HistoryEntry failedWith(const QString& source, std::optional<QString> error) {
    HistoryEntry entry(source, std::nullopt, u"WebP"_s, 100);
    entry.error = std::move(error);
    return entry;
}

// Sends the notice of `entry` to `server` with the token "tk_abc"; whether it was over within
// the wait.
bool sent(const HistoryEntry& entry, const QUrl& server) {
    // The manager has to live until the request is over, so it stays in this frame while the wait
    // runs.
    QNetworkAccessManager network;
    bool done = false;
    TarvoNotice::send(entry, u"In"_s, u"tk_abc"_s, server, network, [&] { done = true; });
    return test::waitUntil([&] { return done; });
}

}  // namespace

TEST(TarvoNoticeMessage, SaysWhatWasConvertedWhere) {
    const QString folder = u"Téléchargements"_s;
    struct Case {
        HistoryEntry entry;
        QString message;
    };
    // The folder label stands for the watched folder, and the output's subfolder is added after
    // it: /in/Convertis becomes « Téléchargements › Convertis ». With a source of 0 bytes a
    // percentage has nothing to be measured against, so that part is left out.
    const std::vector<Case> cases = {
        {converted(u"/in/photo.heic"_s, u"/in/Convertis/photo.webp"_s, 1000, 250),
         u"photo.heic → photo.webp, dans « Téléchargements › Convertis » (−75 %)."_s},
        // No source size: no saving text, and no parentheses.
        {converted(u"/in/photo.heic"_s, u"/in/Convertis/photo.webp"_s, 0, 250),
         u"photo.heic → photo.webp, dans « Téléchargements › Convertis »."_s},
        {failedWith(u"/in/film.mov"_s, u"Le fichier est illisible."_s),
         u"film.mov, dans « Téléchargements » : Le fichier est illisible."_s},
        {failedWith(u"/in/film.mov"_s, std::nullopt),
         u"film.mov, dans « Téléchargements » : erreur inconnue"_s},
    };
    for (const Case& c : cases) EXPECT_EQ(TarvoNotice::message(c.entry, folder), c.message);
}

TEST(TarvoNoticeBody, HasTheNtfyFieldsForEachOutcome) {
    const HistoryEntry done = converted(u"/in/a.jpg"_s, u"/in/Convertis/a.webp"_s, 10, 5);
    const QJsonObject ok = TarvoNotice::body(done, u"In"_s);
    EXPECT_EQ(ok.value(u"topic"_s).toString(), u"plumo"_s);
    EXPECT_EQ(ok.value(u"title"_s).toString(), u"Conversion terminée"_s);
    // A success has priority 2 and a failure 4, so the two outcomes can be told apart by more than
    // their title.
    EXPECT_EQ(ok.value(u"priority"_s), QJsonValue(2));
    EXPECT_EQ(ok.value(u"tags"_s).toArray(),
              (QJsonArray{u"kind:conversion"_s, u"ev:conversion.done"_s}));
    EXPECT_EQ(ok.value(u"message"_s).toString(), TarvoNotice::message(done, u"In"_s));
    // The six are the five fields read above plus sequence_id, which has its own test. A field
    // added to the body fails here until the count is changed.
    EXPECT_EQ(ok.size(), 6);

    const QJsonObject bad = TarvoNotice::body(failedWith(u"/in/a.jpg"_s, u"x"_s), u"In"_s);
    EXPECT_EQ(bad.value(u"title"_s).toString(), u"Conversion impossible"_s);
    EXPECT_EQ(bad.value(u"priority"_s), QJsonValue(4));
    EXPECT_EQ(bad.value(u"tags"_s).toArray(),
              (QJsonArray{u"kind:conversion"_s, u"ev:conversion.failed"_s}));
}

TEST(TarvoNoticeBody, TheSequenceIdUsesTheLowerCaseUuid) {
    // The history file may store the id in upper case.
    const HistoryEntry entry = HistoryStore::fromJson(
        QJsonDocument::fromJson(R"({"id":"6F1C2A4E-0B7D-4C39-9A51-2F7E8D3C1B00","date":0,
            "source":"file:///in/a.jpg","output":"file:///in/Convertis/a.webp","format":"WebP",
            "bytesIn":10,"bytesOut":5})")
            .object());
    // The id is read back from upper-case JSON, so this fails if the stored spelling is carried
    // over unchanged.
    EXPECT_EQ(TarvoNotice::body(entry, u"In"_s).value(u"sequence_id"_s).toString(),
              u"plumo-conversion-6f1c2a4e-0b7d-4c39-9a51-2f7e8d3c1b00"_s);
}

TEST(TarvoNoticeToken, IsTrimmedOfSpacesTabsAndLineBreaks) {
    EXPECT_EQ(TarvoNotice::tokenFrom("tk_abc\n"), u"tk_abc"_s);
    // Only the ends are trimmed: the space inside stays.
    EXPECT_EQ(TarvoNotice::tokenFrom(" \t tk abc \r\n"), u"tk abc"_s);
    // A file with nothing but a line break gives an empty token, which is still a value. Bytes
    // that are not UTF-8 give no value at all. request() has to turn down both.
    EXPECT_EQ(TarvoNotice::tokenFrom("\n"), u""_s);
    EXPECT_EQ(TarvoNotice::tokenFrom("\xff\xfe"), std::nullopt);
}

TEST(TarvoNoticeServer, OnlyAddressesThatKeepTheTokenPrivate) {
    struct Case {
        const char* address;
        bool safe;
    };
    // Plain http passes only for this machine itself: the two loopback addresses and localhost. A
    // host that merely begins with the loopback digits is an outside name, so comparing prefixes
    // would be wrong. An https address without a host and a bare name without a scheme fail too.
    const std::vector<Case> cases = {
        {"https://relay.example/", true}, {"HTTPS://relay.example:8443/", true},
        {"http://127.0.0.1:8080/", true}, {"http://localhost/", true},
        {"http://[::1]:9000/", true},     {"http://relay.example/", false},
        {"http://192.168.1.20/", false},  {"http://127.0.0.1.relay.example/", false},
        {"ftp://relay.example/", false},  {"https:///", false},
        {"relay.example", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TarvoNotice::isSafeServer(QUrl(QString::fromLatin1(c.address))), c.safe)
            << c.address;
    }
}

TEST(TarvoNoticeServer, ComesFromTheSettingAndIsAbsentByDefault) {
    test::Sandbox box;
    QSettings settings(box.path(u"plumo.ini"_s), QSettings::IniFormat);
    EXPECT_EQ(TarvoNotice::server(settings), std::nullopt);
    // A plain-http outside address in the setting gives the same result as no setting, so callers
    // have one case to handle.
    settings.setValue(u"noticeServer"_s, u"http://relay.example/"_s);
    EXPECT_EQ(TarvoNotice::server(settings), std::nullopt);
    // Spaces around the stored address are dropped before it is parsed.
    settings.setValue(u"noticeServer"_s, u" https://relay.example/ "_s);
    EXPECT_EQ(TarvoNotice::server(settings), QUrl(u"https://relay.example/"_s));
}

TEST(TarvoNoticeRequest, IsAPostWithTheTwoHeaders) {
    const HistoryEntry entry = converted(u"/in/a.jpg"_s, u"/in/Convertis/a.webp"_s, 10, 5);
    const QUrl server(u"https://relay.example/"_s);
    // A missing token and an empty one both give no request, so a bare "Bearer " header is never
    // built.
    EXPECT_FALSE(TarvoNotice::request(entry, u"In"_s, std::nullopt, server));
    EXPECT_FALSE(TarvoNotice::request(entry, u"In"_s, u""_s, server));
    const auto r = TarvoNotice::request(entry, u"In"_s, u"tk_abc"_s, server);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->request.url(), server);
    // In milliseconds: a transfer that stalls for 15 seconds is aborted.
    EXPECT_EQ(r->request.transferTimeout(), 15000);
    EXPECT_EQ(r->request.header(QNetworkRequest::ContentTypeHeader).toString(),
              u"application/json"_s);
    EXPECT_EQ(r->request.rawHeader("Authorization"), QByteArray("Bearer tk_abc"));
    // Compared as parsed objects, so the order of the keys doesn't matter.
    EXPECT_EQ(QJsonDocument::fromJson(r->body).object(), TarvoNotice::body(entry, u"In"_s));
    // Compact, as the serializer writes it without options.
    EXPECT_FALSE(r->body.contains('\n'));
}

TEST(TarvoNoticeSend, PostsToTheServerItself) {
    test::CaptureServer server;
    const HistoryEntry entry = converted(u"/in/a.jpg"_s, u"/in/Convertis/a.webp"_s, 10, 5);
    ASSERT_TRUE(sent(entry, server.url()));
    // Exactly one request: a retry or a second post would show here.
    ASSERT_EQ(server.requests().size(), 1u);
    const test::CapturedRequest& got = server.requests().front();
    EXPECT_EQ(got.method, QByteArray("POST"));
    EXPECT_EQ(got.target, QByteArray("/"));
    EXPECT_EQ(got.headers.value("content-type"), QByteArray("application/json"));
    EXPECT_EQ(got.headers.value("authorization"), QByteArray("Bearer tk_abc"));
    EXPECT_EQ(QJsonDocument::fromJson(got.body).object(), TarvoNotice::body(entry, u"In"_s));
}

TEST(TarvoNoticeSend, ARedirectIsNotFollowedWithTheToken) {
    // Another address of this same machine, which the redirect would reach at once.
    test::CaptureServer elsewhere;
    // The second server must exist first, because its address goes into this Location header.
    test::CaptureServer server("HTTP/1.1 302 Found\r\nLocation: " + elsewhere.url().toEncoded() +
                               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // A followed redirect would end only after the second server answered.
    ASSERT_TRUE(sent(converted(u"/in/a.jpg"_s, u"/in/Convertis/a.webp"_s, 10, 5), server.url()));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().headers.value("authorization"),
              QByteArray("Bearer tk_abc"));
    // Connections are counted apart from requests, so even a connection opened without sending
    // anything would be noticed.
    EXPECT_EQ(elsewhere.connections(), 0);
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(TarvoNoticeSend, NothingLeavesWithoutATokenOrToAPlainOutsideAddress) {
    test::CaptureServer server;
    QNetworkAccessManager network;
    const HistoryEntry entry = converted(u"/in/a.jpg"_s, u"/in/Convertis/a.webp"_s, 10, 5);
    int done = 0;
    TarvoNotice::send(entry, u"In"_s, std::nullopt, server.url(), network, [&] { ++done; });
    // Trimming a single space gives an empty token, the second way of having none.
    TarvoNotice::send(entry, u"In"_s, u" "_s.trimmed(), server.url(), network, [&] { ++done; });
    TarvoNotice::send(entry, u"In"_s, u"tk_abc"_s, QUrl(u"http://192.0.2.1/"_s), network,
                      [&] { ++done; });
    // Each is over at once: no request was even started.
    EXPECT_EQ(done, 3);
    // The event loop runs for a while so that a request started by mistake would have time to
    // reach the server. The third call aims at another address, so it is covered by the count of
    // finished calls above.
    test::spin(200ms);
    EXPECT_EQ(server.connections(), 0);
}

// The callback must run on a refused connection as well; otherwise the caller would wait for an
// end that never comes.
TEST(TarvoNoticeSend, AnUnreachableServerIsIgnored) {
    // Nothing listens on port 9 of this machine.
    EXPECT_TRUE(sent(failedWith(u"/in/a.jpg"_s, u"x"_s), QUrl(u"http://127.0.0.1:9/"_s)));
}
