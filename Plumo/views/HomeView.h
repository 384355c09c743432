#pragma once

#include <QScrollArea>

class QLabel;

namespace plumo {

class DropZone;
class Greeting;
class Model;
class QueuePanel;
class SettingsPanel;

// The conversion screen: the greeting and the last batch's summary, the drop zone, the
// settings, and the queue once it holds a file.
class HomeView : public QScrollArea {
    Q_OBJECT
public:
    explicit HomeView(Model& model, QWidget* parent = nullptr);

    Greeting* greeting() const { return greeting_; }
    QLabel* summary() const { return summary_; }
    DropZone* dropZone() const { return drop_; }
    SettingsPanel* settingsPanel() const { return settings_; }
    QueuePanel* queuePanel() const { return queue_; }

    static constexpr int maxWidth = 960;

private:
    void displaySummary();

    Model& model_;
    Greeting* greeting_;
    QLabel* summary_;
    DropZone* drop_;
    SettingsPanel* settings_;
    QueuePanel* queue_;
};

}  // namespace plumo
