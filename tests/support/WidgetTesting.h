#pragma once

#include "Model.h"

#include "support/ScriptedPanels.h"
#include "support/TestSupport.h"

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

// Runs the event loop until the condition holds or the events stop coming (about 5 s idle at
// most); returns the condition.
bool waitFor(const std::function<bool()>& condition, int maxMilliseconds = 20000);

// A converter for the model's batches that holds each item until released, then writes a small
// file at the planned output (or fails with a message).
struct GatedConverter {
    std::atomic<int> released{0};
    std::atomic<int> started{0};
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
