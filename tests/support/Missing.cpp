/*
 * Turns a missing tool into either a skip or a fatal failure, depending on two environment
 * variables.
 */
#include "support/Missing.h"

#include <QByteArray>
#include <QtGlobal>

namespace plumo::test {

bool missingMustFail() {
    // The values must match exactly: CI=1 does not count.
    return qgetenv("CI") == "true" || qgetenv("PLUMO_TESTS_REQUIRE_ALL") == "1";
}

void reportMissing(const char* file, int line, const std::string& what) {
    if (missingMustFail()) {
        // Using the helper directly lets the record carry the caller's file and line, which
        // GTEST_SKIP or FAIL would replace with their own.
        const std::string message = "missing on this machine: " + what +
                                    " (a skip is not allowed under CI=true or scripts/dev.sh "
                                    "test: run scripts/install-deps)";
        ::testing::internal::AssertHelper(::testing::TestPartResult::kFatalFailure, file, line,
                                          message.c_str()) = ::testing::Message();
    } else {
        ::testing::internal::AssertHelper(::testing::TestPartResult::kSkip, file, line,
                                          what.c_str()) = ::testing::Message();
    }
}

}  // namespace plumo::test
