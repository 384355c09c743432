/*
 * Checks, in a sandbox's own config and data folders, that a URL scheme's handler is found from
 * any one of three sources: the mimeapps list, the MIME cache or a desktop entry.
 */
#include "SchemeHandler.h"

#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

TEST(SchemeHandler, FoundInMimeappsInTheCacheOrInAnEntry) {
    test::Sandbox box;
    const QString config = box.path(u"config"_s);
    const QString data = box.path(u"data"_s);
    QDir().mkpath(data + u"/applications"_s);
    EXPECT_FALSE(SchemeHandler::exists(u"morrin"_s, {config}, {data}));

    // "morrinx" starts with "morrin", so a search by prefix would wrongly succeed here.
    box.write(u"config/mimeapps.list"_s,
              "[Default Applications]\nx-scheme-handler/morrinx=a.desktop\n");
    EXPECT_FALSE(SchemeHandler::exists(u"morrin"_s, {config}, {data}));
    box.write(u"config/mimeapps.list"_s,
              "[Default Applications]\nx-scheme-handler/morrin=morrin.desktop\n");
    EXPECT_TRUE(SchemeHandler::exists(u"morrin"_s, {config}, {data}));

    // Each source is emptied before the next is written, so that a hit can only come from the new
    // one.
    box.write(u"config/mimeapps.list"_s, "");
    box.write(u"data/applications/mimeinfo.cache"_s,
              "[MIME Cache]\nx-scheme-handler/morrin=morrin.desktop;\n");
    EXPECT_TRUE(SchemeHandler::exists(u"morrin"_s, {config}, {data}));

    box.write(u"data/applications/mimeinfo.cache"_s, "");
    box.write(u"data/applications/morrin.desktop"_s,
              "[Desktop Entry]\nType=Application\nMimeType=text/plain;x-scheme-handler/morrin;\n");
    EXPECT_TRUE(SchemeHandler::exists(u"morrin"_s, {config}, {data}));
    // The entry still declares morrin, so finding some handler isn't enough: the scheme must
    // match.
    EXPECT_FALSE(SchemeHandler::exists(u"plumo"_s, {config}, {data}));
}
