#include <QApplication>

#include <gtest/gtest.h>
#include <vips/vips8>

// The main of the widget tests: a QApplication (offscreen in CTest) in place of the core one.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (VIPS_INIT(argv[0]) != 0) return 2;
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    vips_shutdown();
    return rc;
}
