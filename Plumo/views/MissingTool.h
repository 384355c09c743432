#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace plumo {

// A note about a missing tool: its message and, when the message has an install page, a link
// "Comment l’installer" to it.
class MissingTool : public QWidget {
    Q_OBJECT
public:
    explicit MissingTool(const QString& message, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const { return message_; }
    // The install page linked, empty when there is none.
    QString helpPage() const;

private:
    QString message_;
    QLabel* text_;
    QLabel* link_;
};

// The rich text of a "Comment l’installer" link to a page.
QString installLink(const QString& page);

// Opens an install page in the browser; only the web pages of the tools are ever handed over.
void openHelpPage(const QString& page);

}  // namespace plumo
