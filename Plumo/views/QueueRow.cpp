/*
 * Draws a queue row and answers the mouse on it, with one layout behind both. paint(),
 * editorEvent() and helpEvent() call parts() with the option's rectangle and font, so that hit
 * areas follow the drawing without stored geometry. sizeHint() goes through height(), which adds
 * up the paddings, caption offset and help line that parts() later takes apart: a change to one
 * needs the other. Clicks leave as signals carrying the model index or the help page, and the item
 * is read, not changed. Between calls only the spinner's phase and the measurements cached in
 * height() remain.
 */
#include "QueueRow.h"

#include "ViewText.h"

#include "Fonts.h"
#include "Icons.h"
#include "QueueListModel.h"

#include "base/FilePaths.h"
#include "base/Tools.h"
#include "media/MediaKind.h"

#include <QAbstractItemView>
#include <QHash>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <QToolTip>

namespace plumo {

namespace {

// In pixels. height() counts padY twice, for the top and the bottom, and parts() takes it off both
// ends again; gap separates neighbours on the same line.
constexpr int padX = 8;
constexpr int padY = 5;
constexpr int gap = 8;

using Case = QueueItem::State::Case;

// Null for a model of another class, a proxy included, and for a row past the end, so callers test
// the result first. The pointer refers to the model's own item: it is used within one call and not
// kept.
const QueueItem* itemAt(const QModelIndex& index) {
    const auto* list = qobject_cast<const QueueListModel*>(index.model());
    if (!list || !index.isValid() || index.row() >= list->rowCount()) return nullptr;
    return &list->item(index.row());
}

// The height of a row's first line: the name's, or the icon's when taller.
int firstLineHeight(const QFont& font) {
    return std::max(QFontMetrics(font).height(), QueueRow::iconSide);
}

// How far below the row's padding the status text starts: its first line is centred on the
// name's, a failure's message like a finished file's arrow.
int captionDrop(const QFont& font) {
    // With an 18-pixel first line and a 14-pixel caption, 9 - 7 = 2 pixels down. A caption taller
    // than the line stays at 0 rather than rising into the padding.
    return std::max(0, firstLineHeight(font) / 2 - QFontMetrics(Fonts::caption(font)).height() / 2);
}

// The width kept for the trailing status, out of the whole row's width. height() wraps a failure's
// message at this width and parts() draws it at this width, so both must ask here or the text
// would outgrow its row.
int statusWidth(const QFont& font, const QueueItem& item, int width) {
    const QFontMetrics caption(Fonts::caption(font));
    switch (item.state.kind()) {
        case Case::waiting:
            return 0;
        case Case::working:
            // Fixed, so the name does not move when the spinner gives way to the progress bar.
            return 90;
        case Case::done:
            // The 2 spare pixels keep a text that just fits from being cut. In a 600-pixel row the
            // limit is 270; paint() elides a longer text in the middle.
            return std::min(caption.horizontalAdvance(QueueRow::statusText(item)) + 2,
                            width * 45 / 100);
        case Case::failed:
            return width * 55 / 100;
    }
    return 0;
}

// An unrecognised kind counts as an image here, for the symbol only: hasInfo() still refuses it
// the info button.
Icons::Symbol kindSymbol(const QString& path) {
    switch (MediaKinds::of(path).value_or(MediaKind::image)) {
        case MediaKind::video:
            return Icons::Symbol::film;
        case MediaKind::audio:
            return Icons::Symbol::waveform;
        case MediaKind::image:
            return Icons::Symbol::photo;
    }
    return Icons::Symbol::photo;
}

// The picture fit into the icon's square, with rounded corners and a hairline edge so that a
// white photo still reads as a picture on a white row.
void drawThumbnail(QPainter& painter, const QImage& picture, const QRect& square,
                   const QPalette& pal) {
    // A 4000 × 3000 picture in the 18-pixel square becomes 18 × 13.5, centred with 2.25 pixels
    // free above and below. A picture smaller than the square is enlarged to it.
    QSizeF size = picture.size();
    size.scale(square.size(), Qt::KeepAspectRatio);
    QRectF box(QPointF(), size);
    box.moveCenter(QRectF(square).center());
    QPainterPath corners;
    corners.addRoundedRect(box, 2.5, 2.5);
    // The clip lasts only until restore(): the edge drawn afterwards would otherwise be trimmed at
    // the corners.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(corners);
    painter.drawImage(box, picture);
    painter.restore();
    QColor edge = pal.color(QPalette::Text);
    edge.setAlphaF(0.18);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards, so the 1-pixel line falls inside the picture's box instead of
    // straddling its border.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
}

// Fixed colours for the result icons, not taken from the palette: they stay the same on light and
// dark rows.
const QColor green(0x2e, 0xa0, 0x43);
const QColor red(0xd7, 0x30, 0x2f);

}  // namespace

QueueRow::QueueRow(QObject* parent) : QStyledItemDelegate(parent) {}

QString QueueRow::statusText(const QueueItem& item) {
    if (item.state.is(Case::failed)) return item.state.text();
    if (!item.state.is(Case::done)) return {};
    QString s = QStringLiteral("→ ") + FilePaths::fileName(item.state.output());
    if (item.state.saving()) s += QStringLiteral(" · ") + *item.state.saving();
    return s;
}

// Looked up from the failure's text. An empty result means no help line: height() reserves no room
// for it and parts() leaves its rectangle null.
QString QueueRow::helpPage(const QueueItem& item) {
    if (!item.state.is(Case::failed)) return {};
    return Tools::help(item.state.text()).value_or(QString());
}

// An unknown kind is an empty optional, which never equals image, so such a file gets no button.
bool QueueRow::hasInfo(const QueueItem& item) {
    return MediaKinds::of(item.url) == MediaKind::image;
}

int QueueRow::height(const QFont& font, const QueueItem& item, int width) {
    // Asked for every row at each layout, and the list is laid out again whenever a row fails:
    // the one-line height is measured once per font, a wrapped error once per text and width.
    static QFont measured;
    static int line = -1;
    static int drop = 0;
    static QHash<std::pair<QString, int>, int> wrapped;
    // The font is not part of the cache's key, so a change of font has to empty the cache: its
    // heights were measured with the old one. The -1 forces the first measurement even if the font
    // asked for equals the default one in `measured`.
    if (line < 0 || font != measured) {
        measured = font;
        line = firstLineHeight(font) + 2 * padY;
        drop = captionDrop(font);
        wrapped.clear();
    }
    if (!item.state.is(Case::failed)) return line;
    // At least 40 pixels, so that a very narrow or zero-width list does not wrap a message into a
    // needlessly tall column.
    const int w = std::max(40, statusWidth(font, item, width));
    // The help line needs no place in the key: helpPage() looks it up by the same text.
    const std::pair<QString, int> key{item.state.text(), w};
    if (const auto known = wrapped.constFind(key); known != wrapped.constEnd()) return *known;
    const QFontMetrics caption(Fonts::caption(font));
    int h =
        caption.boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap, statusText(item)).height();
    if (!helpPage(item).isEmpty()) h += caption.height() + 2;
    // A message of three 14-pixel lines with a drop of 2 gives 42 + 10 + 2 = 54; a help line adds
    // 14 + 2 and makes it 70. A short message still gets the one-line height.
    h = std::max(line, h + 2 * padY + drop);
    // Bounded: a window resized by hand makes a new width at each step.
    if (wrapped.size() >= 4096) wrapped.clear();
    wrapped.insert(key, h);
    return h;
}

