// The main of the window's tests: a QApplication (offscreen), French as the users' locale.
#include "AppIdentity.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>
#include <vips/vips8>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    if (VIPS_INIT(argv[0]) != 0) return 2;
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    vips_shutdown();
    return rc;
}
