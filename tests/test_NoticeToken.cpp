/*
 * Checks that a token stored with secret-tool comes back through NoticeToken::read and ends up in
 * the authorization header of a sent notice. The fixture stores a probe to find out whether a
 * keyring answers, then clears it, so a test starts with no item under the shared attributes.
 * Reading is asynchronous, so readToken waits for the callback before handing over the answer.
 */
#include "watch/NoticeToken.h"

#include "support/Missing.h"
#include "watch/TarvoNotice.h"

#include "support/CaptureServer.h"
#include "support/TestSupport.h"
#include "support/Waiting.h"

#include <QNetworkAccessManager>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

// Run by CTest inside its own D-Bus session with a fresh gnome-keyring (tests/with-keyring.sh).
namespace {

// Attribute names and values alternate, as secret-tool takes them: user=ntfy, server=plumo.
// Storing adds type=plaintext, but clear and lookup still match on these two pairs.
const QStringList attributes = {u"user"_s, u"ntfy"_s, u"server"_s, u"plumo"_s};

// Stores the secret as a user would with secret-tool; false when there is no keyring to hold it.
bool storeSecret(const QByteArray& secret) {
    QProcess tool;
    tool.start(u"secret-tool"_s, QStringList{u"store"_s, u"--label=Plumo ntfy"_s} + attributes +
                                     QStringList{u"type"_s, u"plaintext"_s});
    if (!tool.waitForStarted()) return false;
    tool.write(secret);
    // Marks the end of the secret; secret-tool reads its piped input up to there.
    tool.closeWriteChannel();
    return tool.waitForFinished() && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

// The outer optional is empty when no callback came before the wait ended; the inner one is empty
// when the callback came without a token.
std::optional<std::optional<QString>> readToken() {
    QObject context;
    std::optional<std::optional<QString>> answer;
    NoticeToken::read(&context, [&](std::optional<QString> token) { answer = token; });
    test::waitUntil([&] { return answer.has_value(); });
    return answer;
}

class SecretService : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::which(u"secret-tool"_s).isEmpty()) PLUMO_SKIP_MISSING("secret-tool is missing");
        if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") || !storeSecret("probe"))
            PLUMO_SKIP_MISSING("no Secret Service (gnome-keyring did not start)");
        test::run(u"secret-tool"_s, QStringList{u"clear"_s} + attributes);
    }
};

}  // namespace

TEST_F(SecretService, NoItemGivesNoToken) {
    const auto answer = readToken();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(SecretService, ATokenStoredWithALineBreakIsReadAndSentWithoutIt) {
    ASSERT_TRUE(storeSecret("tk_live_42\n"));
    QByteArray stored;
    test::run(u"secret-tool"_s, QStringList{u"lookup"_s} + attributes, &stored);
    // Shows that the keyring itself kept all eleven bytes, so the missing line break below is the
    // reader's doing.
    ASSERT_EQ(stored, QByteArray("tk_live_42\n"));

    const auto answer = readToken();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, u"tk_live_42"_s);

    test::CaptureServer server;
    QNetworkAccessManager network;
    HistoryEntry entry(u"/in/photo.jpg"_s, u"/in/Convertis/photo.webp"_s, u"WebP"_s, 10);
    bool done = false;
    TarvoNotice::send(entry, u"In"_s, *answer, server.url(), network, [&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().headers.value("authorization"),
              QByteArray("Bearer tk_live_42"));
}