// Fills the row from its right edge inwards: info button, reveal button, status, and the name in
// what is left. `right` is the last free pixel, and QRect::right() is inclusive too, hence the + 1
// in each left edge. In a 600-pixel row at 0, `right` starts at 591, the info button covers 574 to
// 591 and the next part ends at 566. Parts the item does not have stay null rectangles, which
// paint() tests before drawing info and help.
QueueRow::Parts QueueRow::parts(const QRect& row, const QFont& font, const QueueItem& item) {
    Parts p;
    const QFontMetrics body(font);
    // The vertical centre of the first line, not of the row: in a tall failed row the icon, name
    // and buttons stay level with the message's first line.
    const int firstLine = row.top() + padY + firstLineHeight(font) / 2;
    auto square = [firstLine](int x) {
        return QRect(x, firstLine - iconSide / 2, iconSide, iconSide);
    };
    int right = row.right() - padX;
    p.icon = square(row.left() + padX);
    if (hasInfo(item)) {
        p.info = square(right - iconSide + 1);
        right = p.info.left() - gap;
    }
    if (item.state.is(Case::done)) {
        p.reveal = square(right - iconSide + 1);
        right = p.reveal.left() - gap;
    }
    const int sw = statusWidth(font, item, row.width());
    const QFontMetrics caption(Fonts::caption(font));
    if (item.state.is(Case::working)) {
        // The bar and the small square share the same right end. paint() fills only one of them:
        // the bar once there is progress, the square for the clock or the spinner.
        p.progress = QRect(right - sw + 1, firstLine - 3, sw, 6);
        p.status = QRect(right - 14 + 1, firstLine - 7, 14, 14);
    } else if (sw > 0) {
        const int helpLine = helpPage(item).isEmpty() ? 0 : caption.height() + 2;
        const int top = row.top() + padY + captionDrop(font);
        // A finished file's one line; a failure's message down to the help line, or the padding.
        const int height = item.state.is(Case::done)
                               ? caption.height()
                               : row.top() + row.height() - padY - helpLine - top;
        p.status = QRect(right - sw + 1, top, sw, height);
        if (helpLine) {
            const int w = caption.horizontalAdvance(ViewText::tr("Comment l’installer"));
            // bottom() is the last pixel inside the status, so + 3 leaves the 2 free pixels
            // counted in `helpLine`.
            p.help = QRect(right - w + 1, p.status.bottom() + 3, w, caption.height());
        }
    }
    // Clamped at zero below: in a narrow list the status and buttons can leave the name nothing.
    const int nameLeft = p.icon.right() + gap;
    const int nameRight = (sw > 0 ? right - sw : right) - gap;
    p.name = QRect(nameLeft, firstLine - body.height() / 2, std::max(0, nameRight - nameLeft),
                   body.height());
    return p;
}

