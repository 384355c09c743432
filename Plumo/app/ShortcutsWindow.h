#pragma once

#include "Shortcuts.h"

#include <QKeySequence>
#include <QWidget>

namespace plumo {

// Ctrl plus the shortcut's key, as menus and buttons take it.
QKeySequence keySequence(const Shortcut& shortcut);

// "Raccourcis": every shortcut of the catalogue with its keys, sized to its content.
class ShortcutsWindow : public QWidget {
public:
    explicit ShortcutsWindow(QWidget* parent = nullptr);
};

}  // namespace plumo
