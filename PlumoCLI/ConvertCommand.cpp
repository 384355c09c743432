/*
 * Runs the convert command from raw arguments to exit status: it resolves settings and inputs,
 * separates refused and already converted sources from those to plan, then prints the plan or runs
 * it as a batch. Usage errors leave early with 2, before anything is planned. In a real run,
 * refusals, earlier results and batch results all go through one report lambda, which keeps the
 * counts for the summary and the failure flag for the exit status. The batch callbacks and the
 * interruption handler share the progress bar and stop flag, so those are created first, and the
 * handler is destroyed before the summary is printed.
 */
#include "Commands.h"

#include "CliText.h"

#include "BatchWidth.h"
#include "ConversionStart.h"
#include "ConvertArguments.h"
#include "HelpText.h"
#include "InputFiles.h"
#include "Interruption.h"
#include "JsonLine.h"
#include "Notices.h"
#include "PresetArgument.h"
#include "ProgressBar.h"

#include "base/FileDates.h"
#include "base/FilePaths.h"
#include "base/Tools.h"
#include "batch/AlreadyConverted.h"
#include "batch/Batch.h"
#include "batch/FolderMedia.h"
#include "media/MediaKind.h"
#include "watch/Watch.h"
#include "watch/WatchStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <csignal>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace plumo::cli {

namespace {

QString interruptedText() {
    return CliText::tr("Interrompu : ce fichier n’a pas été converti.");
}

// Reports no error: any text other than "replace" and "skip", an empty one included, means
// keepBoth.
ConflictChoice choiceOf(const QString& text) {
    if (text == QLatin1String("replace")) return ConflictChoice::replace;
    if (text == QLatin1String("skip")) return ConflictChoice::skip;
    return ConflictChoice::keepBoth;
}

// "1 converti", "12 convertis": French puts 0 and 1 in the singular. Each form is translated on
// its own, with the plural forms of the other language chosen by its own rule.
QString counted(qsizetype n, const char* one, const char* many) {
    // The number fills %n in the chosen form: 0 gives "0 converti", 2 gives "2 convertis".
    return CliText::tr(n > 1 ? many : one, nullptr, int(n));
}

// "12 convertis, 3 arrêtés": how far an interrupted batch went.
QString summary(const std::map<ItemStatus, qsizetype>& counts) {
    // The map holds only the statuses that occurred, and it is const, so a missing one is read as
    // 0 through find rather than operator[].
    const auto n = [&](ItemStatus s) {
        const auto it = counts.find(s);
        return it == counts.end() ? 0 : it->second;
    };
    // Converted and stopped files are always listed, even at 0; the other statuses appear only
    // when they occurred. With 0 converted, 2 failed and 1 stopped: "0 converti, 2 en échec, 1
    // arrêté".
    QStringList parts{counted(n(ItemStatus::converted), QT_TRANSLATE_N_NOOP("Cli", "%n converti"),
                              QT_TRANSLATE_N_NOOP("Cli", "%n convertis"))};
    if (n(ItemStatus::alreadyConverted))
        parts << counted(n(ItemStatus::alreadyConverted),
                         QT_TRANSLATE_N_NOOP("Cli", "%n déjà converti"),
                         QT_TRANSLATE_N_NOOP("Cli", "%n déjà convertis"));
    if (n(ItemStatus::skipped))
        parts << counted(n(ItemStatus::skipped), QT_TRANSLATE_N_NOOP("Cli", "%n passé"),
                         QT_TRANSLATE_N_NOOP("Cli", "%n passés"));
    if (n(ItemStatus::failed))
        parts << counted(n(ItemStatus::failed), QT_TRANSLATE_N_NOOP("Cli", "%n en échec"),
                         QT_TRANSLATE_N_NOOP("Cli", "%n en échec"));
    parts << counted(n(ItemStatus::stopped), QT_TRANSLATE_N_NOOP("Cli", "%n arrêté"),
                     QT_TRANSLATE_N_NOOP("Cli", "%n arrêtés"));
    return parts.join(QStringLiteral(", "));
}

// A source whose output an earlier run made, with that output.
struct Done {
    QString source;
    QString output;
};

// Lists the sources already converted first, then the plan, so the lines may not follow the order
// of the inputs. A planned item without an output is one the conflict choice skips.
int dryRun(const std::vector<Done>& done, const std::vector<PlannedItem>& plan, bool json) {
    for (const Done& d : done) {
        if (json)
            out(QString::fromUtf8(alreadyConvertedJsonLine(d.source, d.output)));
        else
            out(d.source + QStringLiteral(" → ") + alreadyConvertedText(d.output));
    }
    for (const PlannedItem& item : plan) {
        if (json) {
            out(QString::fromUtf8(plannedJsonLine(item.source, item.output, item.replaces)));
        } else if (item.output) {
            out(item.source + QStringLiteral(" → ") + *item.output +
                (item.replaces ? CliText::tr(" (remplacé)") : QString()));
        } else {
            out(item.source + CliText::tr(" → passé : le nom est déjà pris"));
        }
    }
    return 0;
}

}  // namespace

