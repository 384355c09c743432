/*
 * Checks the sentence that tells users where their copy of the program came from, and so where
 * newer versions come from. A fake dpkg folder lists the files of a package;
 * vey::installOriginText looks the program's path up there and names either the package or the
 * folder it was built in.
 */
#include "update/InstallOrigin.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// dpkg's database as a folder of the test: `plumo.list` lists the package's files.
struct DpkgInfo {
    // Declared before folder, whose initial value is computed from it.
    plumo::test::Sandbox box;
    QString folder = box.path(u"dpkg-info"_s);
    DpkgInfo() {
        // The sentences checked are the French ones.
        qputenv("LANGUAGE", "fr");
        qputenv("LC_ALL", "fr_FR.UTF-8");
        qputenv("LANG", "fr_FR.UTF-8");
        QDir().mkpath(folder);
    }
    // Writes one path per line, replacing any earlier list.
    void list(const QStringList& files) const {
        box.write(u"dpkg-info/plumo.list"_s, files.join(u'\n').toUtf8() + "\n");
    }
};

const QString packaged =
    u"Plumo a été installé par le paquet « plumo » : ses mises à jour viennent de là où tu as "
    u"pris ce paquet."_s;

// The folder is the one that holds the program, without the program's own name.
QString built(const QString& folder) {
    return u"Plumo a été construit depuis ses sources et tourne depuis « "_s + folder +
           u" » : pour une version plus récente, reconstruis-le depuis des sources plus "
           u"récentes."_s;
}

TEST(InstallOrigin, APackagedProgramSaysItsPackageAndASourceBuildItsFolder) {
    DpkgInfo dpkg;
    const QString program = dpkg.box.write(u"usr/bin/plumo"_s, "#!/bin/sh\n");
    const QString other = dpkg.box.write(u"build/Plumo/app/plumo"_s, "#!/bin/sh\n");
    struct Case {
        const char* name;
        QStringList listed;  // empty: no plumo.list at all
        QString program;
        QString text;
    };
    // The second case needs paths compared after clean-up: "usr/bin/../bin/plumo" is the listed
    // "usr/bin/plumo". In the third a package is installed but does not list this program, so the
    // list's mere presence must not decide.
    const Case cases[] = {
        {"installed by the .deb",
         {u"/."_s, dpkg.box.path(u"usr/bin"_s), program},
         program,
         packaged},
        {"the same path spelled otherwise",
         {program},
         dpkg.box.path(u"usr/bin/../bin/plumo"_s),
         packaged},
        {"built beside an installed package",
         {program},
         other,
         built(dpkg.box.path(u"build/Plumo/app"_s))},
        {"no package installed", {}, other, built(dpkg.box.path(u"build/Plumo/app"_s))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the previous list has to go, or the last case would still
        // find a package.
        QFile::remove(dpkg.folder + u"/plumo.list"_s);
        if (!c.listed.isEmpty()) dpkg.list(c.listed);
        EXPECT_EQ(vey::installOriginText(u"Plumo"_s, c.program, u"plumo"_s, dpkg.folder), c.text);
    }
}

}  // namespace
