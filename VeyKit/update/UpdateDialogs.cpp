/*
 * Shows the update texts in message boxes over the active window. box builds each one, and the
 * three methods add the buttons and call open(), which returns at once; the answer to an offer
 * therefore arrives later, through the finished signal.
 */
#include "update/UpdateDialogs.h"

#include "KitText.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace vey {

namespace {

QMessageBox* box(QMessageBox::Icon icon, const QString& text) {
    auto* message = new QMessageBox(icon, KitText::tr("Mises à jour"), text,
                                    QMessageBox::NoButton, QApplication::activeWindow());
    message->setTextFormat(Qt::PlainText);  // versions and errors come from the network
    // The box deletes itself once closed, so no caller keeps or frees it.
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->setObjectName(updateDialogName());
    return message;
}

}  // namespace

void MessageBoxUpdateDialogs::inform(const QString& text) {
    QMessageBox* message = box(QMessageBox::Information, text);
    message->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    message->open();
}

void MessageBoxUpdateDialogs::fail(const QString& text) {
    QMessageBox* message = box(QMessageBox::Warning, text);
    message->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    message->open();
}

void MessageBoxUpdateDialogs::offer(const QString& text, std::function<void(bool)> answer) {
    QMessageBox* message = box(QMessageBox::Question, text);
    QPushButton* download =
        message->addButton(KitText::tr("Télécharger"), QMessageBox::AcceptRole);
    message->addButton(KitText::tr("Plus tard"), QMessageBox::RejectRole);
    message->setDefaultButton(download);
    // Any way of closing other than the download button, Escape included, answers false. The
    // deletion on close is deferred, so both pointers are still valid when this runs.
    QObject::connect(message, &QMessageBox::finished, message,
                     [message, download, answer] { answer(message->clickedButton() == download); });
    message->open();
}

}  // namespace vey
