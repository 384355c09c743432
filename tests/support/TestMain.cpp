#include "base/Language.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <vips/vips8>

#include <vips/vector.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The language of the environment, as the programs choose it (French in the suite).
    plumo::Language::install(plumo::Language::fromEnvironment(), true);
    if (VIPS_INIT(argv[0]) != 0) return 2;
    vips_vector_set_enabled(FALSE);  // as every program that runs libvips
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    vips_shutdown();
    return rc;
}
