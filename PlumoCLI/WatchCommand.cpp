/*
 * Runs the watch service in the foreground until a signal ends it, or edits the stored list of
 * folders. `watchCommand` chooses from the first argument: the edits go through `WatchStore` and
 * return at once, anything else is parsed as options and leads to `runWatch`. There, each result
 * the service records joins `History` and is then printed, while problems go through `err`.
 * Signals travel from the handler through `signalPipe` to a notifier in the event loop, so
 * `catchSignals` must run before that notifier is made. Bad arguments give 2, and work that could
 * not be done gives 1.
 */
#include "Commands.h"

#include "CliText.h"
#include "ConversionStart.h"
#include "HelpText.h"
#include "JsonLine.h"
#include "OptionTable.h"

#include "base/FilePaths.h"
#include "base/Json.h"
#include "base/SupportFolder.h"
#include "batch/HistoryStore.h"
#include "batch/HistoryWriter.h"
#include "presets/PresetLibrary.h"
#include "watch/WatchService.h"
#include "watch/WatchStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSocketNotifier>
#include <QSysInfo>

#include <algorithm>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

// `plumo-cli watch`: the watched folders of the window, converted without it until a signal
// stops the service; and the edits of their list.
namespace plumo::cli {

namespace {

// The command's help, from the option table like every other command's.
QString watchUsage() { return commandHelp(*command(QStringLiteral("watch"))).trimmed(); }

// Returns the status itself so that a parser can end with `return usage(...)`. An empty problem
// shows the help alone.
int usage(const QString& problem) {
    if (!problem.isEmpty()) err(problem);
    err(watchUsage());
    return 2;
}

// The path is cleaned as text: from /home/u, `photos/../photos/` becomes /home/u/photos. Symbolic
// links are not resolved. `addFolder` stores this form and `removeFolder` looks for it, so both
// must build it the same way.
QString absoluteFolder(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString unreadableList(const WatchStore& store) {
    return CliText::tr("La liste des dossiers surveillés (%1) est illisible.").arg(store.file());
}

// The signals reach the event loop through a pipe: a handler may only write.
int signalPipe[2] = {-1, -1};

extern "C" void onWatchSignal(int signal) {
    // Only async-signal-safe calls are allowed here, which rules out Qt, allocation and `err`. The
    // signal's number is the whole message, and it fits in one byte.
    const unsigned char byte = static_cast<unsigned char>(signal);
    (void)!::write(signalPipe[1], &byte, 1);
}

void catchSignals() {
    // Non-blocking at both ends: a full pipe cannot hang the handler, and the reading loop in
    // `runWatch` stops when the pipe is empty. If the pipe cannot be made, no handler is installed
    // and SIGINT and SIGTERM keep the action they had.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = onWatchSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // Writing to a pipe whose reader has gone then fails with an error instead of ending the
    // service.
    std::signal(SIGPIPE, SIG_IGN);
}

QString resultLine(const HistoryEntry& entry, bool json) {
    if (json) return QString::fromUtf8(Json::encodePlain(HistoryStore::toJson(entry)));
    // An entry with an output is a success, shown as source, arrow, output, with the saving in
    // brackets when there is one. Without an output it is a failure, shown with its error.
    if (entry.output) {
        QString line = entry.source + QStringLiteral(" → ") + *entry.output;
        if (const auto saving = entry.saving()) line += QStringLiteral(" (") + *saving + u')';
        return line;
    }
    return CliText::tr("%1 : %2").arg(entry.source,
                                      entry.error.value_or(CliText::tr("erreur inconnue")));
}

// The window's history, which every result joins, written off the main thread.
class History {
public:
    History()
        : store_(SupportFolder::file(QStringLiteral("history.json"))),
          entries_(store_.load()),
          writer_(store_) {}

    // Said once, before watching: a history that does not load is kept aside at the first save.
    std::optional<QString> problem() const {
        // The caller prints this and carries on, as an unreadable history does not prevent
        // watching.
        if (!store_.loadFailed()) return std::nullopt;
        return store_.unreadableMessage();
    }

    // Newest first; no more than the file keeps, however long the service runs.
    void record(const HistoryEntry& entry) {
        // One place is left for the new entry. With a limit of 100 and 100 entries held, the
        // newest 99 stay and the oldest goes; with 3 held, all 3 stay.
        const auto kept = std::min(entries_.size(), size_t(HistoryStore::limit - 1));
        std::vector<HistoryEntry> entries;
        entries.reserve(kept + 1);
        entries.push_back(entry);
        entries.insert(entries.end(), entries_.begin(), entries_.begin() + qsizetype(kept));
        entries_ = std::move(entries);
        // The whole list is handed over each time, not just the new entry, so `entries_` must hold
        // everything the file should keep.
        writer_.save(entries_);
    }

private:
    // Members are initialised in this order: `entries_` is loaded from `store_` and `writer_` is
    // built on it, so `store_` has to come first.
    HistoryStore store_;
    std::vector<HistoryEntry> entries_;
    HistoryWriter writer_;
};

int runWatch(bool json, std::optional<int> jobs) {
    SupportFolder::ensure();
    QSettings defaults(QStringLiteral("Plumo"), QStringLiteral("Plumo"));
    const PresetLibrary library(PresetStore::standard());
    const Tools::Paths tools = Tools::Paths::found();
    // `history`, `library` and `ownLimit` are reached by reference or bare pointer from the
    // environment given to the service. They are declared before `service` so that they are
    // destroyed after it.
    History history;
    std::unique_ptr<ConversionLimit> ownLimit;
    WatchService::Environment environment;
    // Without a number of jobs, the environment keeps its default limit.
    if (jobs) {
        ownLimit = std::make_unique<ConversionLimit>(*jobs);
        environment.batch.limit = ownLimit.get();
    }
    // The paths found at the start are copied into the lambda and serve for the whole run; a tool
    // installed meanwhile is seen at the next launch.
    environment.tools = [tools] { return tools; };
    environment.preset = [&library](const QString& id) { return library.byID(id); };
    environment.record = [&history, json](const HistoryEntry& entry) {
        history.record(entry);
        out(resultLine(entry, json));
    };
    // Done ahead of the service's start, so a signal that comes during it waits in the pipe and is
    // read once the event loop runs.
    catchSignals();
    WatchService service(SupportFolder::path(), &defaults, std::move(environment));
    QObject::connect(&service, &WatchService::problem, [](const QString& text) { err(text); });
    QObject::connect(&service, &WatchService::resolved,
                     [](const QString&, const QString& text) { err(text); });
    QObject::connect(&service, &WatchService::alreadyConverted,
                     [json](const QString& source, const QString& output) {
                         out(json ? QString::fromUtf8(alreadyConvertedJsonLine(source, output))
                                  : CliText::tr("%1 : %2").arg(source, alreadyConvertedText(output)));
                     });
    // The connections above come first, so that what the service reports while starting is printed
    // too.
    service.start();
    if (service.watchedElsewhere()) return 1;
    if (service.store().loadFailed()) {
        err(unreadableList(service.store()));
        return 1;
    }
    // Unlike an unreadable list of folders, this is only a warning.
    if (const auto problem = history.problem()) err(*problem);
    if (service.watched().empty()) {
        err(
            CliText::tr("Aucun dossier n’est surveillé : ajoutez-en un avec « plumo-cli watch "
                           "add DOSSIER »."));
        return 1;
    }
    const qsizetype count = qsizetype(service.watched().size());
    err((count == 1 ? CliText::tr("Surveillance d’un dossier")
                    : CliText::tr("Surveillance de %1 dossiers").arg(count)) +
        CliText::tr(" ; Ctrl-C pour arrêter."));

    // First signal: no new file, the files taken finish. Second: those conversions stop too.
    int signals = 0;
    int lastSignal = 0;
    bool forced = false;
    // Ends the event loop once a stop was asked for and nothing is left to wait for. After one
    // signal that means no busy file in the ledger and no notice in flight; after a forced stop
    // only running conversions count. Before any signal it does nothing, so an idle service keeps
    // watching.
    const auto quitWhenIdle = [&] {
        if (signals == 0) return;
        const bool idle = forced
                              ? service.conversions() == 0
                              : service.ledger().busy.isEmpty() && service.noticesInFlight() == 0;
        if (idle) QCoreApplication::exit(0);
    };
    QObject::connect(&service, &WatchService::ledgerChanged, quitWhenIdle);
    QObject::connect(&service, &WatchService::conversionsChanged, quitWhenIdle);
    QObject::connect(&service, &WatchService::noticesInFlightChanged, quitWhenIdle);
    std::unique_ptr<QSocketNotifier> notifier;
    // Still -1 when the pipe could not be made; there is then nothing to listen to.
    if (signalPipe[0] >= 0) {
        notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [&] {
            unsigned char byte = 0;
            // One activation may stand for several signals, so the pipe is read until it is empty.
            // Two quick Ctrl-C give two bytes, and both stages of the stop run in this loop.
            while (::read(signalPipe[0], &byte, 1) == 1) {
                lastSignal = byte;
                ++signals;
                if (signals == 1) {
                    err(
                        CliText::tr("Arrêt : les fichiers pris se terminent ; un second signal "
                                       "arrête les conversions en cours."));
                    service.stop(false);
                } else if (!forced) {
                    err(
                        CliText::tr("Arrêt immédiat : les conversions en cours sont "
                                       "abandonnées."));
                    // Set before the stop, because `quitWhenIdle` may be called from signals the
                    // service emits during it and must already use the forced test. Later signals
                    // change only the count and `lastSignal`.
                    forced = true;
                    service.stop(true);
                }
            }
            // If nothing was under way, no change need follow to trigger the check, so it is made
            // here as well.
            quitWhenIdle();
        });
    }
    const int status = QCoreApplication::exec();
    service.saveWatchEvent();
    // The shell's convention for a program ended by a signal: 130 for SIGINT (2), 143 for SIGTERM
    // (15). A stop after a single signal returns the loop's own 0.
    if (forced) return 128 + lastSignal;
    return status;
}

int addFolder(const QStringList& args) {
    QString folderArg;
    std::optional<QString> presetArg;
    // Options and the folder may come in either order, and the last `--preset` wins. A lone `-`
    // counts as a folder name, not an option.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--preset") || a == QLatin1String("-p")) {
            if (i + 1 >= args.size())
                return usage(CliText::tr("--preset attend un préréglage."));
            presetArg = args[++i];
        } else if (a.startsWith(QLatin1String("--preset="))) {
            // `--preset=` is 9 characters long, so `--preset=web-webp` leaves `web-webp`.
            presetArg = a.mid(9);
        } else if (a.startsWith(u'-') && a != QLatin1String("-")) {
            return usage(CliText::tr("Option inconnue : %1").arg(a));
        } else if (folderArg.isEmpty()) {
            folderArg = a;
        } else {
            return usage(CliText::tr("Un seul dossier à la fois."));
        }
    }
    if (folderArg.isEmpty()) return usage(CliText::tr("Quel dossier surveiller ?"));
    const QString path = absoluteFolder(folderArg);
    if (!QFileInfo(path).isDir()) {
        err(CliText::tr("Le dossier « %1 » n’existe pas.").arg(path));
        return 2;
    }
    const PresetLibrary library(PresetStore::standard());
    // The default depends on the tools present: WebP if `cwebp` is found, JPEG otherwise. An
    // explicit preset replaces it.
    QString presetID =
        Tools::cwebp().has_value() ? QStringLiteral("web-webp") : QStringLiteral("web-jpeg");
    if (presetArg) {
        const std::optional<Preset> preset = library.find(*presetArg);
        if (!preset) {
            err(CliText::tr("Préréglage inconnu : %1 (« plumo-cli presets list » les montre).")
                    .arg(*presetArg));
            return 2;
        }
        // The argument goes through `find`, but the list stores the preset's id, which `byID`
        // looks up later.
        presetID = preset->id;
    }
    WatchStore store = WatchStore::standard();
    std::vector<WatchedFolder> folders = store.load();
    for (const WatchedFolder& f : folders) {
        // Adding a folder twice counts as success and writes nothing; its entry keeps the preset
        // it had, even if another was given.
        if (f.url() == path) {
            err(CliText::tr("Le dossier « %1 » est déjà surveillé.").arg(path));
            return 0;
        }
    }
    WatchedFolder folder;
    folder.path = path;
    folder.presetID = presetID;
    folders.push_back(folder);
    QString error;
    if (!store.save(folders, &error)) {
        err(CliText::tr("Les dossiers surveillés n’ont pas pu être enregistrés. %1").arg(error));
        return 1;
    }
    // Known only after the save, which is what puts an unreadable list aside.
    if (store.keptAside()) {
        err(CliText::tr("L’ancienne liste, illisible, a été mise de côté : %1")
                .arg(*store.keptAside()));
    }
    const std::optional<Preset> preset = library.byID(presetID);
    out(CliText::tr("Surveillé : %1 (%2)").arg(path, preset ? preset->name : presetID));
    return 0;
}

