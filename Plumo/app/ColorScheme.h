#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QVariant>

#include <functional>
#include <optional>

namespace plumo {

// The desktop's light or dark choice, from the XDG desktop portal (org.freedesktop.appearance
// color-scheme), asked without waiting and followed while the application runs.
class ColorScheme : public QObject {
    Q_OBJECT

public:
    // `apply(dark)` is called with each answer and each change the desktop announces.
    explicit ColorScheme(std::function<void(bool dark)> apply, QObject* parent = nullptr);

    // 1 is "prefer dark", 2 "prefer light", 0 no preference: none for that one.
    static std::optional<bool> prefersDark(const QVariant& value);

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    std::function<void(bool)> apply_;
};

}  // namespace plumo
