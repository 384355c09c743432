/*
 * Draws the parts of a sidebar: a header with mark and name, a footer with version and link, and
 * the rows of the list between them. The header and footer are built once from an identity, and
 * the footer then changes its direction as its width changes. The list keeps its own model and
 * selection; appSidebar only gives it a delegate that paints each row from the index's data and
 * the style option. Colours come from the palette and the identity's accent.
 */
#include "AppSidebar.h"

#include "KitText.h"

#include "Contrast.h"

#include "AppMark.h"
#include "AppVersion.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vey {

// Scales the point size, so a 10-point body gives 15 points. The body font must be sized in
// points, since pointSizeF() is -1 for one sized in pixels.
QFont titleFont(const QFont& body, int weight) {
    QFont font = body;
    font.setPointSizeF(body.pointSizeF() * 1.5);
    font.setWeight(QFont::Weight(weight));
    return font;
}

QFont captionFont(const QFont& body) {
    QFont font = body;
    font.setPointSizeF(body.pointSizeF() * 0.8);
    return font;
}

AppSidebarHeader::AppSidebarHeader(const AppIdentity& identity, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appSidebarHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);

    auto* mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("appMark"));
    mark->setFixedSize(30, 30);
    const QIcon icon = AppMark::icon(identity.name);
    // Drawn at the screen's pixel density so the mark stays sharp on HiDPI.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = icon.pixmap(QSize(30, 30), ratio);
    // QIcon may return a smaller picture than asked for. pixmap.size() counts device pixels, so at
    // a ratio of 2 the target is 60 × 60, and the ratio is set again so that those 60 pixels show
    // as 30 points.
    if (!pixmap.isNull() && pixmap.size() != QSize(30, 30) * ratio) {
        pixmap =
            pixmap.scaled(QSize(30, 30) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(ratio);
    }
    mark->setPixmap(pixmap);
    mark->setAccessibleName(identity.name);
    row->addWidget(mark);

    auto* name = new QLabel(identity.name, this);
    name->setObjectName(QStringLiteral("appName"));
    name->setFont(titleFont(font(), QFont::Bold));
    row->addWidget(name);
    row->addStretch(1);
}

// Tab reaches the link, while a click does not move the focus to it.
DottedLink::DottedLink(const QString& text, QUrl url, QWidget* parent)
    : QLabel(text, parent), url_(std::move(url)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(text);
}

// The label draws its text first, then the dotted line goes under it. The position assumes one
// line of text, starting at the left edge and centred vertically.
void DottedLink::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    QPainter painter(this);
    QPen pen(palette().color(foregroundRole()), 1, Qt::DotLine);
    painter.setPen(pen);
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    // The text's baseline plus 2 points: with a height of 20, an ascent of 12 and a descent of 4,
    // (20 + 12 - 4) / 2 + 2 = 16.
    const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2 + 2;
    painter.drawLine(0, baseline, textWidth, baseline);
}

void DottedLink::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release inside the label opens the link, so dragging off it before letting go cancels
    // the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        QDesktopServices::openUrl(url_);
    }
    QLabel::mouseReleaseEvent(event);
}

QString AppSidebarFooter::caption(const AppIdentity& identity,
                                  const std::optional<QString>& version) {
    // A missing and an empty version are treated alike, so the caption never ends in a bare ",
    // version ".
    if (!version || version->isEmpty()) return identity.name;
    return identity.name + KitText::tr(", version ") + *version;
}

QUrl AppSidebarFooter::siteURL() { return QUrl(QStringLiteral("https://vey.app")); }

QString AppSidebarFooter::siteTip() {
    return KitText::tr("Ouvre le site de Vey dans le navigateur");
}

AppSidebarFooter::AppSidebarFooter(const AppIdentity& identity, QWidget* parent)
    : AppSidebarFooter(identity, AppVersion::text(), parent) {}

AppSidebarFooter::AppSidebarFooter(const AppIdentity& identity,
                                   const std::optional<QString>& version, QWidget* parent)
    : QWidget(parent), row_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    setObjectName(QStringLiteral("appSidebarFooter"));
    QBoxLayout* row = row_;
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(4);
    const QFont caption = captionFont(font());
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));

    auto* name = new QLabel(AppSidebarFooter::caption(identity, version), this);
    name->setObjectName(QStringLiteral("footerVersion"));
    auto* dot = new QLabel(QStringLiteral("·"), this);
    // Kept because resizeEvent hides the dot when the labels are stacked.
    dot_ = dot;
    auto* link = new DottedLink(siteURL().host(), siteURL(), this);
    link->setObjectName(QStringLiteral("footerLink"));
    link->setToolTip(siteTip());
    for (QLabel* label : {name, dot, static_cast<QLabel*>(link)}) {
        label->setFont(caption);
        // A role rather than a fixed colour, so the labels follow a later change of palette.
        // DottedLink draws its underline from the same role.
        label->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(label, 0, Qt::AlignLeft);
    }
    // Takes the spare room at the end, which keeps the labels together at the start in either
    // direction.
    row->addStretch(1);
}

