#pragma once

#include "Panels.h"

#include <deque>
#include <optional>
#include <vector>

namespace plumo::test {

// Panels that answer from a script, in order, and note what they were asked. An empty script
// cancels.
class ScriptedPanels : public Panels {
public:
    std::deque<std::optional<QStringList>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::vector<OpenPanelRequest> opened;
    std::vector<SavePanelRequest> saved;

    std::optional<QStringList> open(const OpenPanelRequest& request) override {
        opened.push_back(request);
        return next(openAnswers);
    }

    std::optional<QString> save(const SavePanelRequest& request) override {
        saved.push_back(request);
        return next(saveAnswers);
    }

private:
    template <class T>
    static std::optional<T> next(std::deque<std::optional<T>>& answers) {
        if (answers.empty()) return std::nullopt;
        std::optional<T> answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

}  // namespace plumo::test
