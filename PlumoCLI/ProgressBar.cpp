/*
 * Draws a one-line progress display on standard error and estimates the time left. The public
 * methods take the mutex, update the counts or the running files, then redraw through drawLocked,
 * which gathers a state, feeds the estimator and has progressLine fit the text to the terminal.
 * Methods ending in Locked expect the mutex to be held already. Other output must go through print
 * while the bar is shown, or it would land on the bar's row.
 */
#include "ProgressBar.h"

#include "CliText.h"

#include "Commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <sys/ioctl.h>
#include <unistd.h>

namespace plumo::cli {

namespace {

void writeRaw(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// Throughput is measured over steps of at least this, averaged with a memory of a few seconds,
// and told only once the batch has run this long.
constexpr qint64 kLeastStepMsecs = 250;
// The time constant of the average: a 250 ms step weighs about 5 % (1 - exp(-0.05)), a 5 s step
// about 63 %.
constexpr double kMemoryMsecs = 5000;
constexpr qint64 kLeastMsecsForEstimate = 1000;

}  // namespace

QString duration(qint64 seconds) {
    seconds = std::max<qint64>(seconds, 0);
    // 3725 seconds give 1:02:05 and 65 seconds give 1:05; hours appear only when there are some.
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, sec = seconds % 60;
    const QString tail = QStringLiteral("%1").arg(sec, 2, 10, QLatin1Char('0'));
    if (h > 0) return QStringLiteral("%1:%2:").arg(h).arg(m, 2, 10, QLatin1Char('0')) + tail;
    return QStringLiteral("%1:").arg(m) + tail;
}

QString progressLine(const ProgressState& state, int columns) {
    const QString count =
        QString::number(state.done) + QLatin1Char('/') + QString::number(state.total);
    QString details;
    if (state.fraction)
        details +=
            QStringLiteral("  %1 %").arg(static_cast<int>(std::floor(*state.fraction * 100)));
    if (state.secondsLeft) details += CliText::tr("  reste ") + duration(*state.secondsLeft);

    const auto bar = [&](int cells) {
        const double total = state.total > 0 ? static_cast<double>(state.total) : 1.0;
        const double done =
            std::clamp((static_cast<double>(state.done) + state.underWay) / total, 0.0, 1.0);
        // Rounded down, so the bar is full only when all is done: 3 files done plus half of
        // another out of 10 fill floor(0.35 * 24) = 8 cells. An empty batch shows a full bar.
        const int full = state.total > 0 ? static_cast<int>(std::floor(done * cells)) : cells;
        return QStringLiteral("[") + QString(full, QLatin1Char('#')) +
               QString(cells - full, QLatin1Char('.')) + QStringLiteral("] ");
    };
    // The bar shrinks from 24 cells to 10, then the details go, then the bar, then the name.
    for (const bool withDetails : {true, false}) {
        const QString tail = withDetails ? details : QString();
        for (int cells = 24; cells >= 10; --cells) {
            const QString head = bar(cells) + count;
            // The last column stays free to avoid wrapping, as a redraw erases one row only. With
            // 80 columns, 24 cells, "3/10" and no details, the head takes 31 and the room is 48.
            const qsizetype room = columns - 1 - head.size() - tail.size();
            if (state.current.isEmpty() && room >= 0) return head + tail;
            // Two columns separate the name from the count. A name is cut only if at least 8
            // columns remain for it, the ellipsis included; a shorter name needs just its own
            // length.
            if (room >= 2 + 8 || (room >= 2 + state.current.size())) {
                QString name = state.current;
                if (name.size() > room - 2) name = name.left(room - 3) + QStringLiteral("…");
                return head + QStringLiteral("  ") + name + tail;
            }
        }
    }
    // Last resort: the count alone, or an empty line if even that does not fit.
    if (count.size() < columns) return count;
    return {};
}

void TimeLeft::sample(qint64 msecs, double progress) {
    // The first sample only sets the starting point; a rate needs two.
    if (!lastAt_) {
        lastAt_ = msecs;
        lastProgress_ = progress;
        return;
    }
    const qint64 step = msecs - *lastAt_;
    // The reference point does not move here, so the progress of short steps is not lost but
    // counted in the next long enough one.
    if (step < kLeastStepMsecs) return;
    // In files per second; progress that goes backwards counts as a rate of zero.
    const double rate = std::max(progress - lastProgress_, 0.0) * 1000.0 / double(step);
    // An exponential average over time: a longer step weighs more.
    const double weight = 1.0 - std::exp(-double(step) / kMemoryMsecs);
    rate_ = rate_ ? *rate_ + weight * (rate - *rate_) : rate;
    watched_ += step;
    lastAt_ = msecs;
    lastProgress_ = progress;
}

std::optional<qint64> TimeLeft::seconds(double remaining) const {
    // No estimate without a positive rate, which also avoids dividing by zero. Otherwise 3 files
    // remaining at 0.5 files per second give 6 seconds.
    if (!rate_ || *rate_ <= 0 || watched_ < kLeastMsecsForEstimate) return std::nullopt;
    return std::llround(std::max(remaining, 0.0) / *rate_);
}

int terminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// When standard error is not a terminal, or there is nothing to do, nothing is drawn, but the
// counts are still kept and print still works.
ProgressBar::ProgressBar(qsizetype total, Clock clock)
    : clock_(std::move(clock)), total_(total), shown_(total > 0 && ::isatty(STDERR_FILENO) == 1) {
    if (shown_) columns_ = terminalColumns();
}

ProgressBar::~ProgressBar() {
    std::lock_guard lock(mutex_);
    clearLocked();
}

void ProgressBar::started(qsizetype index, const QString& name) {
    std::lock_guard lock(mutex_);
    running_[index] = Running{name, 0};
    // Files refused or already done before the first start took no time: not throughput.
    if (!started_) timeLeft_.sample(clock_.msecs(), double(done_));
    started_ = true;
    drawLocked();
}

void ProgressBar::progressed(qsizetype index, double fraction) {
    std::lock_guard lock(mutex_);
    const auto it = running_.find(index);
    // A report for a file that is not running, such as one arriving after its end, is ignored.
    if (it == running_.end()) return;
    it->second.fraction = std::clamp(fraction, 0.0, 1.0);
    drawLocked();
}

void ProgressBar::finished(qsizetype index) {
    std::lock_guard lock(mutex_);
    // Both changes happen under one lock, so no redraw counts the file twice or not at all: its
    // fraction leaves as a whole file is added.
    running_.erase(index);
    ++done_;
    drawLocked();
}

// For a file that ends without having been started.
void ProgressBar::countDone() {
    std::lock_guard lock(mutex_);
    ++done_;
    drawLocked();
}

void ProgressBar::print(const QString& line, bool toError) {
    std::lock_guard lock(mutex_);
    // Clearing, writing and redrawing under one lock keeps lines from several threads apart and
    // the bar below them.
    clearLocked();
    toError ? err(line) : out(line);
    drawLocked();
}

void ProgressBar::resized() {
    std::lock_guard lock(mutex_);
    if (!shown_) return;
    columns_ = terminalColumns();
    if (drawn_) {
        // A narrower terminal may have wrapped the old line: go back to its first row.
        const qsizetype rows = (drawnLength_ - 1) / std::max(columns_, 1);
        writeRaw(QStringLiteral("\r") +
                 (rows > 0 ? QStringLiteral("\033[%1A").arg(rows) : QString()) +
                 QStringLiteral("\033[J"));
        drawn_ = false;
    }
    drawLocked();
}

void ProgressBar::end() {
    std::lock_guard lock(mutex_);
    clearLocked();
    // Later updates still count but draw nothing.
    shown_ = false;
}

void ProgressBar::drawLocked() {
    if (!shown_) return;
    ProgressState state;
    state.done = done_;
    state.total = total_;
    for (const auto& [index, item] : running_) state.underWay += item.fraction;
    if (!running_.empty()) {
        // The file that has run longest is the one named.
        const Running& first = running_.begin()->second;
        state.current = first.name;
        // A file at 0 or 1 shows no percentage.
        if (first.fraction > 0 && first.fraction < 1) state.fraction = first.fraction;
    }
    if (started_) {
        const double progress = double(done_) + state.underWay;
        timeLeft_.sample(clock_.msecs(), progress);
        if (done_ < total_) state.secondsLeft = timeLeft_.seconds(double(total_) - progress);
    }
    const QString line = progressLine(state, columns_);
    writeRaw(QStringLiteral("\r\033[K") + line);
    drawn_ = true;
    drawnLength_ = line.size();
}

void ProgressBar::clearLocked() {
    if (!drawn_) return;
    writeRaw(QStringLiteral("\r\033[K"));
    drawn_ = false;
}

}  // namespace plumo::cli
