// Opens the history screen on a history of N entries, as the window would, and measures it:
//   plumo-history-bench N     milliseconds from the model's list to the first painted frame
// One line of "key value" pairs on standard output; bench/history.sh prints it.
#include "HistoryView.h"
#include "Model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

using namespace plumo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    QSettings defaults(dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    Model model(dir.filePath(QStringLiteral("support")), &defaults);
    std::vector<HistoryEntry> entries;
    entries.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        HistoryEntry entry(QStringLiteral("/photos/IMG_%1.jpg").arg(i),
                           QStringLiteral("/photos/IMG_%1.webp").arg(i), QStringLiteral("WebP"),
                           4'000'000);
        entry.bytesOut = 1'000'000;
        if (i % 7 == 0) {
            entry.output.reset();
            entry.bytesOut.reset();
            entry.error = QStringLiteral("Passé : le nom était déjà pris.");
        }
        entries.push_back(std::move(entry));
    }
    model.setHistory(entries);

    QElapsedTimer clock;
    clock.start();
    HistoryView view(model);
    view.resize(1000, 820);
    view.show();
    view.repaint();
    QCoreApplication::processEvents();
    std::printf("entries %d open_ms %.1f\n", count, double(clock.nsecsElapsed()) / 1e6);
    return 0;
}
