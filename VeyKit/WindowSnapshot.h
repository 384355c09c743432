#pragma once

#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace vey {

// Called once with none on success, else the French reason the file was not written.
using SnapshotDone = std::function<void(const std::optional<QString>& error)>;

// Shows `view` (taken over) alone in a borderless window far outside the screens, in the dark
// or light look, lets it settle, then writes its picture as a PNG at `path`.
void writeWindowSnapshot(QWidget* view, QSize size, bool dark, const QString& path,
                         SnapshotDone done,
                         std::chrono::milliseconds settle = std::chrono::milliseconds(1500));

// The picture of a laid-out widget as PNG bytes; empty when there is none.
QByteArray snapshotPNG(QWidget& widget);

}  // namespace vey
