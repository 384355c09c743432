#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace plumo {

// The command line of `plumo`, read before any Qt application exists.
struct StartOptions {
    bool help = false;
    bool version = false;
    bool shortcutsJson = false;
    // --snapshot PATH [--size WxH] [--dark]: the window drawn into a PNG file.
    std::optional<QString> snapshot;
    QSize size{1000, 820};
    bool dark = false;
    // --action NAME: a menu command of the running window (the desktop entry's actions).
    std::optional<QString> action;
    QStringList operands;
    // A usage mistake, in French; the program says it and ends with status 2.
    std::optional<QString> error;

    static StartOptions parse(const QStringList& arguments);
    // What `plumo --help` prints.
    static QString helpText();
};

// Whether Qt has somewhere to draw: an X11 or Wayland display, or a platform chosen by hand
// that needs none (offscreen, vnc...).
bool hasDisplay();

// What `plumo` says on standard error when it has no display to open its window on.
QString noDisplayMessage();

}  // namespace plumo
