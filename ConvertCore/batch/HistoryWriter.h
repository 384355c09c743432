#pragma once

#include "batch/HistoryEntry.h"
#include "batch/HistoryStore.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace plumo {

// Writes the history store on a thread of its own, so that the main thread never waits for the
// disk (an fsync can take tens of milliseconds). Each save is the whole list: when several are
// waiting, only the newest is written. The destructor writes what is still waiting.
class HistoryWriter {
public:
    // Writes through this store (a copy: from now on only the writer's thread touches it).
    explicit HistoryWriter(HistoryStore store);
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // Takes the entries the file keeps (the newest `HistoryStore::limit`).
    void save(const std::vector<HistoryEntry>& entries);
    // Returns once every save asked so far is on disk (or failed).
    void flush();

private:
    void serve();

    HistoryStore store_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::vector<HistoryEntry>> pending_;
    bool writing_ = false;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace plumo
