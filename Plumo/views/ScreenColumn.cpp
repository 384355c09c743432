#include "ScreenColumn.h"

#include "AppBackdrop.h"
#include "AppIdentity.h"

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
    auto* backdrop = new vey::AppBackdrop(vey::AppIdentity::plumo(), QPalette::Base, owner);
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
        backdrop->setContent(scroll);
    } else {
        backdrop->setContent(inner);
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