void QueueRow::paint(QPainter* painter, const QStyleOptionViewItem& option,
                     const QModelIndex& index) const {
    // Leaves before save(), so each save() is matched by the restore() at the end.
    const QueueItem* item = itemAt(index);
    if (!item) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = option.palette;
    if (option.state & QStyle::State_Selected) {
        // A faint tint, since the text over it keeps the normal text colour and not the palette's
        // highlighted one.
        QColor sel = pal.color(QPalette::Highlight);
        sel.setAlphaF(0.14);
        painter->fillRect(option.rect, sel);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(pal.color(QPalette::Highlight), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
    const Parts p = parts(option.rect, option.font, *item);
    const QColor dim = pal.color(QPalette::PlaceholderText);
    const bool dark = pal.color(QPalette::Base).lightness() < 128;
    // Pixmaps are asked for at the device's scale, so that icons stay sharp on a high-density
    // screen.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    auto drawIcon = [&](Icons::Symbol s, const QColor& c, const QRect& r) {
        painter->drawPixmap(r, Icons::pixmap(s, c, r.size(), dpr));
    };
    // The result comes before the picture: a finished or failed image shows its mark, and the
    // thumbnail is looked up only while waiting or working.
    const Case c = item->state.kind();
    if (c == Case::done)
        drawIcon(Icons::Symbol::checkmark, green, p.icon);
    else if (c == Case::failed)
        drawIcon(Icons::Symbol::warning, red, p.icon);
    else if (const QImage thumb = index.data(QueueListModel::ThumbnailRole).value<QImage>();
             !thumb.isNull())
        drawThumbnail(*painter, thumb, p.icon, pal);
    else
        drawIcon(kindSymbol(item->url), dim, p.icon);

    painter->setFont(option.font);
    painter->setPen(pal.color(QPalette::Text));
    const QString name = FilePaths::fileName(item->url);
    // Rows of the same name say where they come from, after the name, dimmed.
    const QString folder = index.data(QueueListModel::FolderRole).toString();
    QRect nameBox = p.name;
    QRect folderBox;
    if (!folder.isEmpty()) {
        // The name takes its own width at most, and gives way to the folder only down to 60 % of
        // the box. In 300 pixels, a folder of 80 leaves the name up to 212; a folder of 200 leaves
        // it 180, and the folder is cut to 112.
        const int nameWidth = std::min(option.fontMetrics.horizontalAdvance(name),
                                       std::max(p.name.width() * 6 / 10,
                                                p.name.width() - option.fontMetrics.horizontalAdvance(folder) - gap));
        nameBox.setWidth(nameWidth);
        folderBox = QRect(nameBox.right() + gap, p.name.top(), p.name.right() - nameBox.right() - gap,
                          p.name.height());
    }
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(name, Qt::ElideMiddle, nameBox.width()));
    // Also empty when the name leaves no room, as the width then comes out negative. Eliding on
    // the left keeps the end of the folder, its most specific part.
    if (!folderBox.isEmpty()) {
        painter->setPen(dim);
        painter->drawText(folderBox, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(folder, Qt::ElideLeft, folderBox.width()));
        painter->setPen(pal.color(QPalette::Text));
    }

    const QFont caption = Fonts::caption(option.font);
    painter->setFont(caption);
    if (c == Case::working && !index.data(QueueListModel::TakenRole).toBool()) {
        // Waiting for a place: a still clock face, not the spinner of a file being converted.
        const QRectF face = QRectF(p.status).adjusted(1.5, 1.5, -1.5, -1.5);
        painter->setPen(QPen(dim, 1.4));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(face);
        const QPointF centre = face.center();
        painter->drawLine(centre, centre - QPointF(0, face.height() * 0.32));
        painter->drawLine(centre, centre + QPointF(face.width() * 0.26, 0));
    } else if (c == Case::working) {
        const QVariant fraction = index.data(QueueListModel::ProgressRole);
        // Without a fraction, or at zero, the spinner shows instead of an empty track.
        if (fraction.isValid() && fraction.toDouble() > 0) {
            QRectF bar(p.progress);
            painter->setPen(Qt::NoPen);
            QColor track = pal.color(QPalette::Mid);
            painter->setBrush(track);
            painter->drawRoundedRect(bar, 3, 3);
            // Clamped so that a fraction above 1 cannot run past the track. At 0.4 the 90-pixel
            // bar is filled over 36.
            bar.setWidth(bar.width() * std::clamp(fraction.toDouble(), 0.0, 1.0));
            painter->setBrush(pal.color(QPalette::Highlight));
            painter->drawRoundedRect(bar, 3, 3);
        } else {
            QPen pen(dim, 2);
            pen.setCapStyle(Qt::RoundCap);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            // Qt counts arcs in sixteenths of a degree, anticlockwise: the minus sign makes the
            // spinner turn clockwise, 30 degrees a phase and a full turn in 12. The arc spans 270
            // degrees, and its gap shows the motion.
            painter->drawArc(QRectF(p.status).adjusted(1, 1, -1, -1), -phase_ * 30 * 16, 270 * 16);
        }
    } else if (c == Case::done) {
        painter->setPen(dim);
        painter->drawText(
            p.status, Qt::AlignRight | Qt::AlignVCenter,
            QFontMetrics(caption).elidedText(statusText(*item), Qt::ElideMiddle, p.status.width()));
        drawIcon(Icons::Symbol::folder, dim, p.reveal);
    } else if (c == Case::failed) {
        // Wrapped, not elided: height() has made the row tall enough for the whole message.
        painter->setPen(pal.color(QPalette::Text));
        painter->drawText(p.status, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap,
                          statusText(*item));
        if (!p.help.isNull()) {
            QFont link = caption;
            link.setUnderline(true);
            painter->setFont(link);
            painter->setPen(pal.color(QPalette::Link));
            painter->drawText(p.help, Qt::AlignRight | Qt::AlignVCenter,
                              ViewText::tr("Comment l’installer"));
        }
    }
    if (!p.info.isNull())
        drawIcon(Icons::Symbol::info, dark ? pal.color(QPalette::Text) : dim, p.info);
    painter->restore();
}

