// Drives the application model headless, as the window would, and measures it:
//   plumo-model-bench batch OUT FILE...   one batch (JPEG q82, fit 1920) into OUT: total seconds
//                                         and the worst lateness of a 5 ms main-thread timer
//   plumo-model-bench idle S              the same timer on an idle main thread for S seconds
//   plumo-model-bench add N               `add` of N file paths: milliseconds and memory
//   plumo-model-bench stop S FILE...      stop() S seconds into the batch: seconds until
//                                         `running` is false
// One line of "key value" pairs on standard output; the scripts in bench/ compare them.
#include "BenchBatch.h"
#include "Model.h"
#include "StallMeter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <vips/vips8>

#include <vips/vector.h>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

using namespace plumo;

namespace {

// Resident memory in kilobytes, from /proc.
long residentKilobytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

struct Bench {
    QTemporaryDir support;
    QSettings defaults{support.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    Model model{support.filePath(QStringLiteral("support")), &defaults};
};

int batch(const QString& out, const QStringList& files) {
    Bench bench;
    Model& model = bench.model;
    queueBenchBatch(model, out, files);
    StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&model, &Model::runningChanged, [&] {
        if (!model.running()) QCoreApplication::quit();
    });
    QTimer::singleShot(0, &model, [&] { model.start(); });
    QCoreApplication::exec();
    qsizetype failed = std::count_if(model.lastBatch().begin(), model.lastBatch().end(),
                                     [](const HistoryEntry& e) { return e.failed(); });
    std::printf("files %lld failed %lld seconds %.3f worst_stall_ms %.2f worst_at_s %.3f\n",
                static_cast<long long>(files.size()), static_cast<long long>(failed),
                double(clock.nsecsElapsed()) / 1e9, meter.worstMilliseconds(), meter.worstAt());
    return failed == 0 ? 0 : 1;
}

// The same meter on an idle main thread: what the machine alone costs, for comparison.
int idle(double seconds) {
    StallMeter meter;
    QTimer::singleShot(int(seconds * 1000), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    std::printf("seconds %.3f worst_stall_ms %.2f worst_at_s %.3f\n", seconds,
                meter.worstMilliseconds(), meter.worstAt());
    return 0;
}

int add(int count) {
    Bench bench;
    // From before the list is made: an upper bound, the list given to `add` included.
    const long before = residentKilobytes();
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        paths << QStringLiteral("/home/someone/Images/Vacances 2026/IMG_%1.jpg")
                     .arg(i, 5, 10, QLatin1Char('0'));
    }
    QElapsedTimer clock;
    clock.start();
    bench.model.add(paths);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const long after = residentKilobytes();
    std::printf("files %lld add_ms %.1f queue_mb %.1f\n",
                static_cast<long long>(bench.model.queue().size()), ms,
                double(after - before) / 1024.0);
    return 0;
}

int stop(double after, const QStringList& files) {
    Bench bench;
    Model& model = bench.model;
    QTemporaryDir out;
    model.setOutputFolder(out.path());
    model.add(files);
    QElapsedTimer clock;
    double returned = -1;
    // Well into the conversions: each long video is under way by then.
    QTimer::singleShot(int(after * 1000), &model, [&] {
        clock.start();
        model.stop();
    });
    QObject::connect(&model, &Model::runningChanged, [&] {
        if (model.running()) return;
        returned = clock.isValid() ? double(clock.nsecsElapsed()) / 1e9 : -1;
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, &model, [&] { model.start(); });
    QCoreApplication::exec();
    qsizetype waiting = 0;
    for (const QueueItem& item : model.queue()) {
        if (item.state.is(QueueItem::State::Case::waiting)) ++waiting;
    }
    std::printf("files %lld stop_to_idle_s %.3f waiting %lld\n",
                static_cast<long long>(files.size()), returned, static_cast<long long>(waiting));
    return returned < 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (VIPS_INIT(argv[0]) != 0) return 2;
    vips_vector_set_enabled(FALSE);  // as every program that runs libvips
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    int rc = 2;
    if (command == QLatin1String("batch") && args.size() > 2) {
        rc = batch(args[1], args.mid(2));
    } else if (command == QLatin1String("idle") && args.size() == 2) {
        rc = idle(args[1].toDouble());
    } else if (command == QLatin1String("add") && args.size() == 2) {
        rc = add(args[1].toInt());
    } else if (command == QLatin1String("stop") && args.size() > 2) {
        rc = stop(args[1].toDouble(), args.mid(2));
    } else {
        std::fprintf(stderr,
                     "usage: plumo-model-bench batch OUT FILE... | idle SECONDS | add N | stop "
                     "SECONDS FILE...\n");
    }
    vips_shutdown();
    return rc;
}
