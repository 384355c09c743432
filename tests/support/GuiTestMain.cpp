// The test main of the tests that draw widgets: a QApplication (offscreen in ctest).
#include "base/Language.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    plumo::Language::install(plumo::Language::fromEnvironment(), true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
