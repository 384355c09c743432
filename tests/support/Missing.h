#pragma once

#include <gtest/gtest.h>

#include <string>

namespace plumo::test {

// Whether a test that lacks a tool, a library or a kernel feature must fail rather than skip:
// under CI (CI=true) and in `scripts/dev.sh test` (PLUMO_TESTS_REQUIRE_ALL=1), where every tool
// is installed, so that a missing install step on a new system cannot pass as green.
bool missingMustFail();

// Records the skip, or the failure naming what is missing.
void reportMissing(const char* file, int line, const std::string& what);

}  // namespace plumo::test

// Skips the test because `what` is missing here, or fails it naming `what` where nothing may be
// missing; returns from the test either way. `what` may be a chain of streamed values:
// PLUMO_SKIP_MISSING(tool << " absent").
#define PLUMO_SKIP_MISSING(what)                            \
    return ::plumo::test::reportMissing(__FILE__, __LINE__, \
                                        (::testing::Message() << what).GetString())