// Margins, label hints and the gaps between them: labels of 90, 5 and 50 give 40 + 145 + 2 × 4 =
// 193. Hidden labels count too, so the result is the same while the dot is hidden and the footer
// does not flip back and forth around the limit.
int AppSidebarFooter::oneLineWidth() const {
    int width = row_->contentsMargins().left() + row_->contentsMargins().right();
    int shown = 0;
    for (const QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        width += label->sizeHint().width();
        ++shown;
    }
    return width + row_->spacing() * (shown - 1);
}

void AppSidebarFooter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool oneLine = width() >= oneLineWidth();
    const auto direction = oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Leaves the layout alone unless the limit was crossed. This relies on the constructor
    // starting with LeftToRight and a visible dot, so that the direction and the dot change
    // together.
    if (row_->direction() == direction) return;
    row_->setDirection(direction);
    dot_->setVisible(oneLine);
}

AppSidebarRowDelegate::AppSidebarRowDelegate(QColor accent, QObject* parent)
    : QStyledItemDelegate(parent), accent_(std::move(accent)) {}

QSize AppSidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Adds 12 points of air but never goes below 32: a height of 17 gives 32, a height of 24 gives
    // 36.
    size.setHeight(std::max(size.height() + 12, 32));
    return size;
}

namespace {
// Uses the icon as a mask: SourceIn keeps its opacity and replaces its colours, so a multicoloured
// icon comes out in one colour. A null pixmap is returned early, as it cannot be painted on.
QPixmap tinted(const QIcon& icon, const QSize& size, qreal ratio, const QColor& color) {
    QPixmap pixmap = icon.pixmap(size, ratio);
    if (pixmap.isNull()) return pixmap;
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}
}  // namespace

void AppSidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // The accent on its plate, made lighter or darker where it would not read (the dark look).
    QColor plateColor = accent_;
    plateColor.setAlphaF(plateOpacity);
    // The opaque colour the plate shows over the window. Contrast has to be measured against this,
    // not against the translucent accent itself.
    const QColor ground = Contrast::blend(plateColor, option.palette.color(QPalette::Window));
    const QColor content = selected ? Contrast::readable(accent_, ground)
                                    : option.palette.color(QPalette::WindowText);
    // The view uses one painter for its rows, so the pen, font and render hint set here must not
    // leak into the next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A row of 200 × 32 gives a plate of 180 × 28, and the content area inside it is 164 wide.
    const QRectF plate = QRectF(option.rect).adjusted(inset, 2, -inset, -2);
    if (selected) {
        QColor fill = accent_;
        fill.setAlphaF(plateOpacity);
        QPainterPath path;
        path.addRoundedRect(plate, cornerRadius, cornerRadius);
        painter->fillPath(path, fill);
    }
    QRectF inner = plate.adjusted(8, 0, -8, 0);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        const QSize iconSize(16, 16);
        const QPixmap pixmap =
            tinted(icon, iconSize, painter->device()->devicePixelRatioF(), content);
        const QPointF at(inner.left(), inner.center().y() - iconSize.height() / 2.0);
        painter->drawPixmap(at, pixmap);
        // Moves the text by 24 points, past the icon and its gap. A row without an icon starts its
        // text at the left of the content area.
        inner.setLeft(inner.left() + iconSize.width() + 8);
    }
    QFont font = option.font;
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    painter->setFont(font);
    painter->setPen(content);
    painter->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
                      index.data(Qt::DisplayRole).toString());
    // A selected row already stands out by its plate, so the dotted focus frame is drawn only on a
    // focused row that is not selected.
    if (option.state.testFlag(QStyle::State_HasFocus) && !selected) {
        QPen focus(option.palette.color(QPalette::Highlight), 1, Qt::DotLine);
        painter->setPen(focus);
        painter->drawRoundedRect(plate, cornerRadius, cornerRadius);
    }
    painter->restore();
}

void appSidebar(QListView& list, const AppIdentity& identity) {
    list.setFrameShape(QFrame::NoFrame);
    // The view does not take ownership of a delegate, so the list is made its parent to have it
    // deleted with the list. The accent is copied into it, so a different identity needs another
    // call.
    list.setItemDelegate(new AppSidebarRowDelegate(identity.accent, &list));
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setSpacing(1);
    list.viewport()->setAutoFillBackground(false);
    list.setAutoFillBackground(false);
    list.setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
}

}  // namespace vey
