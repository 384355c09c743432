#include "Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace plumo::Language {

namespace {

// "fr_CA.UTF-8@euro" → "fr_CA"; the language code alone is what is before '_'.
QString localeName(const QString& value) {
    QString name = value;
    for (const QChar end : {QLatin1Char('.'), QLatin1Char('@')}) {
        const qsizetype at = name.indexOf(end);
        if (at >= 0) name.truncate(at);
    }
    return name;
}

QString languageCode(const QString& name) {
    return name.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
}

// The locale of a French or English name; its country when it names one ("en_GB"), the
// language's usual one otherwise.
QLocale localeOf(const QString& name, QLocale::Language language) {
    const QLocale named(name);
    if (named.language() == language) return named;
    return language == QLocale::French ? QLocale(QLocale::French, QLocale::France)
                                       : QLocale(QLocale::English, QLocale::UnitedStates);
}

QLocale fromName(const QString& value) {
    const QString name = localeName(value);
    const QString code = languageCode(name);
    if (code == QLatin1String("fr")) return localeOf(name, QLocale::French);
    return localeOf(code == QLatin1String("en") ? name : QString(), QLocale::English);
}

QTranslator& english() {
    static QTranslator translator;
    return translator;
}

QTranslator& qtFrench() {
    static QTranslator translator;
    return translator;
}

}  // namespace

QLocale choose(const Variable& variable) {
    // The locale of messages: the first of these that is set.
    QString messages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = variable(name);
        if (!messages.isEmpty()) break;
    }
    // As gettext: under the C locale LANGUAGE is ignored, so that `LANG=C program` is English
    // whatever the session's list of languages.
    // (C.UTF-8 is a locale of its own for gettext: the list counts there.)
    const bool cLocale = messages.isEmpty() || messages == QLatin1String("C") ||
                         messages == QLatin1String("POSIX");
    if (!cLocale) {
        // The first language of the list that Plumo speaks; one it does not speak is passed over.
        for (const QString& entry :
             variable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            const QString code = languageCode(localeName(entry));
            if (code == QLatin1String("fr") || code == QLatin1String("en")) return fromName(entry);
        }
    }
    return fromName(messages);
}

QLocale fromEnvironment() {
    return choose([](const char* name) { return qEnvironmentVariable(name); });
}

void install(const QLocale& locale, bool qtToo) {
    QLocale::setDefault(locale);
    QCoreApplication::removeTranslator(&english());
    QCoreApplication::removeTranslator(&qtFrench());
    if (locale.language() == QLocale::French) {
        if (qtToo && qtFrench().load(QStringLiteral("qtbase_fr"),
                                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qtFrench());
        return;
    }
    if (english().load(QStringLiteral(":/i18n/plumo_en.qm")))
        QCoreApplication::installTranslator(&english());
}

bool french() {
    return QLocale().language() == QLocale::French;
}

}  // namespace plumo::Language
