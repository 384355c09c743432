#pragma once

#include "Model.h"

#include "support/ScriptedPanels.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace plumo::test {

// Runs the event loop until the condition holds. The limit is a net against a hung batch only;
// no test depends on how long anything takes.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Holds conversions until the test opens it.
class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int waiting_ = 0;
};

// A model on a support folder and defaults file of the sandbox, with tools the test chooses, four
// processors and scripted panels.
class ModelFixture : public ::testing::Test {
protected:
    Sandbox box;
    QString support = box.path(QStringLiteral("support"));
    std::unique_ptr<QSettings> defaults =
        std::make_unique<QSettings>(box.path(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    // The real tools, as found; a test takes one away to see the model without it.
    Tools::Paths tools = Tools::Paths::found();
    ScriptedPanels panels;
    Model::Environment environment;

    std::unique_ptr<Model> make() {
        environment.findTools = [this] { return tools; };
        environment.panels = &panels;
        environment.batch.processorCount = [] { return 4; };
        return std::make_unique<Model>(support, defaults.get(), environment);
    }

    // Every conversion waits for the gate first.
    void holdConversionsAt(const std::shared_ptr<Gate>& gate) {
        environment.batch.convert = [gate](const PlannedItem& item,
                                           const ConversionSettings& settings,
                                           const Tools::Paths& paths) {
            gate->wait();
            return Batch::convertItem(item, settings, paths);
        };
    }

    // Until the batch has ended and its history write is on disk.
    static bool finishes(Model& model) {
        if (!waitUntil([&] { return !model.running(); })) return false;
        model.flushStores();
        return true;
    }
};

}  // namespace plumo::test