int convertCommand(const QStringList& args) {
    QString usage;
    // The same usage string receives the message of whichever step fails: parsing, reading a list
    // or resolving the settings.
    const auto request = parseConvertArguments(args, &usage);
    if (!request) {
        err(usage);
        return 2;
    }
    if (request->help) {
        out(commandHelp(*command(QStringLiteral("convert"))).trimmed());
        return 0;
    }
    // The first worker's libraries start now, while this process reads lists and plans.
    if (!startConverting()) {
        err(imagesFailText());
        return 1;
    }
    // Files named as arguments come first, then those of each list in the order the lists were
    // given.
    QStringList arguments = request->files;
    for (const QString& list : request->filesFrom) {
        const auto bytes = readList(list, &usage);
        if (!bytes) {
            err(usage);
            return 2;
        }
        arguments += pathsFromList(*bytes, request->nullSeparated);
    }

    const Tools::Paths tools = Tools::Paths::found();
    // The preset library is handed over as a function, so it is built only if resolveSettings
    // calls it.
    const auto resolved = resolveSettings(
        *request, tools, [] { return PresetLibrary(PresetStore::standard()); }, &usage);
    if (!resolved) {
        err(usage);
        return 2;
    }
    if (resolved->notice) err(*resolved->notice);
    // A copy, because notApplicable below takes its address and may change it.
    ConversionSettings settings = resolved->settings;

    // The output folder itself must already exist; only folders below it are made later. It is
    // kept as a clean absolute path, so it can be compared with other folders and joined to
    // subfolders.
    std::optional<QString> folder;
    if (request->outputFolder) {
        const QFileInfo info(*request->outputFolder);
        if (!info.isDir()) {
            err(CliText::tr("Le dossier de sortie « %1 » n’existe pas.")
                    .arg(*request->outputFolder));
            return 2;
        }
        folder = QDir::cleanPath(info.absoluteFilePath());
    }

    // What earlier runs wrote in the watched folders and the output folder is not a source.
    QSet<QString> notSources = Watch::outputFolders(WatchStore::standard().load());
    if (folder) notSources.insert(*folder);
    const Inputs inputs = gatherInputs(arguments, request->recursive, request->only, notSources);
    // Has to come before the first use of the settings in the search for earlier outputs and in
    // the plan, which must both see the same final values.
    for (const QString& line : notApplicable(*request, &settings, inputs.files)) err(line);

    const ConflictChoice choice = choiceOf(request->onConflict);
    // Running a command again converts nothing again, unless replacing or keeping both was asked.
    const bool skipDone = !request->onConflictGiven || choice == ConflictChoice::skip;
    QStringList sources;
    // Runs parallel to sources: folders[i] is the output folder of sources[i], and no value means
    // that no output folder was given. Both lists must grow together.
    std::vector<std::optional<QString>> folders;
    std::vector<Done> done;
    for (const InputFile& file : inputs.files) {
        std::optional<QString> into;
        // With the output folder "/out", a file found in the subfolder "a/b" goes to "/out/a/b",
        // and one with no subfolder goes to "/out".
        if (folder)
            into = file.subFolder.isEmpty() ? *folder : *folder + QLatin1Char('/') + file.subFolder;
        if (skipDone) {
            // A source with an earlier output is left out of the plan, so the batch never sees it;
            // it is only reported.
            if (auto earlier = Batch::alreadyConverted(file.path, settings, into)) {
                done.push_back({file.path, *earlier});
                continue;
            }
        }
        sources << file.path;
        folders.push_back(into);
    }
    const std::vector<PlannedItem> plan = Batch::plan(sources, settings, folders, choice);

    std::map<ItemStatus, qsizetype> counts;
    // Set by the failed status alone: skipped, stopped and already converted files do not turn the
    // exit status into 1.
    bool anyFailed = false;
    QElapsedTimer clock;
    clock.start();
    // A dry run prints its plan at once: no bar.
    ProgressBar bar(request->dryRun ? 0
                                    : static_cast<qsizetype>(inputs.refusals.size() + done.size() +
                                                             plan.size()),
                    {[&clock] { return clock.elapsed(); }});

    // JSON mode prints a line for every status. Text mode prints the output path of a converted
    // file, the given message for the others, and nothing for a stopped one, which shows only in
    // the summary. A converted entry must have an output, since it is dereferenced here.
    const auto report = [&](const HistoryEntry& entry, ItemStatus status,
                            const std::optional<QString>& planned, const QString& line) {
        ++counts[status];
        if (status == ItemStatus::failed) anyFailed = true;
        if (request->json)
            bar.print(QString::fromUtf8(jsonLine(entry, status, planned)), false);
        else if (status == ItemStatus::converted)
            bar.print(*entry.output, false);
        else if (status != ItemStatus::stopped)
            bar.print(line, true);
    };
    // Done before the dry run branches off, so refused inputs are reported there too and make it
    // exit with 1.
    for (const Refusal& refusal : inputs.refusals) {
        HistoryEntry entry(refusal.path, std::nullopt, settings.label(refusal.path),
                           Batch::size(refusal.path));
        entry.error = refusal.error;
        report(entry, ItemStatus::failed, std::nullopt, refusal.line);
        bar.countDone();
    }
    // In a dry run these sources are listed by dryRun instead, so they are not reported twice.
    if (!request->dryRun) {
        for (const Done& d : done) {
            HistoryEntry entry(d.source, std::nullopt, settings.label(d.source),
                               Batch::size(d.source));
            // The message travels in the error field although nothing failed; the status passed to
            // report is what keeps this from counting as a failure.
            entry.error = alreadyConvertedText(d.output);
            report(entry, ItemStatus::alreadyConverted, d.output,
                   CliText::tr("%1 : %2").arg(FilePaths::fileName(d.source), *entry.error));
            bar.countDone();
        }
    }

    // Leaves before any output folder is made and before the batch runs.
    if (request->dryRun) {
        dryRun(done, plan, request->json);
        return anyFailed ? 1 : 0;
    }
    // The folders that keep the structure of a folder given with -r.
    QSet<QString> outputFolders;
    // The set makes each folder once, however many files go into it. Skipped items have no output
    // and need no folder.
    for (const PlannedItem& item : plan)
        if (item.output) outputFolders.insert(FilePaths::folderOf(*item.output));
    for (const QString& outputFolder : outputFolders) QDir().mkpath(outputFolder);

    const int width = batchWidth(plan, activeProcessorCount(), request->jobs);
    // The environment keeps pointers to the limit and the stop flag, so both must outlive
    // Batch::run.
    ConversionLimit limit(width);
    Batch::StopFlag stop;
    Batch::Environment environment;
    environment.lanes = width;
    environment.limit = &limit;
    environment.stop = &stop;
    // After a first interruption no file starts: those still waiting are stopped, not failed.
    environment.convert = [](const PlannedItem& item, const ConversionSettings& s,
                             const Tools::Paths& t) -> Outcome {
        // The error text doubles as a marker: the batch's result callback compares it with
        // interruptedText() to tell a stopped file from a failed one.
        if (Interruption::stopping()) return ConvertError::system(interruptedText());
        return Batch::convertItem(item, s, t);
    };
    environment.onStart = [&](qsizetype index) {
        bar.started(index, FilePaths::fileName(plan[size_t(index)].source));
    };
    environment.onProgress = [&](qsizetype index, double fraction) {
        bar.progressed(index, fraction);
    };
    // Items reported here do not pass through the result callback's status choice, so the entry is
    // built with the same text and reported as stopped directly. The line is empty because report
    // prints none for this status.
    environment.onStopped = [&](qsizetype index) {
        const PlannedItem& item = plan[size_t(index)];
        HistoryEntry entry(item.source, std::nullopt, settings.label(item.source),
                           Batch::size(item.source));
        entry.error = interruptedText();
        report(entry, ItemStatus::stopped, item.output, QString());
        bar.countDone();
    };

    // Held in an optional so that it can be destroyed at a chosen point, after the batch and
    // before the summary. Its callbacks refer to the bar and the stop flag, which are declared
    // earlier and so outlive it.
    std::optional<Interruption> interruption;
    interruption.emplace(Interruption::Callbacks{
        [&](int count, int) {
            // The first signal only prints a notice here; Interruption::stopping() is what keeps
            // waiting files from starting. From the second on, the stop flag also asks the running
            // conversions to end.
            if (count == 1) {
                bar.print(
                    CliText::tr("Interruption : les conversions en cours se terminent, les "
                                   "autres sont abandonnées (encore une fois pour les arrêter)."),
                    true);
            } else {
                bar.print(CliText::tr("Arrêt : les conversions en cours sont arrêtées."), true);
                stop.request();
            }
        },
        [&] { bar.resized(); },
    });

    Batch::run(
        plan, settings, tools,
        [&](qsizetype index, const HistoryEntry& entry) {
            const PlannedItem& item = plan[size_t(index)];
            bar.finished(index);
            // The interruption text is tested first, because such an entry also carries an error
            // and would otherwise be counted as failed or skipped. Errors that are not real
            // failures become skipped.
            ItemStatus status = ItemStatus::converted;
            if (entry.error == interruptedText())
                status = ItemStatus::stopped;
            else if (entry.failed())
                status = entry.failedForReal() ? ItemStatus::failed : ItemStatus::skipped;
            // Only a converted file has an output to date. The date is set before the path is
            // printed, so a program reading the paths finds it already in place.
            if (status == ItemStatus::converted && request->keepDates)
                FileDates::copyModificationTime(item.source, *entry.output);
            report(entry, status, item.output,
                   CliText::tr("%1 : %2").arg(FilePaths::fileName(entry.source),
                                              entry.error.value_or(QString())));
        },
        environment);
    // Its thread tells the signals that came in their order, maybe after the batch ended: their
    // notices go before the summary, never after it.
    interruption.reset();

    // An interruption takes precedence over failures: SIGINT, which is 2, gives 130 even if some
    // files failed.
    if (const int signal = Interruption::firstSignal()) {
        bar.end();
        err(summary(counts));
        return 128 + signal;
    }
    return anyFailed ? 1 : 0;
}

}  // namespace plumo::cli
