/*
 * Passes history lists from callers to one writing thread through a single slot, pending_, which
 * mutex_ guards together with writing_ and ending_. The same condition variable serves both
 * directions: it wakes the thread when there is work and flush when the work is done.
 */
#include "batch/HistoryWriter.h"

#include <algorithm>

namespace plumo {

// The thread is the last member declared, so everything serve uses is built before it starts.
HistoryWriter::HistoryWriter(HistoryStore store)
    : store_(std::move(store)), thread_([this] { serve(); }) {}

HistoryWriter::~HistoryWriter() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void HistoryWriter::save(const std::vector<HistoryEntry>& entries) {
    const size_t kept = std::min(entries.size(), size_t(HistoryStore::limit));
    std::vector<HistoryEntry> copy(entries.begin(), entries.begin() + qsizetype(kept));
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(copy);
    }
    changed_.notify_all();
}

void HistoryWriter::flush() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_ && !writing_; });
}

void HistoryWriter::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || ending_; });
        if (!pending_) return;  // ending, nothing left to write
        std::vector<HistoryEntry> entries = std::move(*pending_);
        pending_.reset();
        writing_ = true;
        // Released during the write so that save can fill the slot meanwhile; writing_ keeps flush
        // waiting.
        lock.unlock();
        // A failure is not reported: the entries stay in memory and the next save writes them.
        store_.save(entries);
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

}  // namespace plumo