// The height depends on the width, through the wrapping of a failure's message, so the list must
// be laid out again when it is resized. Without an item, 28 is the one-line height where the icon
// is the tallest: 18 + 2 × 5.
QSize QueueRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QueueItem* item = itemAt(index);
    const int width = option.widget ? option.widget->width() : 600;
    return {width, item ? height(option.font, *item, width) : 28};
}

// Acts when the left button is released over a part. False leaves the event to the view, and
// presses take that way too, so selecting and dragging still work from anywhere on the row.
bool QueueRow::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                           const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QueueItem* item = itemAt(index);
    if (!item) return false;
    const Parts p = parts(option.rect, option.font, *item);
    const QPoint at = mouse->position().toPoint();
    if (p.info.adjusted(-3, -3, 3, 3).contains(at)) {
        Q_EMIT infoRequested(index);
        return true;
    }
    if (p.reveal.adjusted(-3, -3, 3, 3).contains(at)) {
        Q_EMIT revealRequested(index);
        return true;
    }
    if (p.help.contains(at)) {
        Q_EMIT helpRequested(helpPage(*item));
        return true;
    }
    return false;
}

// The first part under the pointer gives the text, from the buttons to the row itself. Events
// other than tooltips, and rows without an item, go to the base class.
bool QueueRow::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                         const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QueueItem* item = itemAt(index);
    if (!item || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const Parts p = parts(option.rect, option.font, *item);
    QString tip;
    if (p.info.contains(event->pos()))
        tip = ViewText::tr("Infos de la photo");
    else if (p.reveal.contains(event->pos()))
        tip = ViewText::tr("Afficher dans le gestionnaire de fichiers");
    else if (p.help.contains(event->pos()))
        tip = helpPage(*item);
    else if (p.status.contains(event->pos()) && item->state.is(Case::working) &&
             !index.data(QueueListModel::TakenRole).toBool())
        tip = ViewText::tr("En attente d’une place : les autres fichiers passent d’abord.");
    else
        tip = item->url;  // where the file is, anywhere else on the row
    // True even with nothing to show: the event is dealt with, and a tip left from another row is
    // taken down.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

}  // namespace plumo
