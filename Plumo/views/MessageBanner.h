#pragma once

#include <QLabel>

namespace plumo {

class Model;

// The model's message across the top of the window, with "Comment l’installer" when the message
// is about a missing tool; a click anywhere on it dismisses it.
class MessageBanner : public QLabel {
    Q_OBJECT
public:
    explicit MessageBanner(Model& model, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void display();

    Model& model_;
};

}  // namespace plumo
