#pragma once

#include <condition_variable>
#include <mutex>

namespace plumo {

// A counting semaphore that caps how many conversions run at once in the whole process, whoever
// starts them: interactive batches and watched folders alike. A batch's own width still applies
// inside it; this keeps many batches together from starting more conversions than the machine
// can take.
class ConversionLimit {
public:
    explicit ConversionLimit(int size);
    ConversionLimit(const ConversionLimit&) = delete;
    ConversionLimit& operator=(const ConversionLimit&) = delete;

    // The process-wide limit, sized once from the active processors (see `sizeFor`).
    static ConversionLimit& shared();

    // As many conversions as one image batch may run: four, never more than the processors, at
    // least one. Each conversion already spreads over several cores (libvips, x264), so going
    // wider than a batch does would only add memory, not speed.
    static int sizeFor(int processors);

    int size() const { return size_; }

    void acquire();
    // Takes a place only if one is free now.
    bool tryAcquire();
    void release();
    int available();

    // Holds one place for as long as it lives.
    class Permit {
    public:
        explicit Permit(ConversionLimit& limit) : limit_(limit) { limit_.acquire(); }
        ~Permit() { limit_.release(); }
        Permit(const Permit&) = delete;
        Permit& operator=(const Permit&) = delete;

    private:
        ConversionLimit& limit_;
    };

private:
    const int size_;
    int free_;
    std::mutex mutex_;
    std::condition_variable changed_;
};

// The count of processors this process may run on (its affinity mask), at least 1 when known.
int activeProcessorCount();

}  // namespace plumo
