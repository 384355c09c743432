// The main of the window's tests: a QApplication (offscreen), in the language of the environment
// as the window chooses it (French in the suite).
#include "AppIdentity.h"
#include "base/Language.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <vips/vips8>

int main(int argc, char** argv) {
    // The queue's pictures go to a cache of the run's own, never the user's.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QApplication app(argc, argv);
    plumo::Language::install(plumo::Language::fromEnvironment(), true);
    if (VIPS_INIT(argv[0]) != 0) return 2;
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    vips_shutdown();
    return rc;
}
