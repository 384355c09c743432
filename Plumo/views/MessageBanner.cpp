/*
 * Shows the model's current message as a rich text label. Clicks, keys and the help link dismiss
 * it by clearing the message in the model, not by hiding the label; display() then follows
 * messageChanged, so the model alone decides whether the banner is visible.
 */
#include "MessageBanner.h"

#include "ViewText.h"

#include "MissingTool.h"
#include "Model.h"

#include "base/Tools.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace plumo {

MessageBanner::MessageBanner(Model& model, QWidget* parent) : QLabel(parent), model_(model) {
    setObjectName(QStringLiteral("messageBanner"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::RichText);
    setMargin(8);
    setFocusPolicy(Qt::StrongFocus);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setToolTip(ViewText::tr("Cliquer pour masquer ce message"));
    setStyleSheet(QStringLiteral("#messageBanner { background: rgba(255, 149, 0, 31); }"));
    connect(this, &QLabel::linkActivated, this, [this](const QString& page) {
        openHelpPage(page);
        model_.setMessage(std::nullopt);
    });
    connect(&model_, &Model::messageChanged, this, &MessageBanner::display);
    display();
}

void MessageBanner::display() {
    const std::optional<QString>& message = model_.message();
    setVisible(message.has_value());
    if (!message) return;
    // The label renders HTML, so the message is escaped first: "a < b" becomes "a &lt; b". The
    // link is added afterwards, or its tags would be escaped too.
    QString html = message->toHtmlEscaped();
    if (const std::optional<QString> help = Tools::help(message))
        html += QStringLiteral("<br>") + installLink(*help);
    setText(html);
    setAccessibleName(*message);
}

void MessageBanner::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first because a link is activated on release; the message is cleared
    // after that.
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) model_.setMessage(std::nullopt);
}

void MessageBanner::keyPressEvent(QKeyEvent* event) {
    // The keyboard's way to dismiss it: Escape, or Space on the focused banner.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Space) {
        model_.setMessage(std::nullopt);
        return;
    }
    // Other keys go on to QLabel, which handles keyboard access to the link.
    QLabel::keyPressEvent(event);
}

}  // namespace plumo
