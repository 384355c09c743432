#pragma once

// A test main with a QApplication, for the tests that open real widgets (offscreen); the shared
// main only makes a QCoreApplication. A test file defining this main replaces the shared one.
#include <QApplication>

#include <gtest/gtest.h>

#define PLUMO_WIDGET_TEST_MAIN()                \
    int main(int argc, char** argv) {           \
        QApplication app(argc, argv);           \
        ::testing::InitGoogleTest(&argc, argv); \
        return RUN_ALL_TESTS();                 \
    }