// The holder's program name is matched against two known values; any other gets a general wording.
QString holderLine(const std::optional<WatchService::Holder>& holder) {
    if (!holder) {
        return CliText::tr(
            "Aucun Plumo ne les surveille en ce moment : la fenêtre ou "
            "« plumo-cli watch » les surveillera dès son lancement.");
    }
    QString who;
    if (holder->program == QLatin1String("plumo-cli"))
        who = CliText::tr("« plumo-cli watch »");
    else if (holder->program == QLatin1String("plumo"))
        who = CliText::tr("la fenêtre de Plumo");
    else
        who = CliText::tr("un autre Plumo");
    // The bracket opened here is closed by the return, after the host name, which is added only if
    // the holder runs on another machine.
    QString line = CliText::tr("Surveillés par %1 (processus %2").arg(who).arg(holder->process);
    if (holder->host != QSysInfo::machineHostName())
        line += CliText::tr(" sur la machine %1").arg(holder->host);
    return line + QStringLiteral(").");
}

int listFolders() {
    const PresetLibrary library(PresetStore::standard());
    WatchStore store = WatchStore::standard();
    const std::vector<WatchedFolder> folders = store.load();
    // Checked before the loop, since an unreadable list must not pass for an empty one.
    if (store.loadFailed()) {
        err(unreadableList(store));
        return 1;
    }
    for (const WatchedFolder& f : folders) {
        const std::optional<Preset> preset = library.byID(f.presetID);
        // Three fields separated by tabs: path, preset id, preset name. A preset that no longer
        // exists still gets its line, with a note in place of the name.
        out(f.path + u'\t' + f.presetID + u'\t' +
            (preset ? preset->name : CliText::tr("(préréglage introuvable)")));
    }
    // Who watches them, beside the list (standard output stays one folder a line).
    if (!folders.empty()) err(holderLine(WatchService::holder(SupportFolder::path())));
    return 0;
}

