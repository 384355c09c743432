#pragma once

#include <QUrl>

#include <functional>

namespace plumo {

class Model;

// What opening a link may ask of the rest of the application.
struct OpenHooks {
    std::function<void()> checkForUpdates;
    std::function<void()> bringToFront;
    std::function<void()> beep;
};

// Which way a URL went.
enum class Opened { updateCheck, handOver, file, refused };

// A link or file handed to the main window: the update link, then a convert link (files only
// from the hand-over folders of `home`), then any local file, else the alert sound.
Opened openURL(Model& model, const QUrl& url, const QString& home, const OpenHooks& hooks);

}  // namespace plumo
