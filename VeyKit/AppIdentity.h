#pragma once

#include <QColor>
#include <QString>

namespace vey {

// Who an application of ours is, as the chrome shows it.
struct AppIdentity {
    // The background patterns of the maker's applications; raw values are the case names.
    enum class Texture { notch, notebook, blueprint, filmStrip, dots, ledger, bubbles, morph };

    QString name;
    QColor accent;
    Texture texture = Texture::morph;

    // The kit's record for Plumo.
    static AppIdentity plumo();

    bool operator==(const AppIdentity&) const = default;
};

QString textureName(AppIdentity::Texture texture);

}  // namespace vey
