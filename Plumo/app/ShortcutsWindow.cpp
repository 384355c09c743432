/*
 * Gathers shortcut rows once, at construction, and lays them out as a two-column grid of labels.
 * entries() decides content and order; keySequence() gives catalogue shortcuts the form menu
 * actions already have, so that the two can be compared. A menu action changed later does not
 * alter a window already built.
 */
#include "ShortcutsWindow.h"

#include "AppText.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

namespace plumo {

QKeySequence keySequence(const Shortcut& shortcut) {
    // Character 13, the carriage return, has no printable form to put after "Ctrl+", so it needs
    // its key code. Other keys go through text: 'o' becomes "Ctrl+O".
    if (shortcut.key == QChar(13)) return QKeySequence(Qt::CTRL | Qt::Key_Return);
    return QKeySequence(QStringLiteral("Ctrl+") + QString(shortcut.key).toUpper());
}

std::vector<ShortcutsWindow::Entry> ShortcutsWindow::entries(const QList<QAction*>& menuActions) {
    std::vector<Entry> list;
    QList<QKeySequence> listed;
    for (const Shortcut& shortcut : Shortcuts::all()) {
        QString title = shortcut.title;
        if (shortcut.screen)
            title += AppText::tr(" (écran « %1 »)").arg(*shortcut.screen);
        list.push_back({shortcut.label(), title});
        listed << keySequence(shortcut);
    }
    for (const QAction* action : menuActions) {
        const QKeySequence keys = action->shortcut();
        // The catalogue is listed first, so its title wins when a menu action has the same keys.
        // Between two actions sharing keys, the earlier one is kept.
        if (keys.isEmpty() || listed.contains(keys)) continue;
        listed << keys;
        // Menu texts mark their access key with "&": "&Ouvrir" is listed as "Ouvrir".
        list.push_back({keys.toString(QKeySequence::NativeText), action->text().remove(QLatin1Char('&'))});
    }
    // What the lists and the banner answer to.
    list.push_back({AppText::tr("Entrée"), AppText::tr("Infos de la photo de la ligne choisie")});
    list.push_back({AppText::tr("Menu, Maj+F10"), AppText::tr("Actions de la ligne choisie")});
    list.push_back({AppText::tr("Échap"), AppText::tr("Fermer les infos de la photo ou le message")});
    list.push_back({QStringLiteral("↑ ↓"), AppText::tr("Changer d’écran dans la barre latérale")});
    return list;
}

ShortcutsWindow::ShortcutsWindow(const QList<QAction*>& menuActions, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("shortcuts"));
    setWindowTitle(AppText::tr("Raccourcis"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    int row = 0;
    for (const Entry& entry : entries(menuActions)) {
        auto* keys = new QLabel(entry.keys, this);
        QFont bold = keys->font();
        bold.setBold(true);
        keys->setFont(bold);
        auto* title = new QLabel(entry.title, this);
        keys->setBuddy(title);
        grid->addWidget(keys, row, 0, Qt::AlignRight);
        grid->addWidget(title, row, 1, Qt::AlignLeft);
        ++row;
    }
    // Holds the window at its layout's size hint, so it cannot be resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void ShortcutsWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace plumo
