/*
 * Prints where `cwebp` and `ffmpeg` were found, one `name: path` line each. A missing tool reads
 * `absent` and still gives 0, so scripts must read the text; status 2 is kept for a stray
 * argument.
 */
#include "Commands.h"

#include "CliText.h"

#include "HelpText.h"

#include "base/Tools.h"

namespace plumo::cli {

int toolsCommand(const QStringList& args) {
    if (args == QStringList{QStringLiteral("--help")} ||
        args == QStringList{QStringLiteral("-h")}) {
        out(commandHelp(*command(QStringLiteral("tools"))).trimmed());
        return 0;
    }
    if (!args.isEmpty()) {
        err(CliText::tr("« tools » ne prend pas d’argument."));
        return 2;
    }
    const Tools::Paths paths = Tools::Paths::found();
    out(QStringLiteral("cwebp: ") + paths.cwebp.value_or(QStringLiteral("absent")));
    out(QStringLiteral("ffmpeg: ") + paths.ffmpeg.value_or(QStringLiteral("absent")));
    return 0;
}

}  // namespace plumo::cli