int removeFolder(const QStringList& args) {
    if (args.size() != 1 || args[0].startsWith(u'-'))
        return usage(CliText::tr("Quel dossier ne plus surveiller ?"));
    const QString path = absoluteFolder(args[0]);
    WatchStore store = WatchStore::standard();
    std::vector<WatchedFolder> folders = store.load();
    const auto before = folders.size();
    // Removes every entry with this path. An unchanged size means none matched, and the file is
    // then left alone.
    std::erase_if(folders, [&](const WatchedFolder& f) { return f.url() == path; });
    if (folders.size() == before) {
        err(CliText::tr("Le dossier « %1 » n’est pas surveillé.").arg(path));
        return 1;
    }
    QString error;
    if (!store.save(folders, &error)) {
        err(CliText::tr("Les dossiers surveillés n’ont pas pu être enregistrés. %1").arg(error));
        return 1;
    }
    out(CliText::tr("Plus surveillé : %1").arg(path));
    return 0;
}

}  // namespace

// `add`, `list` and `remove` are recognised only as the first argument; after an option such as
// `--json` they are unknown arguments.
int watchCommand(const QStringList& args) {
    if (!args.isEmpty()) {
        const QString& first = args.first();
        if (first == QLatin1String("add")) return addFolder(args.mid(1));
        if (first == QLatin1String("list"))
            return args.size() == 1 ? listFolders() : usage(CliText::tr("list ne prend rien."));
        if (first == QLatin1String("remove")) return removeFolder(args.mid(1));
    }
    bool json = false;
    std::optional<int> jobs;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out(watchUsage());
            return 0;
        }
        if (a == QLatin1String("--json")) {
            json = true;
            continue;
        }
        QString value;
        // The number may be written `-j 4`, `--jobs 4`, `--jobs=4` or `-j4`. The exact forms are
        // tested first, as they take the next argument; `mid(7)` and `mid(2)` cut the prefix off
        // the others, leaving `4`.
        if (a == QLatin1String("-j") || a == QLatin1String("--jobs")) {
            if (i + 1 >= args.size()) return usage(CliText::tr("%1 attend un nombre.").arg(a));
            value = args[++i];
        } else if (a.startsWith(QLatin1String("--jobs="))) {
            value = a.mid(7);
        } else if (a.startsWith(QLatin1String("-j")) && a.size() > 2) {
            value = a.mid(2);
        } else {
            return usage(CliText::tr("Argument inconnu : %1").arg(a));
        }
        QString problem;
        jobs = parseJobs(value, &problem);
        // An absent value after `parseJobs` means a refusal, explained in `problem`; without the
        // option, `jobs` stays empty and `runWatch` sets no limit of its own.
        if (!jobs) return usage(problem);
    }
    // Left until the arguments are accepted, so that help, usage errors and list edits start
    // nothing. The matching `stopConverting` is called by the module's entry, `plumo_cli_watch`.
    if (!startConverting()) {
        err(imagesFailText());
        return 1;
    }
    return runWatch(json, jobs);
}

}  // namespace plumo::cli
