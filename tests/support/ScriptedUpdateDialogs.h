#pragma once

#include "update/UpdateDialogs.h"

#include <QStringList>

namespace plumo::test {

// The update controller's dialogs, recorded; an offer is answered with `accept`.
struct ScriptedUpdateDialogs : vey::UpdateDialogs {
    QStringList informed, failures, offers;
    bool accept = true;
    void inform(const QString& text) override { informed << text; }
    void fail(const QString& text) override { failures << text; }
    void offer(const QString& text, std::function<void(bool)> answer) override {
        offers << text;
        answer(accept);
    }
};

}  // namespace plumo::test
