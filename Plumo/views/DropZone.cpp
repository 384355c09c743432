/*
 * Draws the drop area and turns a drop into a list of local paths, emitted with dropped; its two
 * buttons only emit requests. setFFmpeg chooses the format texts, which fitFormats lays out on one
 * line or several as the width changes. The drag events switch targeted_, which paintEvent reads
 * for the highlight.
 */
#include "DropZone.h"

#include "ViewText.h"

#include "Contrast.h"

#include "Fonts.h"
#include "Icons.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace plumo {

// One entry per kind of media, kept whole so the text can break between them; ffmpeg only
// lengthens the video entry.
QStringList formatGroups(bool ffmpeg) {
    QString videos = ViewText::tr("Vidéos : MP4, MOV, M4V");
    if (ffmpeg) videos += ViewText::tr(", MKV, WebM, AVI");
    return {ViewText::tr("Images : JPEG, PNG, TIFF, GIF, WebP, HEIC, AVIF"), videos,
            ViewText::tr("Sons : M4A, WAV, AIFF, FLAC, MP3")};
}

QString formatsLine(bool ffmpeg) { return formatGroups(ffmpeg).join(QStringLiteral(" · ")); }

// Skips URLs that are not local files, so a drag of web links alone gives an empty list, as does
// null data.
QStringList localFiles(const QMimeData* data) {
    QStringList out;
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) out << url.toLocalFile();
    return out;
}

DropZone::DropZone(const QColor& accent, QWidget* parent)
    : QFrame(parent),
      accent_(accent),
      icon_(new QLabel(this)),
      formats_(new QLabel(this)),
      add_(new QPushButton(ViewText::tr("Ajouter des fichiers…"), this)),
      addFolder_(new QPushButton(ViewText::tr("Ajouter un dossier…"), this)) {
    setAcceptDrops(true);
    setProperty("veyOpaque", true);
    setMinimumHeight(170);
    setAccessibleName(ViewText::tr("Zone de dépôt des fichiers"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 16, 10, 16);
    column->setSpacing(6);
    column->addStretch(1);
    icon_->setAlignment(Qt::AlignCenter);
    column->addWidget(icon_);
    auto* title = new QLabel(ViewText::tr("Dépose tes images, vidéos et sons ici"), this);
    QFont t = Fonts::title3(font());
    t.setWeight(QFont::DemiBold);
    title->setFont(t);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    formats_->setFont(Fonts::caption(font()));
    formats_->setForegroundRole(QPalette::PlaceholderText);
    formats_->setAlignment(Qt::AlignCenter);
    formats_->setWordWrap(true);
    column->addWidget(formats_);
    column->addSpacing(4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(add_);
    buttons->addWidget(addFolder_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(add_, &QPushButton::clicked, this, &DropZone::addRequested);
    connect(addFolder_, &QPushButton::clicked, this, &DropZone::addFolderRequested);
    // Fills groups_ and line_, which are empty until then; setFFmpeg(true) later adds the other
    // video formats.
    setFFmpeg(false);
    drawIcon();
}

void DropZone::setFFmpeg(bool ffmpeg) {
    groups_ = formatGroups(ffmpeg);
    line_ = formatsLine(ffmpeg);
    // Screen readers get the single line even when the visible text is broken up.
    formats_->setAccessibleName(line_);
    fitFormats();
}

void DropZone::fitFormats() {
    // Too long for one line, it breaks between its groups rather than anywhere.
    const int room = contentsRect().width() - 20;
    if (QFontMetrics(formats_->font()).horizontalAdvance(line_) <= room) {
        formats_->setText(line_);
    } else {
        formats_->setText(groups_.join(QLatin1Char('\n')));
    }
}

void DropZone::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    fitFormats();
}

void DropZone::drawIcon() {
    // The icon is drawn for a dark look when the window colour's lightness is under 128.
    const QIcon icon = Icons::icon(Icons::Symbol::photoOnRectangle, Icons::secondary(*this),
                                   palette().color(QPalette::Window).lightness() < 128);
    icon_->setPixmap(icon.pixmap(QSize(40, 40), devicePixelRatioF()));
}

void DropZone::setTargeted(bool targeted) {
    // Repaints only when the highlight really changes.
    if (targeted == targeted_) return;
    targeted_ = targeted;
    update();
}

void DropZone::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without local files is refused here, so the zone is not highlighted for it.
    if (localFiles(event->mimeData()).isEmpty()) return event->ignore();
    event->acceptProposedAction();
    setTargeted(true);
}

void DropZone::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void DropZone::dragLeaveEvent(QDragLeaveEvent*) { setTargeted(false); }

void DropZone::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the highlight has to be cleared here, even if the
    // drop is then ignored.
    setTargeted(false);
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty()) return event->ignore();
    event->acceptProposedAction();
    Q_EMIT dropped(files);
}

void DropZone::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // The pixmap keeps the colours it was drawn with, so it is made again for a new palette;
    // paintEvent reads the palette at each paint and needs no such step.
    if (event->type() == QEvent::PaletteChange) drawIcon();
}

void DropZone::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Opaque: the screen's pattern stops at the zone and never runs through its text.
    QColor tint = accent_;
    // The accent is laid over the base colour at 16 % while files hover and 5 % otherwise.
    tint.setAlphaF(targeted_ ? 0.16 : 0.05);
    const QColor fill = vey::Contrast::blend(tint, palette().color(QPalette::Base));
    QColor stroke = targeted_ ? accent_ : palette().color(QPalette::Mid);
    QPen pen(stroke, targeted_ ? 2.0 : 1.5, Qt::DashLine);
    // Dash lengths count in pen widths: 10 on and 8 off for the 2.0 pen, 7.5 and 6 for the 1.5
    // one.
    pen.setDashPattern({5, 4});
    p.setPen(pen);
    p.setBrush(fill);
    // Half the pen falls outside the rectangle, at most 1, so the inset of 1 keeps the border from
    // being cut off at the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
}

}  // namespace plumo
