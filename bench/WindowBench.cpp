// Drives the conversion screen as a person would and measures what they would feel:
//   plumo-window-bench drop N           N files dropped on the drop zone: milliseconds until the
//                                       queue is laid out and painted, then the worst frame while
//                                       scrolling the screen from top to bottom
//   plumo-window-bench batch OUT FILE... one batch into OUT with the window shown: seconds, the
//                                       files that failed, and the worst lateness of a 5 ms
//                                       main-thread timer
//   plumo-window-bench tree N           a folder of N files in nested folders dropped on the drop
//                                       zone: milliseconds until all are queued, and the worst
//                                       lateness of the same timer meanwhile
// One line of "key value" pairs on standard output; bench/window.sh compares them. With
// $PLUMO_BENCH_TRACE set, a batch or a tree also tells on standard error what the main thread
// handled during its worst stall (bench/EventTrace.h).
#include "BenchBatch.h"
#include "DropZone.h"
#include "EventTrace.h"
#include "HomeView.h"
#include "Model.h"
#include "QueueListModel.h"
#include "QueuePanel.h"
#include "RootView.h"
#include "StallMeter.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <vips/vips8>

#include <algorithm>
#include <cstdio>

using namespace plumo;

namespace {

struct Window {
    QTemporaryDir support;
    QSettings defaults{support.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    Model model{support.filePath(QStringLiteral("support")), &defaults};
    RootView view{model};
    Window() {
        view.resize(1000, 820);
        view.show();
        QApplication::processEvents();
    }
};

// As a file manager's drag: it enters the drop zone, then drops there.
void dropOn(Window& w, QMimeData& data) {
    DropZone* zone = w.view.home()->dropZone();
    const QPoint at = zone->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &enter);
    QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &event);
}

int drop(int count) {
    Window w;
    QMimeData data;
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i)
        urls << QUrl::fromLocalFile(QStringLiteral("/home/someone/Images/Vacances 2026/IMG_%1.jpg")
                                        .arg(i, 5, 10, QLatin1Char('0')));
    data.setUrls(urls);
    QElapsedTimer clock;
    clock.start();
    dropOn(w, data);
    // Shown: every posted layout request handled, and the visible part painted.
    for (int round = 0; round < 5; ++round) QApplication::processEvents();
    w.view.repaint();
    const double shownMs = double(clock.nsecsElapsed()) / 1e6;
    const bool visible = w.view.home()->queuePanel()->isVisible() &&
                         w.view.home()->queuePanel()->rows()->rowCount() == count;

    QScrollBar* bar = w.view.home()->verticalScrollBar();
    std::vector<double> frames;
    for (int y = 0; y <= bar->maximum(); y += 40) {
        QElapsedTimer frame;
        frame.start();
        bar->setValue(y);
        w.view.home()->viewport()->repaint();
        frames.push_back(double(frame.nsecsElapsed()) / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    const double worstFrame = frames.empty() ? 0 : frames.back();
    const double medianFrame = frames.empty() ? 0 : frames[frames.size() / 2];
    std::printf(
        "files %d shown_ms %.1f screen_px %d scroll_frames %zu median_frame_ms %.2f "
        "worst_frame_ms %.2f\n",
        count, shownMs, bar->maximum() + bar->pageStep(), frames.size(), medianFrame, worstFrame);
    return visible ? 0 : 1;
}

int batch(const QString& out, const QStringList& files) {
    Window w;
    Model& model = w.model;
    queueBenchBatch(model, out, files);
    // The queue shown (dropping is measured on its own) and in view, as someone watching the
    // batch would have it.
    for (int round = 0; round < 5; ++round) QApplication::processEvents();
    w.view.home()->ensureWidgetVisible(w.view.home()->queuePanel());
    QApplication::processEvents();
    auto* app = static_cast<TracedApplication*>(QCoreApplication::instance());
    StallMeter meter;
    const double meterStart = app->now();
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&model, &Model::runningChanged, [&] {
        if (!model.running()) QApplication::quit();
    });
    QTimer::singleShot(0, &model, [&] { model.start(); });
    QApplication::exec();
    const qsizetype failed = std::count_if(model.lastBatch().begin(), model.lastBatch().end(),
                                           [](const HistoryEntry& e) { return e.failed(); });
    std::fprintf(stderr, "pire retard à %.3f s du début du lot\n", meter.worstAt());
    const double worstEnd = meterStart + meter.worstAt() * 1000;
    // The timer's period before the lateness: the wait began when it should have run.
    app->print(worstEnd - meter.worstMilliseconds() - 5, worstEnd);
    std::printf("files %lld failed %lld seconds %.3f worst_stall_ms %.2f\n",
                static_cast<long long>(files.size()), static_cast<long long>(failed),
                double(clock.nsecsElapsed()) / 1e9, meter.worstMilliseconds());
    // Damaged files among them are the point of some runs: the caller counts the failures.
    return 0;
}

int tree(int count) {
    QTemporaryDir root;
    // 100 files a folder, ten folders a level, as a photo library is kept.
    for (int i = 0; i < count; ++i) {
        const QString folder =
            root.filePath(QStringLiteral("%1/%2").arg(i / 1000).arg(i / 100 % 10));
        if (i % 100 == 0) QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly)) return 2;
    }
    Window w;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(root.path())});
    auto* app = static_cast<TracedApplication*>(QCoreApplication::instance());
    StallMeter meter;
    const double meterStart = app->now();
    QElapsedTimer clock;
    clock.start();
    dropOn(w, data);
    const double dropMs = double(clock.nsecsElapsed()) / 1e6;
    QObject::connect(&w.model, &Model::queueChanged, [&] {
        if (int(w.model.queue().size()) >= count) QApplication::quit();
    });
    QTimer::singleShot(120'000, qApp, &QApplication::quit);
    if (int(w.model.queue().size()) < count) QApplication::exec();
    // The last rows laid out and painted too.
    for (int round = 0; round < 5; ++round) QApplication::processEvents();
    w.view.repaint();
    const int queued = int(w.model.queue().size());
    const double worstEnd = meterStart + meter.worstAt() * 1000;
    app->print(worstEnd - meter.worstMilliseconds() - 5, worstEnd);
    std::printf("files %d queued %d drop_ms %.1f all_ms %.1f worst_stall_ms %.2f\n", count, queued,
                dropMs, double(clock.nsecsElapsed()) / 1e6, meter.worstMilliseconds());
    return queued == count ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    TracedApplication app(argc, argv);
    if (VIPS_INIT(argv[0]) != 0) return 2;
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    int rc = 2;
    if (command == QLatin1String("drop") && args.size() == 2) {
        rc = drop(args[1].toInt());
    } else if (command == QLatin1String("tree") && args.size() == 2) {
        rc = tree(args[1].toInt());
    } else if (command == QLatin1String("batch") && args.size() > 2) {
        rc = batch(args[1], args.mid(2));
    } else {
        std::fprintf(stderr, "usage: plumo-window-bench drop N | tree N | batch OUT FILE...\n");
    }
    vips_shutdown();
    return rc;
}
