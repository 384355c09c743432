#pragma once

#include "whatsnew/ChangelogEntry.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace vey {

// The content of the "Quoi de neuf" window: a title, the entries, a "Fermer" button.
class WhatsNewView : public QWidget {
    Q_OBJECT
public:
    WhatsNewView(const QString& appName, const QList<ChangelogEntry>& entries,
                 std::function<void()> close, QWidget* parent = nullptr);
};

}  // namespace vey
