/*
 * Reads the command line in one pass from left to right, and supplies the help text, the display
 * test and the message for a missing display. A bad --size is recorded in error and reading goes
 * on, so switches after it still count. Texts are translated when they are asked for, so error is
 * in the language installed at the time parse() runs. hasDisplay() looks at environment variables
 * alone and needs no application object.
 */
#include "StartOptions.h"

#include "AppText.h"

#include <QRegularExpression>

namespace plumo {

namespace {

// Takes two numbers joined by "x" or "×", without spaces: "1920x1200" gives 1920 by 1200, "1920 x
// 1200" gives none. Five digits at most keep toInt() within range; "99x500" fits the pattern but
// falls to the limits below.
std::optional<QSize> parseSize(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{2,5})[x×](\\d{2,5})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    // Below the window's own minimum nothing is laid out as it would be; past 8K is a typo.
    if (size.width() < 100 || size.height() < 100 || size.width() > 8192 || size.height() > 8192)
        return std::nullopt;
    return size;
}

}  // namespace

StartOptions StartOptions::parse(const QStringList& arguments) {
    StartOptions parsed;
    // A switch that takes a value moves i forward itself, so that the value is not read again as
    // an operand.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool hasNext = i + 1 < arguments.size();
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            parsed.help = true;
        } else if (argument == QStringLiteral("--version")) {
            parsed.version = true;
        } else if (argument == QStringLiteral("--shortcuts-json")) {
            parsed.shortcutsJson = true;
        } else if (argument == QStringLiteral("--snapshot")) {
            // Without a following argument the switch is ignored.
            if (hasNext) parsed.snapshot = arguments.at(++i);
        } else if (argument == QStringLiteral("--size")) {
            // Only looks ahead; i moves on below, whether the value was good or not. With "--size
            // big a.png", "big" is passed over, a.png stays an operand and size keeps what it had.
            const std::optional<QSize> size = hasNext ? parseSize(arguments.at(i + 1)) : std::nullopt;
            if (!size) {
                parsed.error = AppText::tr(
                    "--size attend une largeur et une hauteur en pixels, par exemple 1920x1200.");
                if (hasNext) ++i;
                continue;
            }
            parsed.size = *size;
            ++i;
        } else if (argument == QStringLiteral("--action")) {
            if (hasNext) parsed.action = arguments.at(++i);
        } else if (argument == QStringLiteral("--dark")) {
            parsed.dark = true;
        } else if (!argument.startsWith(QStringLiteral("--"))) {
            // Files and links land here, and so does a word with a single dash other than "-h". An
            // unknown switch starting with "--" matches no branch and is passed over.
            parsed.operands.append(argument);
        }
    }
    return parsed;
}

// The "1000x820" in this text repeats the initial value of StartOptions::size by hand; the two
// have to change together.
QString StartOptions::helpText() {
    return AppText::tr(
        "Utilisation : plumo [FICHIER… | LIEN…]\n"
        "Convertit images, vidéos et sons sur ton ordinateur. Les fichiers donnés rejoignent la "
        "liste de la fenêtre ;\n"
        "si Plumo est déjà ouvert, ils lui sont passés.\n"
        "\n"
        "  plumo://convert?file=…&preset=…  des fichiers de Téléchargements, Documents, Bureau,\n"
        "                                   Images ou Vidéos, avec un préréglage\n"
        "  plumo://update                   recherche les mises à jour\n"
        "\n"
        "Options :\n"
        "  --snapshot FICHIER.png   dessine la fenêtre dans une image, puis s’arrête\n"
        "  --size LxH               taille de l’image (1000x820 par défaut)\n"
        "  --dark                   avec l’apparence sombre\n"
        "  --shortcuts-json         écrit la liste des raccourcis en JSON\n"
        "  --action NOM             une commande des menus de la fenêtre ouverte\n"
        "  --version                affiche la version\n"
        "  -h, --help               affiche cette aide\n"
        "\n"
        "Pour convertir sans fenêtre : plumo-cli --help\n");
}

bool hasDisplay() {
    // Qt allows options after a colon, so only the part before it is compared: "xcb:option" counts
    // as "xcb".
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0);
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // None, or a list ("wayland;xcb") that Qt tries in turn.
    if (platform.isEmpty() || platform.contains(QLatin1Char(';'))) return x11 || wayland;
    if (platform == QStringLiteral("xcb")) return x11;
    // A prefix, so that variants such as "wayland-egl" count as Wayland too.
    if (platform.startsWith(QStringLiteral("wayland"))) return wayland;
    return true;
}

QString noDisplayMessage() {
    return AppText::tr(
        "Plumo n’a pas d’écran où ouvrir sa fenêtre (ni DISPLAY ni WAYLAND_DISPLAY) : lance-le "
        "depuis ta session de bureau, ou convertis avec plumo-cli.");
}

}  // namespace plumo
