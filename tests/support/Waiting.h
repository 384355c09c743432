#pragma once

#include <chrono>
#include <functional>

namespace plumo::test {

// Runs the event loop until `done` says yes; false when `limit` passed first. The limit only
// stops a broken test: nothing asserts on how long it took.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(60));

// Runs the event loop for a while, for tests that check that nothing happens.
void spin(std::chrono::milliseconds duration);

}  // namespace plumo::test
