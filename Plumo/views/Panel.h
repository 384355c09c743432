#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace plumo {

// A titled box of the conversion screen: the title above the content, on a rounded ground with
// a thin outline.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Where the content goes, under the title.
    QVBoxLayout* body() const { return body_; }
    // The panel's height beyond its body: the padding, the title and the gap under it.
    int chromeHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_;
    QVBoxLayout* body_;
};

}  // namespace plumo
