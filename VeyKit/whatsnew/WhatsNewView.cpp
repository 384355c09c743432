/*
 * Lays out the change log entries as a fixed-size panel with a title, a scrolling list and a close
 * button. Each entry becomes a heading followed by one row per item, and an empty list shows a
 * short message instead. The view does not close anything itself: the button runs the callback
 * given by its creator.
 */
#include "whatsnew/WhatsNewView.h"

#include "KitText.h"

#include "whatsnew/WhatsNew.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vey {

namespace {

QFont scaled(const QFont& base, double factor, bool bold) {
    QFont font = base;
    // A font sized in pixels reports a point size of -1; its size is then left alone and only the
    // weight changes.
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

QLabel* selectable(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setWordWrap(true);
    return label;
}

QWidget* entryView(const ChangelogEntry& entry, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QString heading = QStringLiteral("Version ") + entry.version;
    if (entry.title) heading += QStringLiteral(" — ") + *entry.title;
    QLabel* title = selectable(heading, box);
    // Version and title come straight from the change log, so they are shown as plain text and
    // never read as markup. The items below can be rich text because toHtml escapes them.
    title->setTextFormat(Qt::PlainText);
    title->setFont(scaled(box->font(), 1.1, true));
    column->addWidget(title);
    for (const QString& bullet : entry.bullets) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* dot = new QLabel(QStringLiteral("•"), box);
        dot->setAlignment(Qt::AlignTop);
        // Top alignment keeps the dot beside the first line when the item wraps over several.
        row->addWidget(dot, 0, Qt::AlignTop);
        QLabel* text = selectable(toHtml(WhatsNew::styled(bullet)), box);
        text->setTextFormat(Qt::RichText);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    return box;
}

}  // namespace

WhatsNewView::WhatsNewView(const QString& appName, const QList<ChangelogEntry>& entries,
                           std::function<void()> close, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(520, 460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* title = new QLabel(KitText::tr("Quoi de neuf dans ") + appName, this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(scaled(font(), 1.5, true));
    layout->addWidget(title);

    auto* scroll = new QScrollArea(this);
    // The list follows the viewport's width, so long labels wrap; that is what makes it workable
    // to switch the horizontal bar off.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (entries.isEmpty()) {
        QLabel* nothing =
            selectable(KitText::tr("Rien de nouveau à te montrer pour l’instant."), list);
        nothing->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(nothing);
    }
    for (const ChangelogEntry& entry : entries) column->addWidget(entryView(entry, list));
    // Takes up the spare height, so that a short list stays at the top.
    column->addStretch(1);
    // Called once the list has its layout, as QScrollArea requires for the widget to show; the
    // scroll area then owns the list.
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* fermer = new QPushButton(KitText::tr("Fermer"), this);
    fermer->setDefault(true);
    fermer->setAutoDefault(true);
    // The callback is moved into the lambda and so lives as long as the connection; an empty one
    // makes the button do nothing.
    connect(fermer, &QPushButton::clicked, this, [close = std::move(close)] {
        if (close) close();
    });
    buttons->addWidget(fermer);
    layout->addLayout(buttons);
}

}  // namespace vey
