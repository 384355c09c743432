#include "ScreenColumn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace plumo {

namespace {

constexpr int kMaxWidth = 720;
constexpr int kPadding = 22;
constexpr int kSpacing = 18;

}  // namespace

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
    holder->setMaximumWidth(kMaxWidth);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    row->addWidget(holder, 1);
    row->addStretch(0);
    if (scrolls) {
        auto* scroll = new QScrollArea;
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
    font.setPointSizeF(font.pointSizeF() * 1.9);
    font.setBold(true);
    title->setFont(font);
    title->setAccessibleName(text);
    return title;
}

}  // namespace plumo
