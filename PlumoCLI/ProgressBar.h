#pragma once

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include <QtGlobal>

namespace plumo::cli {

// What the bar shows at one moment.
struct ProgressState {
    qsizetype done = 0;
    qsizetype total = 0;
    // The file under way that the bar names, and how far into it the encoder is (0 to 1).
    QString current;
    std::optional<double> fraction;
    // Seconds left for the batch, when they can be told.
    std::optional<qint64> secondsLeft;
    // Fractions of every file under way, counted into the bar.
    double underWay = 0;
};

// "[#####.....] 3/20  clip.mov  42 %  reste 0:12", never wider than `columns` (the name is
// shortened first, then the bar, then the details); empty when nothing fits.
QString progressLine(const ProgressState& state, int columns);

// "0:12", "1:05", "1:02:03".
QString duration(qint64 seconds);

// The time a batch has left, from its throughput (files done per second, a file under way
// counting for its fraction) smoothed over the last seconds, so that neither a quick photo nor a
// long video makes the figure jump.
class TimeLeft {
public:
    // Where the batch stands (files done, fractions included) at a moment of a monotonic clock.
    void sample(qint64 msecs, double progress);
    // Seconds until `remaining` more files are done; none until the throughput is known.
    std::optional<qint64> seconds(double remaining) const;

private:
    std::optional<qint64> lastAt_;
    double lastProgress_ = 0;
    qint64 watched_ = 0;
    std::optional<double> rate_;  // files per second
};

// The bar on standard error, redrawn in place; only on a terminal. Safe to call from several
// threads (the signal watcher redraws it on a resize).
class ProgressBar {
public:
    struct Clock {
        std::function<qint64()> msecs;  // a monotonic clock
    };

    ProgressBar(qsizetype total, Clock clock);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void started(qsizetype index, const QString& name);
    void progressed(qsizetype index, double fraction);
    void finished(qsizetype index);
    // Counts a file that never ran (refused before the batch, or stopped).
    void countDone();
    // Prints a line where the bar was; the bar comes back below it.
    void print(const QString& line, bool toError);
    // The terminal changed size.
    void resized();
    // Takes the bar away for good: what is printed next (the summary) is the last thing shown.
    void end();

private:
    struct Running {
        QString name;
        double fraction = 0;
    };
    void drawLocked();
    void clearLocked();

    std::mutex mutex_;
    Clock clock_;
    qsizetype total_;
    qsizetype done_ = 0;
    std::map<qsizetype, Running> running_;
    TimeLeft timeLeft_;
    bool started_ = false;
    bool shown_;
    bool drawn_ = false;
    qsizetype drawnLength_ = 0;
    int columns_ = 80;
};

// The width of the terminal on standard error; 80 when it cannot be told.
int terminalColumns();

}  // namespace plumo::cli
