/*
 * Renders a widget off screen and writes it as a PNG file. The widget is shown as a window of its
 * own, given time to settle, grabbed and closed, and the callback then gets an error text or
 * nothing.
 */
#include "WindowSnapshot.h"

#include "KitText.h"

#include "Appearance.h"

#include <QBuffer>
#include <QLayout>
#include <QPixmap>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

namespace vey {

QByteArray snapshotPNG(QWidget& widget) {
    const QPixmap picture = widget.grab();
    if (picture.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) return {};
    return bytes;
}

void writeWindowSnapshot(QWidget* view, QSize size, bool dark, const QString& path,
                         SnapshotDone done, std::chrono::milliseconds settle) {
    // Takes the view over: it leaves its parent here and is deleted once closed, so the caller
    // must not use it afterwards.
    view->setParent(nullptr);
    view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    view->setAttribute(Qt::WA_ShowWithoutActivating);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setPalette(Appearance::palette(dark));
    view->resize(size);
    view->move(-20000, 0);
    view->show();
    // The view is the timer's context: if it is destroyed before the delay ends, done is never
    // called.
    QTimer::singleShot(settle, view, [view, size, path, done = std::move(done)] {
        // The size may have changed since show(), so it is set again and the layout brought up to
        // date before the grab.
        view->resize(size);
        if (QLayout* layout = view->layout()) layout->activate();
        const QByteArray png = snapshotPNG(*view);
        std::optional<QString> error;
        if (png.isEmpty()) {
            error = KitText::tr("La capture de la fenêtre est vide : rien n’a été écrit.");
        } else {
            // QSaveFile replaces the target only on commit, so a failed write leaves an earlier
            // picture intact.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() ||
                !file.commit()) {
                error = KitText::tr("« %1 » n’a pas pu être écrit : %2")
                            .arg(path, file.errorString());
            }
        }
        view->close();
        done(error);
    });
}

}  // namespace vey
