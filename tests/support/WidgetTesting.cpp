// GCC 12 sees the scripted panels' optional answers as maybe uninitialized where they are moved.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "support/WidgetTesting.h"

#include "base/Progress.h"
#include "Appearance.h"
#include "HomeView.h"
#include "QueuePanel.h"
#include "RootView.h"
#include "Thumbnails.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>

namespace plumo::test {

void typeText(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        // Delivery is synchronous, so both events can live on the stack.
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

void replaceText(QWidget* lineEdit, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(lineEdit);
    edit->setFocus();
    edit->selectAll();
    // Typing an empty text would send no events and leave the old text selected, so a Delete key
    // press removes the selection instead.
    if (text.isEmpty()) {
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(edit, &del);
    } else {
        typeText(edit, text);
    }
}

QImage keepSnapshot(QWidget& view, const QString& name) {
    const QString dir = qEnvironmentVariable("PLUMO_SNAPSHOT_DIR");
    // Handles pending events such as layout and resizing before the widget is drawn into the
    // image.
    QApplication::processEvents();
    const QImage image = view.grab().toImage();
    if (!dir.isEmpty() && !image.isNull()) {
        QDir().mkpath(dir);
        image.save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
    }
    return image;
}

void snapshotScreen(Model& model, Screen screen, const QString& name) {
    model.setScreen(screen);
    for (const bool dark : {false, true}) {
        // Applied before the window is built, and each pass builds a new one, so nothing carries
        // over from the light picture to the dark one.
        vey::Appearance::apply(dark);
        RootView root(model);
        root.resize(1000, 820);
        root.show();
        // The queue's pictures are looked up off the main thread: in the picture once there.
        const Thumbnails& pictures = *root.home()->queuePanel()->thumbnails();
        EXPECT_TRUE(waitFor([&] { return !pictures.busy(); }));
        const QImage shot =
            keepSnapshot(root, name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
        // The grabbed image is in device pixels: at a ratio of 2 it must measure 2000 × 1640.
        EXPECT_EQ(shot.size(), QSize(1000, 820) * shot.devicePixelRatio());
    }
    // The appearance outlives this function, so light is put back for whatever runs next.
    vey::Appearance::apply(false);
}

bool waitFor(const std::function<bool()>& condition, int maxMilliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // The limit counts all the time since the call, whether or not events keep coming.
        if (clock.elapsed() > maxMilliseconds) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

Batch::ItemConverter GatedConverter::converter() {
    // The function keeps a pointer to this gate, so the gate must outlive every batch that uses
    // it.
    return
        [this](const PlannedItem& item, const ConversionSettings&, const Tools::Paths&) -> Outcome {
            // Turns count from 0 in the order items start. With taken at 2 and released at 1, turn
            // 0 runs through, while turn 1 reports itself taken and then holds until released
            // reaches 2.
            const int turn = started.fetch_add(1);
            // Taken by a worker first (when `taken` lets it), converted once released.
            while (taken.load() <= turn && released.load() <= turn) QThread::msleep(1);
            Batch::reportTaken();
            if (reported > 0) Progress::report(reported);
            while (released.load() <= turn) QThread::msleep(1);
            if (item.source.contains(QStringLiteral("fail"))) return ConvertError::media(failure);
            QFile out(*item.output);
            if (!out.open(QIODevice::WriteOnly)) return ConvertError::system(out.errorString());
            out.write("converted");
            return Outcome::success();
        };
}

// The sandbox is declared before the defaults, so its folder exists when their path is formed.
ModelBox::ModelBox(bool cwebp, bool ffmpeg, GatedConverter* gate)
    : defaults(box.path(QStringLiteral("defaults.ini")), QSettings::IniFormat) {
    Model::Environment environment;
    const std::optional<QString> webp =
        cwebp ? std::optional<QString>(which(QStringLiteral("cwebp"))) : std::nullopt;
    const std::optional<QString> ff =
        ffmpeg ? std::optional<QString>(which(QStringLiteral("ffmpeg"))) : std::nullopt;
    // The paths are looked up once above and captured by value, so each call gives the same
    // answer.
    environment.findTools = [webp, ff] { return Tools::Paths{webp, ff}; };
    // The model is declared last and so destroyed first, while the panels and defaults it points
    // to are still alive.
    environment.panels = &panels;
    environment.batch.processorCount = [] { return 4; };
    if (gate) environment.batch.convert = gate->converter();
    model = std::make_unique<Model>(box.path(QStringLiteral("support")), &defaults, environment);
}

ModelBox::~ModelBox() = default;

QString ModelBox::file(const QString& name) const { return box.write(name, QByteArray("x")); }

}  // namespace plumo::test
