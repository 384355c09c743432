/*
 * Shows a message about a missing tool with a link to its install page, and provides the two link
 * helpers on their own. The page isn't stored: it is looked up from the current message whenever
 * it is needed, so text and link can't drift apart.
 */
#include "MissingTool.h"

#include "ViewText.h"

#include "Fonts.h"

#include "base/Tools.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace plumo {

QString installLink(const QString& page) {
    // Escaping keeps the address inside the href attribute: an "&" becomes "&amp;" and a quote
    // can't end it early.
    return ViewText::tr("<a href=\"%1\">Comment l’installer</a>").arg(page.toHtmlEscaped());
}

void openHelpPage(const QString& page) {
    const QUrl url(page);
    // An address with another scheme, such as file, is ignored without any notice.
    if (url.scheme() == QStringLiteral("https") || url.scheme() == QStringLiteral("http"))
        QDesktopServices::openUrl(url);
}

MissingTool::MissingTool(const QString& message, QWidget* parent)
    : QWidget(parent), text_(new QLabel(this)), link_(new QLabel(this)) {
    // As wide as its row allows: a long message reads badly in a narrow column.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    text_->setWordWrap(true);
    text_->setForegroundRole(QPalette::PlaceholderText);
    text_->setFont(Fonts::caption(font()));
    link_->setFont(Fonts::caption(font()));
    link_->setTextFormat(Qt::RichText);
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link_->setFocusPolicy(Qt::StrongFocus);
    link_->setAccessibleName(ViewText::tr("Comment l’installer"));
    connect(link_, &QLabel::linkActivated, this, &openHelpPage);
    column->addWidget(text_);
    column->addWidget(link_);
    setMessage(message);
}

// message_ must be set before helpPage() is called, since the lookup reads it. A message without a
// page empties and hides the link.
void MissingTool::setMessage(const QString& message) {
    message_ = message;
    text_->setText(message);
    text_->setAccessibleName(message);
    const QString page = helpPage();
    link_->setText(page.isEmpty() ? QString() : installLink(page));
    link_->setVisible(!page.isEmpty());
}

QString MissingTool::helpPage() const { return Tools::help(message_).value_or(QString()); }

}  // namespace plumo
