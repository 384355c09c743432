#include "ShortcutsWindow.h"

#include "AppText.h"

#include <QGridLayout>
#include <QLabel>

namespace plumo {

QKeySequence keySequence(const Shortcut& shortcut) {
    if (shortcut.key == QChar(13)) return QKeySequence(Qt::CTRL | Qt::Key_Return);
    return QKeySequence(QStringLiteral("Ctrl+") + QString(shortcut.key).toUpper());
}

ShortcutsWindow::ShortcutsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("shortcuts"));
    setWindowTitle(AppText::tr("Raccourcis"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    int row = 0;
    for (const Shortcut& shortcut : Shortcuts::all()) {
        auto* keys = new QLabel(shortcut.label(), this);
        QFont bold = keys->font();
        bold.setBold(true);
        keys->setFont(bold);
        QString text = shortcut.title;
        if (shortcut.screen)
            text += AppText::tr(" (écran « %1 »)").arg(*shortcut.screen);
        auto* title = new QLabel(text, this);
        keys->setBuddy(title);
        grid->addWidget(keys, row, 0, Qt::AlignRight);
        grid->addWidget(title, row, 1, Qt::AlignLeft);
        ++row;
    }
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace plumo
