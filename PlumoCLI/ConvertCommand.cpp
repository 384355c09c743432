#include "Commands.h"

#include "ConvertArguments.h"
#include "FileArgument.h"
#include "PresetArgument.h"

#include "base/FilePaths.h"
#include "base/Json.h"
#include "base/SourceFile.h"
#include "base/Tools.h"
#include "batch/Batch.h"
#include "batch/HistoryStore.h"
#include "media/MediaKind.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <set>

#include <unistd.h>

namespace plumo::cli {

namespace {

// Ctrl-C (or SIGTERM) stops the batch cleanly: conversions under way finish and put their file in
// place or clean up, the others are not started. A second one ends the process at once.
std::atomic<int> interruptedBy{0};

extern "C" void onInterrupt(int signal) {
    interruptedBy = signal;
    static const char notice[] =
        "\nInterruption : les conversions en cours se terminent, les autres sont abandonnées.\n";
    (void)!::write(STDERR_FILENO, notice, sizeof notice - 1);
}

void catchInterruptions() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // A reader that goes away (`| head`) must not kill the batch half way, leaving work folders.
    std::signal(SIGPIPE, SIG_IGN);
}

// "[#####.....] 3/20  photo.jpg" on standard error, redrawn in place; only on a terminal.
class ProgressBar {
public:
    explicit ProgressBar(qsizetype total)
        : total_(total), shown_(total > 0 && ::isatty(STDERR_FILENO) == 1) {}
    ~ProgressBar() { clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(qsizetype done, const QString& current) {
        done_ = done;
        current_ = current;
        draw();
    }

    // Prints a line where the bar was; the next update draws it again below.
    void print(const QString& line, bool toError) {
        clear();
        toError ? err(line) : out(line);
    }

private:
    void draw() {
        if (!shown_) return;
        constexpr qsizetype cells = 24;
        const qsizetype full = total_ ? done_ * cells / total_ : cells;
        QString name = current_;
        if (name.size() > 40) name = name.left(39) + QStringLiteral("…");
        const QString text = QStringLiteral("\r\033[K[") + QString(full, QLatin1Char('#')) +
                             QString(cells - full, QLatin1Char('.')) + QStringLiteral("] ") +
                             QString::number(done_) + QLatin1Char('/') + QString::number(total_) +
                             (name.isEmpty() ? QString() : QStringLiteral("  ") + name);
        write(text);
        drawn_ = true;
    }

    void clear() {
        if (!drawn_) return;
        write(QStringLiteral("\r\033[K"));
        drawn_ = false;
    }

    static void write(const QString& text) {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    }

    qsizetype total_;
    qsizetype done_ = 0;
    QString current_;
    bool shown_;
    bool drawn_ = false;
};

ConflictChoice choiceOf(const QString& text) {
    if (text == QLatin1String("replace")) return ConflictChoice::replace;
    if (text == QLatin1String("skip")) return ConflictChoice::skip;
    return ConflictChoice::keepBoth;
}

}  // namespace

int convertCommand(const QStringList& args) {
    QString usage;
    const auto request = parseConvertArguments(args, &usage);
    if (!request) {
        err(usage);
        return 2;
    }
    const Tools::Paths tools = Tools::Paths::found();
    const auto resolved = resolveSettings(
        *request, tools, [] { return PresetLibrary(PresetStore::standard()); }, &usage);
    if (!resolved) {
        err(usage);
        return 2;
    }
    if (resolved->notice) err(*resolved->notice);
    const ConversionSettings& settings = resolved->settings;

    std::optional<QString> folder;
    if (request->outputFolder) {
        const QFileInfo info(*request->outputFolder);
        if (!info.isDir()) {
            err(QStringLiteral("Le dossier de sortie « %1 » n’existe pas.")
                    .arg(*request->outputFolder));
            return 2;
        }
        folder = QDir::cleanPath(info.absoluteFilePath());
    }

    // Files of no known kind are refused here rather than opened as images, and a name that is
    // not there is said so plainly.
    QStringList sources;
    std::vector<HistoryEntry> refused;
    for (const QString& file : request->files) {
        const QString source = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
        std::optional<ConvertError> refusal;
        if (auto unnamed = unreadableName(file))
            refusal = unnamed;
        else if (!MediaKinds::of(source))
            refusal = ConvertError::notMedia();
        else
            refusal = SourceFile::problem(source);
        if (!refusal) {
            sources << source;
            continue;
        }
        HistoryEntry entry(source, std::nullopt, settings.label(source), Batch::size(source));
        entry.error = refusal->description();
        refused.push_back(std::move(entry));
    }
    const std::vector<PlannedItem> plan =
        Batch::plan(sources, settings, folder, choiceOf(request->onConflict));

    const qsizetype total = static_cast<qsizetype>(refused.size() + plan.size());
    ProgressBar bar(total);
    qsizetype done = 0;
    bool anyFailed = false;
    std::set<qsizetype> underWay;

    const auto report = [&](const HistoryEntry& entry) {
        ++done;
        if (entry.failedForReal()) anyFailed = true;
        if (request->json) {
            bar.print(QString::fromUtf8(Json::encodePlain(HistoryStore::toJson(entry))), false);
        } else if (entry.output) {
            bar.print(*entry.output, false);
        } else {
            bar.print(FilePaths::fileName(entry.source) + QStringLiteral(" : ") +
                          entry.error.value_or(QString()),
                      true);
        }
    };
    const auto current = [&] {
        return underWay.empty() ? QString()
                                : FilePaths::fileName(plan[size_t(*underWay.begin())].source);
    };

    for (const HistoryEntry& entry : refused) report(entry);
    bar.update(done, current());

    catchInterruptions();
    Batch::Environment environment;
    environment.convert = [](const PlannedItem& item, const ConversionSettings& s,
                             const Tools::Paths& t) -> Outcome {
        if (interruptedBy != 0)
            return ConvertError::system(
                QStringLiteral("Interrompu : ce fichier n’a pas été converti."));
        return Batch::convertItem(item, s, t);
    };
    environment.onStart = [&](qsizetype index) {
        underWay.insert(index);
        bar.update(done, current());
    };
    Batch::run(
        plan, settings, tools,
        [&](qsizetype index, const HistoryEntry& entry) {
            underWay.erase(index);
            report(entry);
            bar.update(done, current());
        },
        environment);
    if (const int signal = interruptedBy) return 128 + signal;
    return anyFailed ? 1 : 0;
}

}  // namespace plumo::cli
