#pragma once

#include "Shortcuts.h"

#include <QKeySequence>
#include <QList>

#include <vector>

#include <QWidget>

class QAction;
class QKeyEvent;

namespace plumo {

// Ctrl plus the shortcut's key, as menus and buttons take it.
QKeySequence keySequence(const Shortcut& shortcut);

// "Raccourcis": every shortcut the window offers with its keys, sized to its content: the
// catalogue first, then the other menu commands that have keys, then the keys of the lists.
class ShortcutsWindow : public QWidget {
public:
    struct Entry {
        QString keys;
        QString title;
        bool operator==(const Entry&) const = default;
    };

    // What the window lists, given the menus' actions.
    static std::vector<Entry> entries(const QList<QAction*>& menuActions);

    explicit ShortcutsWindow(const QList<QAction*>& menuActions = {}, QWidget* parent = nullptr);

protected:
    // Escape closes it, as it does a dialog.
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace plumo
