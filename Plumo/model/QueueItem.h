#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace plumo {

// One file of the conversion screen's queue.
struct QueueItem {
    class State {
    public:
        enum class Case { done, failed, waiting, working };

        // Converted into `output`; `saving` is the history entry's ("−75 %").
        static State done(QString output, std::optional<QString> saving) {
            return State(Case::done, std::move(output), std::move(saving));
        }
        // Not converted; the text is the entry's error.
        static State failed(QString text) { return State(Case::failed, std::move(text), {}); }
        static State waiting() { return State(Case::waiting, {}, {}); }
        static State working() { return State(Case::working, {}, {}); }

        Case kind() const { return case_; }
        bool is(Case c) const { return case_ == c; }
        // done: the output path.
        const QString& output() const { return text_; }
        // done: the saving, if known.
        const std::optional<QString>& saving() const { return saving_; }
        // failed: the error text.
        const QString& text() const { return text_; }

        bool operator==(const State&) const = default;

    private:
        State(Case c, QString text, std::optional<QString> saving)
            : case_(c), text_(std::move(text)), saving_(std::move(saving)) {}

        Case case_;
        QString text_;
        std::optional<QString> saving_;
    };

    QUuid id = QUuid::createUuid();
    // The file's absolute, standardized path.
    QString url;
    State state = State::waiting();

    bool operator==(const QueueItem&) const = default;
};

}  // namespace plumo
