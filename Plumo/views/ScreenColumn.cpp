/*
 * Nests the widgets of a screen: a backdrop holds an inner widget, directly or through a scroll
 * area, and the inner widget's row holds a width-limited holder whose layout takes the content. An
 * event filter on the inner widget recomputes the row's side margins at each resize. Callers put
 * the backdrop in their screen and fill the returned column.
 */
#include "ScreenColumn.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plumo {

namespace {

constexpr int kMaxWidth = 960;
constexpr int kPadding = 22;
constexpr int kSpacing = 18;

// Sets the margins of a row from the width of the widget it watches.
class Centring : public QObject {
public:
    // Being a child of the watched widget, the filter lives as long as that widget. The row must
    // belong to it too, as its pointer is kept.
    Centring(QWidget* area, QBoxLayout* row, int maxWidth, int padding)
        : QObject(area), row_(row), maxWidth_(maxWidth), padding_(padding) {
        area->installEventFilter(this);
        // Sets the margins for the present width, without waiting for a first resize.
        follow(area->width());
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            follow(static_cast<QResizeEvent*>(event)->size().width());
        // The resize still has to reach the widget's own handling.
        return false;
    }

private:
    void follow(int width) {
        const QMargins m = row_->contentsMargins();
        // With 960 and 22, a width of 1200 gives (1200 - 960) / 2 = 120 on each side; a width of
        // 800 gives -80, so 22 is kept.
        const int side = std::max(padding_, (width - maxWidth_) / 2);
        if (m.left() != side || m.right() != side)
            row_->setContentsMargins(side, m.top(), side, m.bottom());
    }

    QBoxLayout* row_;
    int maxWidth_;
    int padding_;
};

}  // namespace

void centreColumn(QWidget* area, QBoxLayout* row, int maxWidth, int padding) {
    new Centring(area, row, maxWidth, padding);
}

ScreenColumn ScreenColumn::make(QWidget* owner, bool scrolls) {
    // The window puts each screen on its backdrop: the screen itself stays see-through.
    auto* backdrop = new QWidget(owner);
    auto* holderLayout = new QVBoxLayout(backdrop);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    auto* holder = new QWidget(inner);
    // A comfortable reading width, centred in a wider window.
    holder->setMaximumWidth(kMaxWidth);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    row->addWidget(holder, 1);
    centreColumn(inner, row, kMaxWidth, kPadding);
    if (scrolls) {
        auto* scroll = new QScrollArea;
        // Makes the inner widget follow the viewport's width, so its resizes reach the centring
        // filter.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(inner);
        // setWidget turns the column's own background on: the backdrop is to show through.
        inner->setAutoFillBackground(false);
        holderLayout->addWidget(scroll);
    } else {
        holderLayout->addWidget(inner);
    }
    return {backdrop, column};
}

QLabel* screenTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    QFont font = title->font();
    // A 10 point font becomes 19 points.
    font.setPointSizeF(font.pointSizeF() * 1.9);
    font.setBold(true);
    title->setFont(font);
    title->setAccessibleName(text);
    return title;
}

}  // namespace plumo
