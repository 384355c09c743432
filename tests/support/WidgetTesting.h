#pragma once

#include "Model.h"

#include "support/ScriptedPanels.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QSettings>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QAbstractButton;
class QWidget;

namespace plumo::test {

// Types text into the focused widget of `target`, one key event per character with its text
// (QTest::keyClicks refuses non-ASCII text).
void typeText(QWidget* target, const QString& text);
// Selects everything in a line edit and types the text over it (empty text clears it).
void replaceText(QWidget* lineEdit, const QString& text);

// Saves what a widget looks like when PLUMO_SNAPSHOT_DIR names a folder (for people to look at;
// never compared), as NAME.png; returns the image (a test checks only that it was drawn).
QImage keepSnapshot(QWidget& view, const QString& name);
// The window showing `screen` at 1000 × 820, light then dark, kept as NAME-light and NAME-dark.
void snapshotScreen(Model& model, Screen screen, const QString& name);

// Runs the event loop until the condition holds or the events stop coming (about 5 s idle at
// most); returns the condition.
bool waitFor(const std::function<bool()>& condition, int maxMilliseconds = 20000);

// A converter for the model's batches that holds each item until released, then writes a small
// file at the planned output (or fails with a message).
struct GatedConverter {
    std::atomic<int> released{0};
    std::atomic<int> started{0};
    // Items before this turn are said taken by a worker before they are released.
    std::atomic<int> taken{0};
    // The fraction an item reports once taken (none when 0).
    double reported = 0;
    // A failure message for sources whose name contains "fail".
    QString failure = QStringLiteral("Le fichier est illisible.");

    Batch::ItemConverter converter();
};

// A model on a private support folder and defaults, with chosen tools, scripted panels and,
// when given, a gated converter.
struct ModelBox {
    explicit ModelBox(bool cwebp = true, bool ffmpeg = true, GatedConverter* gate = nullptr);
    // Out of line: the scripted panels' code is made in one place only.
    ~ModelBox();

    // An (empty) file in the sandbox with this name; its path.
    QString file(const QString& name) const;

    Sandbox box;
    QSettings defaults;
    ScriptedPanels panels;
    std::unique_ptr<Model> model;
};

}  // namespace plumo::test
