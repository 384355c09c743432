#include "Commands.h"

#include "CliText.h"
#include "FileArgument.h"
#include "HelpText.h"
#include "ConversionStart.h"
#include "OptionTable.h"
#include "WatchModule.h"

#include "base/Language.h"

#include <QCoreApplication>

namespace {

using namespace plumo::cli;

// The program's own options, before any command: help, version, and the texts the build
// installs (man page, completions), made from the same table as the help.
int programOption(const QStringList& args) {
    const QString& first = args.first();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        out(programHelp().trimmed());
        return 0;
    }
    if (first == QLatin1String("--version") || first == QLatin1String("-V")) {
        out(versionText());
        return 0;
    }
    if (first == QLatin1String("--man") && args.size() == 1) {
        out(manPage().trimmed());
        return 0;
    }
    if (first == QLatin1String("--completion") && args.size() == 2) {
        const QString script = completionScript(args[1]);
        if (!script.isEmpty()) {
            out(script.trimmed());
            return 0;
        }
    }
    err(CliText::tr("Option inconnue : %1\n« plumo-cli --help » montre l’utilisation.")
            .arg(first));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Plumo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLUMO_VERSION));
    plumo::Language::install(plumo::Language::fromEnvironment(), true);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        err(programHelp().trimmed());
        return 2;
    }
    if (args.first().startsWith(QLatin1Char('-'))) return programOption(args);
    const QString command = args.takeFirst();
    // `convert` and `watch` start their zygote (or libvips here) and `info` its libvips
    // themselves, once their arguments are parsed; the others read no image.
    const bool converting =
        command == QLatin1String("convert") || command == QLatin1String("watch");
    if (!converting) removeLeftovers();
    int status = 2;
    if (command == QLatin1String("convert"))
        status = convertCommand(args);
    else if (command == QLatin1String("info"))
        status = infoCommand(args);
    else if (command == QLatin1String("tools"))
        status = toolsCommand(args);
    else if (command == QLatin1String("presets"))
        status = presetsCommand(args);
    else if (command == QLatin1String("watch"))
        status = watchFromModule(args);
    else
        err(CliText::tr("Commande inconnue : %1\n« plumo-cli --help » montre l’utilisation.")
                .arg(command));
    // Its workers and their zygote end before this program does.
    stopConverting();
    return status;
}
