#include "Commands.h"

#include "batch/Workers.h"
#include "batch/Zygote.h"

#include <QCoreApplication>

#include <vips/vips.h>

#include <vips/vector.h>

#include <cstring>

namespace {

const char* const kUsage =
    "Utilisation :\n"
    "  plumo-cli convert [options] FICHIER...\n"
    "  plumo-cli info FICHIER [--json]\n"
    "  plumo-cli presets list|show ID|export ID FICHIER|import FICHIER...\n"
    "  plumo-cli tools\n";

}  // namespace

int main(int argc, char** argv) {
    // The hidden worker command (batch/Workers.h), before anything else: no Qt application, no
    // thread yet.
    if (argc == 2 && std::strcmp(argv[1], "worker") == 0) return plumo::Workers::serve();
    // `convert` converts in workers forked from a zygote, which starts libvips meanwhile: this
    // process then decodes nothing itself and needs no libvips.
    const bool zygote =
        argc >= 2 && std::strcmp(argv[1], "convert") == 0 && plumo::Zygote::start();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Plumo"));
    if (!zygote) {
        if (VIPS_INIT(argv[0]) != 0) {
            plumo::cli::err(QStringLiteral("libvips ne démarre pas."));
            return 1;
        }
        // liborc's vector code crashes when several pipelines build and free programs at once.
        vips_vector_set_enabled(FALSE);
    }
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        plumo::cli::out(QString::fromUtf8(kUsage).trimmed());
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.takeFirst();
    int status = 2;
    if (command == QLatin1String("convert")) status = plumo::cli::convertCommand(args);
    else if (command == QLatin1String("info")) status = plumo::cli::infoCommand(args);
    else if (command == QLatin1String("tools")) status = plumo::cli::toolsCommand(args);
    else if (command == QLatin1String("presets")) status = plumo::cli::presetsCommand(args);
    else plumo::cli::err(QStringLiteral("Commande inconnue : %1\n").arg(command) + QString::fromUtf8(kUsage).trimmed());
    // Its workers and their zygote end before this program does.
    if (zygote) plumo::Zygote::stop();
    else vips_shutdown();
    return status;
}
