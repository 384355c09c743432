/*
 * Defines the application's keyboard shortcuts once, for the menus and for a JSON listing. Each
 * accessor returns a reference to a static built on its first call, so the titles keep the
 * language in force at that moment.
 */
#include "Shortcuts.h"

#include "AppText.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace plumo {

QString Shortcut::label() const {
    // Character 13 is the Return key, which has no printable form, so a symbol stands for it; 'o'
    // gives "Ctrl+O".
    const QString keyText = key == QChar(13) ? QStringLiteral("↩") : QString(key).toUpper();
    return QStringLiteral("Ctrl+") + keyText;
}

size_t qHash(const Shortcut& shortcut, size_t seed) noexcept {
    // Hashing has_value() as well keeps a shortcut without a screen distinct from one whose screen
    // is an empty string.
    return qHashMulti(seed, shortcut.title, shortcut.key, shortcut.screen.has_value(),
                      shortcut.screen.value_or(QString()));
}

namespace Shortcuts {

const Shortcut& addFiles() {
    static const Shortcut s{AppText::tr("Ajouter des fichiers…"), QLatin1Char('o'),
                            std::nullopt};
    return s;
}

const Shortcut& convert() {
    static const Shortcut s{AppText::tr("Convertir"), QChar(13), AppText::tr("Convertir")};
    return s;
}

const Shortcut& cheatSheet() {
    static const Shortcut s{AppText::tr("Raccourcis"), QLatin1Char('/'), std::nullopt};
    return s;
}

const std::vector<Shortcut>& all() {
    // The list holds copies, in the order in which json() writes them when given this list.
    static const std::vector<Shortcut> list{addFiles(), convert(), cheatSheet()};
    return list;
}

QByteArray json(const std::vector<Shortcut>& shortcuts) {
    QJsonArray entries;
    for (const Shortcut& shortcut : shortcuts) {
        QJsonObject entry{{QStringLiteral("keys"), shortcut.label()},
                          {QStringLiteral("title"), shortcut.title}};
        // A shortcut without a screen gets no "group" key at all, rather than an empty one.
        if (shortcut.screen) entry.insert(QStringLiteral("group"), *shortcut.screen);
        entries.append(entry);
    }
    // QJsonObject keeps keys sorted and never escapes "/".
    const QJsonObject root{{QStringLiteral("app"), QStringLiteral("plumo")},
                           {QStringLiteral("shortcuts"), entries}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace Shortcuts

}  // namespace plumo
