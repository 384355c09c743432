/*
 * Opens the news window, first closing the one from an earlier call. The QPointer tracks the
 * current dialog and turns null once it is deleted.
 */
#include "whatsnew/WhatsNew.h"

#include "KitText.h"
#include "whatsnew/WhatsNewView.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace vey::WhatsNew {

namespace {

// At most one "Quoi de neuf" window; it is kept when closed and replaced by the next `show`.
QPointer<QDialog>& window() {
    static QPointer<QDialog> current;
    return current;
}

}  // namespace

void show(const QString& appName, const std::optional<QList<ChangelogEntry>>& entries) {
    if (QDialog* earlier = window()) {
        earlier->close();
        // Deletion waits for the event loop, so a call made from one of the old window's own
        // handlers does not destroy it under them.
        earlier->deleteLater();
    }
    auto* dialog =
        new QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                 Qt::MSWindowsFixedSizeDialogHint);
    dialog->setWindowTitle(KitText::tr("Quoi de neuf"));
    dialog->setObjectName(QStringLiteral("whatsNewWindow"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // No list at all means the whole bundled change log; a list that is present but empty reaches
    // the view as it is and shows its "nothing new" message.
    auto* view = new WhatsNewView(
        appName, entries.value_or(parse(bundledChangelog())), [dialog] { dialog->close(); },
        dialog);
    layout->addWidget(view);
    // Ties the dialog to the view's fixed size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    window() = dialog;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace vey::WhatsNew
