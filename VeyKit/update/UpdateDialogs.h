#pragma once

#include <QString>

#include <functional>

namespace vey {

// The object name of every update message box, so that the application can find the one open.
inline QString updateDialogName() { return QStringLiteral("updateDialog"); }

// The update controller's own dialogs; the application shows them, tests script them.
class UpdateDialogs {
public:
    virtual ~UpdateDialogs() = default;
    // A plain notice ("you have the latest version", "ready: installs when you quit").
    virtual void inform(const QString& text) = 0;
    // A refusal or a failure.
    virtual void fail(const QString& text) = 0;
    // A newer version exists: `answer(true)` downloads it.
    virtual void offer(const QString& text, std::function<void(bool)> answer) = 0;
};

// The same as message boxes over the application's windows.
class MessageBoxUpdateDialogs : public UpdateDialogs {
public:
    void inform(const QString& text) override;
    void fail(const QString& text) override;
    void offer(const QString& text, std::function<void(bool)> answer) override;
};

}  // namespace vey
