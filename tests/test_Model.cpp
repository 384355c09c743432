/*
 * Drives a Model built by the fixture's make() through queueing, batches, conflicts, stopping and
 * restarts, and checks its fields, its signals and the files it leaves on disk. A batch is
 * asynchronous: start() or run() returns while conversions go on, and finishes() waits for the end
 * before results are compared. Where timing matters, a Gate shared with the conversion hook holds
 * the work at a known point, and it has to be opened before the wait for the end. Tests of
 * restarts destroy one model and build another on the same support folder, so that only what was
 * stored can come back.
 */
#include "Model.h"

#include "base/FilePaths.h"
#include "base/Progress.h"
#include "batch/HistoryStore.h"
#include "media/MediaKind.h"
#include "support/ImageFixtures.h"
#include "support/MediaClips.h"
#include "support/Missing.h"
#include "support/ModelFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QScopeGuard>
#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>
#include <map>

using namespace Qt::StringLiterals;
using namespace plumo;
using State = QueueItem::State;

namespace {

// The exact refusal text add() is expected to leave in message(); one test also uses it as a
// message that has nothing to do with tools.
const QString kOnlyMedia = u"Seuls les images, les vidéos et les sons sont pris."_s;

// Returns the path of the saved image. The name may include a folder, as in "media/a.png"; tests
// that do this create the folder first.
QString photo(const test::Sandbox& box, const QString& name, int width = 64, int height = 48) {
    return test::save(test::gradient(width, height), box.path(name));
}

QStringList urls(const Model& model) {
    QStringList list;
    for (const QueueItem& item : model.queue()) list << item.url;
    return list;
}

// Keeps only the case of each state and drops the output path or error text it carries, so a whole
// queue can be compared with a short list of cases.
std::vector<State::Case> states(const Model& model) {
    std::vector<State::Case> list;
    for (const QueueItem& item : model.queue()) list.push_back(item.state.kind());
    return list;
}

// How many times each signal of the model was sent.
class Announcements {
public:
    // Counting starts here: whatever the model sent while it was being built is not included. The
    // table holds signals without arguments, which share one pointer type; progressChanged carries
    // an id and a fraction, so it does not fit and is left out of total().
    explicit Announcements(Model& model) {
        const std::pair<const char*, void (Model::*)()> signals_[] = {
            {"screen", &Model::screenChanged},
            {"settings", &Model::settingsChanged},
            {"kind", &Model::kindChanged},
            {"presetID", &Model::presetIDChanged},
            {"userPresets", &Model::userPresetsChanged},
            {"queue", &Model::queueChanged},
            {"running", &Model::runningChanged},
            {"done", &Model::doneChanged},
            {"history", &Model::historyChanged},
            {"lastBatch", &Model::lastBatchChanged},
            {"conflicts", &Model::conflictsChanged},
            {"message", &Model::messageChanged},
            {"cwebp", &Model::cwebpChanged},
            {"ffmpeg", &Model::ffmpegChanged},
            {"outputFolder", &Model::outputFolderChanged},
            {"stopping", &Model::stoppingChanged},
        };
        for (const auto& [name, signal] : signals_) {
            // The name is copied into the lambda as a std::string, which is also the key type of
            // the map; the first signal creates its counter at 0 and then adds 1.
            QObject::connect(&model, signal, &model,
                             [this, key = std::string(name)] { ++counts_[key]; });
        }
    }
    // Uses find() because the map's own operator[] would insert the name and cannot be called on a
    // const map. A name that was never counted gives 0, and so does a misspelt one, which matters
    // for expectations of 0.
    int operator[](const std::string& name) const {
        const auto found = counts_.find(name);
        return found == counts_.end() ? 0 : found->second;
    }
    int total() const {
        int sum = 0;
        for (const auto& [name, count] : counts_) sum += count;
        return sum;
    }

private:
    std::map<std::string, int> counts_;
};

}  // namespace

class ModelTest : public test::ModelFixture {};

TEST_F(ModelTest, StartsFromTheSupportFolderWithTheFirstValues) {
    // The pass with cwebp has to come first, because the second pass overwrites the path in tools
    // with nullopt. On a machine without cwebp the first pass is skipped and only the JPEG default
    // is checked.
    for (const bool withWebP : {true, false}) {
        if (withWebP && !tools.cwebp) continue;
        tools.cwebp = withWebP ? tools.cwebp : std::nullopt;
        const auto model = make();
        EXPECT_TRUE(QFileInfo(support).isDir());
        EXPECT_EQ(model->screen(), Screen::convertir);
        EXPECT_EQ(model->settings().image.outputFormat,
                  withWebP ? OutputFormat::webp : OutputFormat::jpeg);
        EXPECT_EQ(model->settings().image.quality, 80);
        EXPECT_EQ(model->settings().video, VideoOptions());
        EXPECT_EQ(model->settings().audio, AudioOptions());
        EXPECT_EQ(model->kind(), MediaKind::image);
        EXPECT_EQ(model->presetID(), std::nullopt);
        EXPECT_TRUE(model->userPresets().empty());
        EXPECT_TRUE(model->queue().empty());
        EXPECT_FALSE(model->running());
        EXPECT_EQ(model->done(), 0);
        EXPECT_TRUE(model->history().empty());
        EXPECT_TRUE(model->conflicts().isEmpty());
        EXPECT_EQ(model->message(), std::nullopt);
        EXPECT_EQ(model->cwebp(), tools.cwebp);
        EXPECT_EQ(model->ffmpeg(), tools.ffmpeg);
        EXPECT_EQ(model->outputFolder(), std::nullopt);
        EXPECT_EQ(model->presetStore().file, support + u"/presets.json"_s);
        EXPECT_EQ(model->historyStore().file(), support + u"/history.json"_s);
        EXPECT_EQ(model->defaults(), defaults.get());
    }
}

TEST_F(ModelTest, EveryFieldIsAnObservablePropertyInItsOrder) {
    const QStringList fields{
        u"screen"_s,     u"settings"_s, u"kind"_s,         u"presetID"_s,    u"userPresets"_s,
        u"queue"_s,      u"running"_s,  u"done"_s,         u"history"_s,     u"lastBatch"_s,
        u"conflicts"_s,  u"message"_s,  u"cwebp"_s,        u"ffmpeg"_s,      u"watched"_s,
        u"watcher"_s,    u"ledger"_s,   u"outputFolder"_s, u"presetStore"_s, u"historyStore"_s,
        u"watchStore"_s, u"defaults"_s};
    const QMetaObject& meta = Model::staticMetaObject;
    QStringList declared;
    // Starting at propertyOffset() leaves out the properties inherited from QObject, such as
    // objectName.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        const QString name = QString::fromLatin1(property.name());
        // A property that is not in the table is passed over, so adding one to the model does not
        // break this test; renaming a listed one takes it out of the count below.
        if (!fields.contains(name)) continue;
        declared << name;
        EXPECT_TRUE(property.hasNotifySignal() || property.isConstant()) << property.name();
    }
    // The fields declared so far, in the table's order (the watched folders' may come later).
    QStringList expected;
    for (const QString& field : fields) {
        if (declared.contains(field)) expected << field;
    }
    EXPECT_EQ(declared, expected);
    // Two empty lists would also be equal, so a floor is needed. The table has 22 names; without
    // watched, watcher, ledger and watchStore, 18 remain.
    EXPECT_GE(declared.size(), 18);
}

TEST_F(ModelTest, ScreensKeepTheirRawValues) {
    EXPECT_EQ(rawValue(Screen::convertir), u"Convertir"_s);
    EXPECT_EQ(rawValue(Screen::prereglages), u"Préréglages"_s);
    EXPECT_EQ(rawValue(Screen::historique), u"Historique"_s);
    EXPECT_EQ(screenFromRawValue(u"Préréglages"_s), Screen::prereglages);
    // The lookup is exact: the same word without its accents matches no screen and gives nullopt
    // instead of a default.
    EXPECT_EQ(screenFromRawValue(u"prereglages"_s), std::nullopt);
}

TEST_F(ModelTest, AnEqualValueAnnouncesNothing) {
    const auto model = make();
    // Attached after make(), so signals sent during construction cannot spoil the expected total
    // of 0.
    Announcements heard(*model);
    // Each setter gets the value the model already holds, including empty lists and nullopt, and
    // clearQueue() meets an empty queue. One signal from any of them would make the total
    // non-zero.
    model->setScreen(Screen::convertir);
    model->setSettings(model->settings());
    model->setKind(MediaKind::image);
    model->setPresetID(std::nullopt);
    model->setHistory({});
    model->setLastBatch({});
    model->setConflicts({});
    model->setMessage(std::nullopt);
    model->setCwebp(model->cwebp());
    model->setFfmpeg(model->ffmpeg());
    model->setOutputFolder(std::nullopt);
    model->clearQueue();
    EXPECT_EQ(heard.total(), 0);

    // Two real changes, to historique and then to no screen at all, give the count of 2 expected
    // below. The repeated "Bonjour" counts once.
    model->setScreen(Screen::historique);
    model->setScreen(std::nullopt);
    ConversionSettings settings = model->settings();
    settings.audio.bitrate = 128;
    model->setSettings(settings);
    model->setKind(MediaKind::video);
    model->setPresetID(u"web-webp"_s);
    model->setMessage(u"Bonjour"_s);
    model->setMessage(u"Bonjour"_s);
    model->setOutputFolder(box.path(u"out"_s));
    for (const char* name : {"settings", "kind", "presetID", "message", "outputFolder"}) {
        EXPECT_EQ(heard[name], 1) << name;
    }
    EXPECT_EQ(heard["screen"], 2);
    EXPECT_EQ(heard["queue"], 0);
}

TEST_F(ModelTest, TheOutputFolderIsWrittenToTheDefaultsOnEveryAssignment) {
    {
        const auto model = make();
        model->setOutputFolder(box.path(u"out"_s));
        EXPECT_EQ(defaults->value(u"outputFolder"_s).toString(), box.path(u"out"_s));
        model->setOutputFolder(std::nullopt);
        // Clearing the folder must remove the key itself; a key left with an empty value would
        // still be found by contains().
        EXPECT_FALSE(defaults->contains(u"outputFolder"_s));
    }
    // Written straight to the settings with no model alive, so the next one can only know this
    // folder by reading it as it is built.
    defaults->setValue(u"outputFolder"_s, box.path(u"elsewhere"_s));
    const auto model = make();
    EXPECT_EQ(model->outputFolder(), box.path(u"elsewhere"_s));
}

TEST_F(ModelTest, AddQueuesEachNewFileOnceAndSaysWhatItRefused) {
    // Takes ffmpeg away before the model is built, so that the MKV further down is refused even on
    // a machine that has it.
    tools.ffmpeg = std::nullopt;
    const auto model = make();
    const QString a = photo(box, u"a.png"_s);
    const QString text = box.write(u"notes.txt"_s, "du texte");

    model->add(QStringList{a});
    model->add(QStringList{a, box.path(u"sub/../a.png"_s)});  // the same file, however written
    EXPECT_EQ(urls(*model), QStringList{a});
    // A file that is already queued is dropped without a word: it is a duplicate, not a refusal.
    EXPECT_EQ(model->message(), std::nullopt);

    // A text file with a photo: the photo goes in, the text file is named as refused.
    const QString b = photo(box, u"b.png"_s);
    model->add(QStringList{text, b});
    EXPECT_EQ(urls(*model), (QStringList{a, b}));
    EXPECT_EQ(model->message(), kOnlyMedia);

    // An MKV without ffmpeg: nothing from it, the help text instead (which wins over the other).
    model->setMessage(std::nullopt);
    // Two files are refused for different reasons in one call, yet only one message can be held.
    // The text about ffmpeg has to win, since it is the one the help is looked up from. Neither
    // file is created, so the decision cannot depend on their content.
    model->add(QStringList{box.path(u"film.mkv"_s), box.path(u"notes2.txt"_s)});
    EXPECT_EQ(urls(*model), (QStringList{a, b}));
    EXPECT_EQ(model->message(), Tools::noFFmpeg());
    EXPECT_EQ(Tools::help(model->message()), Tools::ffmpegHelp());

    // Only what is not media or not a local file: the refusal message.
    model->setMessage(std::nullopt);
    // The address ends in .jpg, so the extension alone would accept it; it is refused because it
    // is not a local file.
    model->add(QList<QUrl>{QUrl(u"https://example.org/photo.jpg"_s)});
    EXPECT_EQ(model->message(), kOnlyMedia);
    EXPECT_EQ(model->queue().size(), 2u);

    // Dropped from a file manager as URLs.
    const QString c = photo(box, u"c d.png"_s);
    // The space in "c d.png" is there to check that the queue holds the plain local path and not a
    // percent-encoded URL.
    model->add(QList<QUrl>{QUrl::fromLocalFile(c)});
    EXPECT_EQ(urls(*model).last(), c);
    for (const QueueItem& item : model->queue()) EXPECT_EQ(item.state, State::waiting());
    EXPECT_EQ(model->pending(), (QStringList{a, b, c}));
}

TEST_F(ModelTest, WithFfmpegAnMkvIsQueued) {
    if (!tools.ffmpeg) PLUMO_SKIP_MISSING("ffmpeg is not installed");
    const auto model = make();
    // The file does not exist on disk; it is queued and makes the kind video all the same, so
    // add() goes by the name.
    model->add(QStringList{box.path(u"film.mkv"_s)});
    EXPECT_EQ(model->queue().size(), 1u);
    EXPECT_EQ(model->kind(), MediaKind::video);
    EXPECT_EQ(model->message(), std::nullopt);
}

TEST_F(ModelTest, TheKindFollowsTheLastFileTaken) {
    const auto model = make();
    Announcements heard(*model);
    model->add(QStringList{box.path(u"photo.jpg"_s)});
    EXPECT_EQ(model->kind(), MediaKind::image);
    EXPECT_EQ(heard["kind"], 0);
    // The text file comes last but is refused, so the kind comes from the last file accepted, the
    // sound.
    model->add(QStringList{box.path(u"chanson.flac"_s), box.path(u"notes.txt"_s)});
    EXPECT_EQ(model->kind(), MediaKind::audio);
    // A video and then an image in one call: the kind goes from audio straight to image with a
    // single signal. Passing through video on the way would bring the count below to 3 instead of
    // 2.
    model->add(QStringList{box.path(u"clip.mov"_s), box.path(u"photo2.heic"_s)});
    EXPECT_EQ(model->kind(), MediaKind::image);
    EXPECT_EQ(heard["kind"], 2);
    // Nothing taken: the kind stays.
    model->add(QStringList{box.path(u"chanson.flac"_s)});
    // chanson.flac was already in the queue, so nothing was taken. Otherwise the kind would have
    // gone back to audio.
    EXPECT_EQ(model->kind(), MediaKind::image);
}

TEST_F(ModelTest, AddWithPanelAsksForMediaAndAddsWhatIsChosen) {
    const auto model = make();
    const QString a = photo(box, u"a.png"_s);
    // The answers are used in order, one for each panel opened; nullopt stands for a cancelled
    // panel.
    panels.openAnswers = {std::nullopt, QStringList{a}};
    model->addWithPanel();  // cancelled
    EXPECT_TRUE(model->queue().empty());
    model->addWithPanel();
    EXPECT_EQ(urls(*model), QStringList{a});
    // The cancelled request is recorded too, so opened[0] is the first panel even though it added
    // nothing.
    ASSERT_EQ(panels.opened.size(), 2u);
    const OpenPanelRequest& asked = panels.opened[0];
    EXPECT_EQ(asked.prompt, u"Ajouter"_s);
    EXPECT_TRUE(asked.multiple);
    EXPECT_TRUE(asked.files);
    EXPECT_FALSE(asked.directories);
    EXPECT_EQ(asked.types, (std::vector{PanelType::image, PanelType::movie, PanelType::audio}));
}

TEST_F(ModelTest, ChooseOutputFolderAsksForAFolder) {
    const auto model = make();
    QDir().mkpath(box.path(u"out"_s));
    // The first answer sets a folder and the second cancels. Cancelling must not be taken as a
    // wish to clear the folder, which is what setOutputFolder(nullopt) does.
    panels.openAnswers = {QStringList{box.path(u"out"_s)}, std::nullopt};
    model->chooseOutputFolder();
    EXPECT_EQ(model->outputFolder(), box.path(u"out"_s));
    model->chooseOutputFolder();  // cancelled: kept
    EXPECT_EQ(model->outputFolder(), box.path(u"out"_s));
    ASSERT_EQ(panels.opened.size(), 2u);
    EXPECT_EQ(panels.opened[0].prompt, u"Choisir"_s);
    EXPECT_TRUE(panels.opened[0].directories);
    EXPECT_FALSE(panels.opened[0].files);
    EXPECT_TRUE(panels.opened[0].createDirectories);
}

TEST_F(ModelTest, ABatchRunsEveryWaitingFileAndRecordsEachResult) {
    tools.cwebp = std::nullopt;  // WebP chosen without cwebp: JPEG, silently
    const auto model = make();
    ConversionSettings webp = model->settings();
    webp.image.outputFormat = OutputFormat::webp;
    model->setSettings(webp);

    const HistoryEntry older(u"/ailleurs/vieux.png"_s, u"/ailleurs/vieux.jpg"_s, u"JPEG"_s, 10);
    // An entry from before the batch shows that new results are added to the history instead of
    // replacing it: 6 new entries and this one make the 7 expected below, with this one last.
    model->setHistory({older});
    QStringList sources;
    for (int i = 0; i < 5; ++i) sources << photo(box, u"p%1.png"_s.arg(i), 40 + 8 * i, 30);
    // Text under an image name: it is accepted into the queue by its name and fails only when it
    // is converted, which gives the batch one failure among five successes.
    sources << box.write(u"faux.png"_s, "pas une image");
    model->add(sources);
    const QString history = model->historyStore().file();

    std::vector<int> doneSeen;
    std::vector<QString> reported;
    bool allWorkingFirst = false;
    int queueChanges = 0;
    bool storeUntouched = true;
    bool onMainThread = true;
    // Connected after add(), so the first queueChanged seen here comes from start(). At that
    // moment every item has to be working already: the whole batch is marked before any result is
    // taken in.
    QObject::connect(model.get(), &Model::queueChanged, model.get(), [&] {
        if (queueChanges++ == 0) {
            allWorkingFirst =
                std::all_of(model->queue().begin(), model->queue().end(),
                            [](const QueueItem& item) { return item.state == State::working(); });
        }
    });
    // Checks made inside the signal, because they concern the moment each result arrives: it is
    // handled on the main thread, and the history file does not exist yet, not even for the last
    // one.
    QObject::connect(model.get(), &Model::doneChanged, model.get(), [&] {
        doneSeen.push_back(model->done());
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        storeUntouched = storeUntouched && !QFile::exists(history);
    });
    // lastBatch may also change by being emptied, and back() on an empty list is undefined, hence
    // the test. The sources are collected in the order in which results arrive.
    QObject::connect(model.get(), &Model::lastBatchChanged, model.get(), [&] {
        if (!model->lastBatch().empty()) reported.push_back(model->lastBatch().back().source);
    });

    model->start();
    EXPECT_TRUE(model->conflicts().isEmpty());
    EXPECT_TRUE(model->running());
    // The fallback from WebP to JPEG is stored in the model's settings and not only applied to the
    // batch, so the user can see which format is in use.
    EXPECT_EQ(model->settings().image.outputFormat, OutputFormat::jpeg);
    // Settings changed during the batch do not reach it.
    ConversionSettings png = model->settings();
    png.image.outputFormat = OutputFormat::png;
    // The running batch must keep its own copy of the settings: the outputs checked below end in
    // .jpg although PNG is now chosen.
    model->setSettings(png);
    model->start();  // does nothing while running
    model->clearQueue();
    // Six items are still there, so clearQueue() was refused while the batch was running.
    EXPECT_EQ(model->queue().size(), 6u);

    ASSERT_TRUE(finishes(*model));
    EXPECT_TRUE(allWorkingFirst);
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(doneSeen, (std::vector{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(storeUntouched);
    ASSERT_EQ(model->lastBatch().size(), 6u);
    ASSERT_EQ(model->history().size(), 7u);
    // The two lists run in opposite directions. For i = 0, the first result to arrive is
    // lastBatch[0] and history[5]; for i = 5, the last one is lastBatch[5] and history[0]. The
    // older entry stays at history[6].
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(model->lastBatch()[i].source, reported[i]);       // completion order
        EXPECT_EQ(model->history()[5 - i], model->lastBatch()[i]);  // newest first
    }
    EXPECT_EQ(model->history().back(), older);
    // One write, at the end, of the whole list.
    EXPECT_EQ(HistoryStore(history).load(), model->history());

    for (const QueueItem& item : model->queue()) {
        // Results are matched by source and not by position, since conversions may end in another
        // order than the queue's. The dereference relies on each queued file having its entry,
        // which the size check on lastBatch and the distinct names support.
        const HistoryEntry& entry =
            *std::find_if(model->lastBatch().begin(), model->lastBatch().end(),
                          [&](const HistoryEntry& e) { return e.source == item.url; });
        if (item.url.endsWith(u"faux.png"_s)) {
            EXPECT_EQ(item.state, State::failed(ConvertError::unreadable().description()));
        } else {
            ASSERT_TRUE(entry.output);
            EXPECT_TRUE(entry.output->endsWith(u".jpg"_s)) << entry.output->toStdString();
            EXPECT_TRUE(QFile::exists(*entry.output));
            EXPECT_EQ(item.state, State::done(*entry.output, entry.saving()));
        }
    }
    EXPECT_EQ(attention(model->lastBatch()),
              u"1 fichier n’a pas pu être converti : regarde l’historique."_s);
    EXPECT_TRUE(box.leftovers().isEmpty());

    // Converted files stay in the queue and cannot be added again until it is cleared.
    model->add(QStringList{sources[0]});
    // The file is already done, but it is still in the queue, so adding it again changes nothing.
    EXPECT_EQ(model->queue().size(), 6u);
    model->start();  // nothing waits
    EXPECT_FALSE(model->running());
    model->clearQueue();
    EXPECT_TRUE(model->queue().empty());
    // Clearing the queue also takes the counter from 6 back to 0.
    EXPECT_EQ(model->done(), 0);
    model->add(QStringList{sources[0]});
    EXPECT_EQ(model->queue().size(), 1u);
}

TEST_F(ModelTest, AFileDroppedTwiceInOneDropIsConvertedTwice) {
    const auto model = make();
    const QString a = photo(box, u"a.png"_s);
    // Files are compared with what was queued before the call and not with one another, so the
    // same path twice in one call gives two items.
    model->add(QStringList{a, a});
    ASSERT_EQ(model->queue().size(), 2u);
    model->start();
    ASSERT_TRUE(finishes(*model));
    ASSERT_EQ(model->lastBatch().size(), 2u);
    // Both items would aim at the same name. The batch has to give them different ones, or the
    // second result would overwrite the first, and no conflict is raised because neither output
    // exists at the start.
    EXPECT_NE(model->lastBatch()[0].output, model->lastBatch()[1].output);
    for (const QueueItem& item : model->queue()) EXPECT_TRUE(item.state.is(State::Case::done));
}

TEST_F(ModelTest, AResultWithoutOutputOrTextFailsWithEchec) {
    const auto model = make();
    model->add(QStringList{box.path(u"a.png"_s)});
    const QUuid id = model->queue().front().id;
    // Calls finished() directly, with no batch running, to reach a case a real conversion seldom
    // gives: an entry with neither an output nor an error text. The item then gets a fixed text,
    // so a failure is never shown blank.
    model->finished(id, HistoryEntry(box.path(u"a.png"_s), std::nullopt, u"JPEG"_s, 0));
    EXPECT_EQ(model->queue().front().state, State::failed(u"Échec"_s));
    // A failure counts as done and goes into the history just as a success does.
    EXPECT_EQ(model->done(), 1);
    EXPECT_EQ(model->history().size(), 1u);
    // An unknown id changes no item.
    model->setState(QUuid::createUuid(), State::working());
    EXPECT_EQ(model->queue().front().state, State::failed(u"Échec"_s));
}

TEST_F(ModelTest, ClearQueueIsRefusedWhileABatchRuns) {
    const auto gate = std::make_shared<test::Gate>();
    // The hook is installed before make(). The gate is shared because the conversion threads and
    // the test both use it.
    holdConversionsAt(gate);
    const auto model = make();
    model->add(QStringList{photo(box, u"a.png"_s), photo(box, u"b.png"_s)});
    model->start();
    // Once both conversions are waiting at the gate, the batch is certainly under way and cannot
    // end, so the calls below do not race with it.
    ASSERT_TRUE(test::waitUntil([&] { return gate->waiting() == 2; }));
    model->clearQueue();
    EXPECT_EQ(model->queue().size(), 2u);
    // Added during the batch: waits for the next one.
    const QString c = photo(box, u"c.png"_s);
    model->add(QStringList{c});
    // Needed before finishes(): the two held conversions cannot return while the gate is closed,
    // and the wait would time out.
    gate->open();
    ASSERT_TRUE(finishes(*model));
    EXPECT_EQ(states(*model),
              (std::vector{State::Case::done, State::Case::done, State::Case::waiting}));
    EXPECT_EQ(model->pending(), QStringList{c});
}

TEST_F(ModelTest, ConflictsAreAskedOnceAndAnsweredForTheWholeBatch) {
    // Without cwebp a new model starts with JPEG, so a.png aims at a.jpg, the very name each case
    // has taken beforehand.
    tools.cwebp = std::nullopt;
    const struct {
        std::optional<ConflictChoice> choice;  // none: "Annuler"
        State::Case state;
        QString output;  // expected output name, empty when none
        bool replaced;
    } cases[] = {
        {ConflictChoice::keepBoth, State::Case::done, u"a 2.jpg"_s, false},
        {ConflictChoice::replace, State::Case::done, u"a.jpg"_s, true},
        {ConflictChoice::skip, State::Case::failed, QString(), false},
        {std::nullopt, State::Case::waiting, QString(), false},
    };
    for (const auto& c : cases) {
        test::Sandbox caseBox;
        // Each case gets its own support folder, set before make(), so that no history from the
        // case before is loaded.
        support = caseBox.path(u"support"_s);
        const auto model = make();
        const QString a = photo(caseBox, u"a.png"_s);
        const QString taken = caseBox.write(u"a.jpg"_s, "déjà là");
        model->add(QStringList{a, photo(caseBox, u"b.png"_s)});
        // start() looks for taken names first and, finding one, only lists it: nothing runs, and
        // b.png waits as well although its own name is free. The batch begins with run() and the
        // choice made.
        model->start();
        EXPECT_FALSE(model->running());
        EXPECT_EQ(model->conflicts(), QStringList{taken});
        EXPECT_EQ(states(*model), (std::vector{State::Case::waiting, State::Case::waiting}));
        if (c.choice) {
            model->run(*c.choice);
            EXPECT_TRUE(model->conflicts().isEmpty());
            ASSERT_TRUE(finishes(*model));
        } else {
            // Cancelling is nothing more than emptying the list of conflicts; no batch starts and
            // both items go on waiting.
            model->setConflicts({});
        }
        const QueueItem& first = model->queue().front();
        EXPECT_EQ(first.state.kind(), c.state);
        if (!c.output.isEmpty()) {
            EXPECT_EQ(first.state.output(), caseBox.path(c.output));
        }
        if (c.state == State::Case::failed) {
            EXPECT_EQ(first.state.text(), u"Passé : le nom était déjà pris."_s);
        }
        // The old content must be gone exactly when the choice was to replace; in the three other
        // cases the file that held the name keeps its bytes.
        EXPECT_EQ(test::contents(taken) != "déjà là", c.replaced);
        // The answer applies only to names already taken: b.png is converted whichever choice is
        // made, even skip, and waits only after a cancel.
        EXPECT_EQ(model->queue().back().state.kind(),
                  c.choice ? State::Case::done : State::Case::waiting);
        EXPECT_TRUE(caseBox.leftovers().isEmpty());
    }
}

TEST_F(ModelTest, ToolsFoundOnActivationClearTheirOwnMessage) {
    const Tools::Paths real = Tools::Paths::found();
    // Both real paths are needed, because the test makes the tools appear one after the other and
    // compares the paths the model finds.
    if (!real.cwebp || !real.ffmpeg) PLUMO_SKIP_MISSING("needs both cwebp and ffmpeg");
    tools = {std::nullopt, std::nullopt};
    const auto model = make();
    Announcements heard(*model);

    // The ffmpeg text stays while only cwebp appears, goes when ffmpeg does.
    model->add(QStringList{box.path(u"film.mkv"_s)});
    ASSERT_EQ(model->message(), Tools::noFFmpeg());
    tools.cwebp = real.cwebp;
    // Finding cwebp must not clear a message that is about ffmpeg: each tool removes only its own
    // text.
    model->applicationBecameActive();
    EXPECT_EQ(model->cwebp(), real.cwebp);
    EXPECT_EQ(model->message(), Tools::noFFmpeg());
    tools.ffmpeg = real.ffmpeg;
    model->applicationBecameActive();
    EXPECT_EQ(model->ffmpeg(), real.ffmpeg);
    EXPECT_EQ(model->message(), std::nullopt);
    model->applicationBecameActive();  // nothing new
    // Three activations, but one signal per tool: looking again and finding the same path
    // announces nothing.
    EXPECT_EQ(heard["cwebp"], 1);
    EXPECT_EQ(heard["ffmpeg"], 1);

    // A message about something else stays whatever is found.
    model->setMessage(kOnlyMedia);
    model->findTools();
    EXPECT_EQ(model->message(), kOnlyMedia);

    // The WebP text goes when cwebp comes back.
    tools.cwebp = std::nullopt;
    model->findTools();
    // Applying a WebP preset while cwebp is missing is what raises the WebP message here; the next
    // activation finds the tool and removes it.
    model->apply(*model->presetByID(u"web-webp"_s));
    ASSERT_EQ(Tools::help(model->message()), Tools::webpHelp());
    tools.cwebp = real.cwebp;
    model->applicationBecameActive();
    EXPECT_EQ(model->message(), std::nullopt);
}

TEST_F(ModelTest, ARestartBringsBackThePresetsTheHistoryAndTheOutputFolder) {
    const QString out = box.path(u"out"_s);
    QDir().mkpath(out);
    HistoryList history;
    QString presetID;
    {
        const auto model = make();
        model->setOutputFolder(out);
        model->setKind(MediaKind::audio);
        model->saveCurrent(u"Mon son"_s);
        // Saving also selects the new preset, so presetID() holds a value that can be read without
        // a check.
        presetID = *model->presetID();
        model->add(QStringList{photo(box, u"a.png"_s)});
        model->start();
        ASSERT_TRUE(finishes(*model));
        history = model->history();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_TRUE(history[0].output->startsWith(out + u"/"_s));
    }
    // The model keeps the settings as a raw pointer, so the old object may be replaced only now
    // that the first model is gone. The new one reads the same file, as a restarted application
    // would.
    defaults = std::make_unique<QSettings>(box.path(u"defaults.ini"_s), QSettings::IniFormat);
    const auto model = make();
    ASSERT_EQ(model->userPresets().size(), 1u);
    EXPECT_EQ(model->userPresets()[0].id, presetID);
    EXPECT_EQ(model->userPresets()[0].name, u"Mon son"_s);
    EXPECT_EQ(model->presetID(), std::nullopt);  // the selection is not kept
    EXPECT_EQ(model->history(), history);
    EXPECT_EQ(model->outputFolder(), out);
    EXPECT_TRUE(model->queue().empty());
    EXPECT_EQ(model->kind(), MediaKind::image);
}

TEST_F(ModelTest, AnUnreadableHistoryIsSaidOnceAndKeptAside) {
    // The folder is normally made by the model itself; here the damaged file has to be in place
    // before the first model starts.
    QDir().mkpath(support);
    const QString file = support + u"/history.json"_s;
    const QByteArray damaged = "[{\"id\": \"not quite";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(damaged) == damaged.size());
    // Closing flushes the bytes to disk, so the model finds the whole damaged text when it reads
    // the file.
    out.close();
    {
        const auto model = make();
        EXPECT_EQ(model->message(),
                  u"L’historique enregistré (%1) est illisible : il sera gardé de côté à la "
                  u"prochaine conversion, et un nouvel historique commence."_s.arg(file));
        EXPECT_TRUE(model->history().empty());
        model->add(QStringList{photo(box, u"a.png"_s)});
        model->start();
        ASSERT_TRUE(finishes(*model));
        // Has pending writes finished before the folder is inspected below.
        model->flushStores();
    }
    const QStringList aside = QDir(support).entryList({u"history.json.illisible-*"_s}, QDir::Files);
    // One copy set aside, no more, and with the very bytes that could not be read; the normal name
    // now holds a new history with the single conversion.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(test::contents(support + u"/"_s + aside[0]), damaged);
    EXPECT_EQ(HistoryStore(file).load().size(), 1u);
    // Said once: the next start finds a history that reads.
    EXPECT_EQ(make()->message(), std::nullopt);
}

TEST_F(ModelTest, ClearHistoryEmptiesBothListsAndTheStore) {
    const auto model = make();
    model->add(QStringList{photo(box, u"a.png"_s)});
    model->start();
    ASSERT_TRUE(finishes(*model));
    // Makes sure that an entry was really stored; otherwise the empty list expected after
    // clearHistory() would prove nothing.
    ASSERT_EQ(HistoryStore(model->historyStore().file()).load().size(), 1u);
    model->clearHistory();
    model->flushStores();
    EXPECT_TRUE(model->history().empty());
    EXPECT_TRUE(model->lastBatch().empty());
    EXPECT_TRUE(HistoryStore(model->historyStore().file()).load().empty());
    // Clearing writes an empty history; it does not delete the file.
    EXPECT_TRUE(QFile::exists(model->historyStore().file()));
}

TEST_F(ModelTest, StopInTheMiddleOfAMixedBatchLeavesTheRestWaiting) {
    if (!tools.ffmpeg) PLUMO_SKIP_MISSING("ffmpeg is not installed");
    // Counts the conversions under way, to see that none is left when `running` goes false.
    const auto underWay = std::make_shared<std::atomic<int>>(0);
    // The batch thread does not wait for the model to take in a result: on a busy machine it
    // could finish every item before the first result reaches the model, and then nothing is
    // left to stop. So the two first items run freely and the later ones start their work only
    // once the stop has been asked for.
    const auto started = std::make_shared<std::atomic<int>>(0);
    const auto stopAsked = std::make_shared<test::Gate>();
    environment.batch.convert = [underWay, started, stopAsked](const PlannedItem& item,
                                                               const ConversionSettings& settings,
                                                               const Tools::Paths& paths) {
        // Counted before the gate, so an item that is being held already counts as under way, and
        // uncounted only once its conversion has returned.
        ++*underWay;
        // The atomic increment gives each thread its own number: the items that get 1 and 2 go on,
        // and those from 3 upwards wait until the stop has been asked for.
        if (++*started > 2) stopAsked->wait();
        const Outcome outcome = Batch::convertItem(item, settings, paths);
        --*underWay;
        return outcome;
    };
    const auto model = make();
    // Declared after the model: a test that fails early must not leave items held for ever.
    const auto release = qScopeGuard([stopAsked] { stopAsked->open(); });
    const QString media = box.path(u"media"_s);
    QDir().mkpath(media);
    const QStringList sources{
        photo(box, u"media/a.png"_s),
        test::makeClip(box, u"media/clip.mov"_s, u"320x240"_s, 2.0),
        test::makeSound(box, u"media/son.wav"_s, 44100, 2, u"pcm_s16le"_s, 3.0),
        photo(box, u"media/b.png"_s),
        test::makeClip(box, u"media/clip2.mov"_s, u"320x240"_s, 2.0),
        photo(box, u"media/c.png"_s),
    };
    model->add(sources);
    bool stoppingSeen = false;
    // Starts at -1, a value the counter cannot reach, so that the check for 0 fails if the end of
    // the batch was never announced.
    int underWayAtEnd = -1;
    bool stopped = false;
    QObject::connect(model.get(), &Model::lastBatchChanged, model.get(), [&] {
        // Reacts to the first result only. An emptied list has size 0 and is passed over, and the
        // flag prevents a second stop.
        if (model->lastBatch().size() != 1 || stopped) return;
        stopped = true;
        // The order matters: if the gate opened first, the held items could go on working before
        // the stop had been asked for.
        model->stop();
        stopAsked->open();
    });
    // stopping() is false again by the time the batch is over, so its true value has to be caught
    // while the signal is being sent.
    QObject::connect(model.get(), &Model::stoppingChanged, model.get(),
                     [&] { stoppingSeen = stoppingSeen || model->stopping(); });
    QObject::connect(model.get(), &Model::runningChanged, model.get(), [&] {
        // Read at the very moment running goes false; a later look could miss a conversion that
        // was still finishing.
        if (!model->running()) underWayAtEnd = *underWay;
    });

    model->start();
    ASSERT_TRUE(finishes(*model));
    EXPECT_TRUE(stoppingSeen);
    EXPECT_FALSE(model->stopping());
    EXPECT_EQ(underWayAtEnd, 0);
    EXPECT_TRUE(box.leftovers().isEmpty());

    // Those that finished keep their result; the others wait, with no entry and no file.
    const HistoryList& batch = model->lastBatch();
    EXPECT_GE(batch.size(), 1u);
    EXPECT_LT(batch.size(), sources.size());
    EXPECT_EQ(model->done(), int(batch.size()));
    // The history was empty before this batch, so it is simply the batch in reverse: newest first
    // against order of arrival.
    EXPECT_EQ(model->history(), HistoryList(batch.rbegin(), batch.rend()));
    EXPECT_EQ(HistoryStore(model->historyStore().file()).load(), model->history());
    // The folder should hold the sources plus one output for each finished item. Starting from the
    // sources and adding outputs in the loop makes any partial file show up as a difference.
    QStringList expected = QStringList(sources.begin(), sources.end());
    for (const QueueItem& item : model->queue()) {
        const bool reported = std::any_of(batch.begin(), batch.end(), [&](const HistoryEntry& e) {
            return e.source == item.url;
        });
        // An item waits exactly when it has no entry, so a stopped item is neither reported nor
        // left as working.
        EXPECT_EQ(item.state.is(State::Case::waiting), !reported) << item.url.toStdString();
        if (item.state.is(State::Case::done)) expected << item.state.output();
        EXPECT_EQ(model->progress(item.id), std::nullopt);
    }
    QStringList present;
    for (const QString& name : QDir(media).entryList(QDir::Files)) present << media + u"/"_s + name;
    // Only this list needs sorting, since QDir returns its entries by name by default.
    expected.sort();
    EXPECT_EQ(present, expected);  // nothing partial, nothing for the stopped items

    // The stopped items go in the next batch.
    model->start();
    // The gate is still open, so the hook holds nothing this time. The total of 6 entries below
    // means that each file was recorded once over the two batches.
    ASSERT_TRUE(finishes(*model));
    for (const QueueItem& item : model->queue()) EXPECT_TRUE(item.state.is(State::Case::done));
    EXPECT_EQ(model->history().size(), sources.size());
}

TEST_F(ModelTest, ProgressOnlyGrowsAndEndsAtOne) {
    if (!tools.ffmpeg) PLUMO_SKIP_MISSING("ffmpeg is not installed");
    const auto model = make();
    model->add(QStringList{
        test::makeClip(box, u"clip.mov"_s, u"320x240"_s, 2.0),
        test::makeSound(box, u"son.wav"_s, 44100, 2, u"pcm_s16le"_s, 3.0),
        photo(box, u"a.png"_s),
    });
    // Grouped by id, because reports from several items can arrive interleaved.
    std::map<QUuid, std::vector<double>> seen;
    bool zeroAtStart = true;
    QObject::connect(model.get(), &Model::progressChanged, model.get(),
                     [&](const QUuid& id, double fraction) {
                         seen[id].push_back(fraction);
                         // The new value has to be readable already when the signal is sent, so a
                         // listener may ask the model instead of using the argument.
                         EXPECT_EQ(model->progress(id), fraction);
                     });
    model->start();
    for (const QueueItem& item : model->queue()) {
        // A working item starts at 0.0 and not at nullopt, which means "not working". Reports are
        // taken in through the event loop, so none has changed the value between start() and this
        // line.
        zeroAtStart = zeroAtStart && model->progress(item.id) == 0.0;
    }
    EXPECT_TRUE(zeroAtStart);
    ASSERT_TRUE(finishes(*model));
    for (const QueueItem& item : model->queue()) {
        ASSERT_TRUE(item.state.is(State::Case::done)) << item.state.text().toStdString();
        const std::vector<double>& fractions = seen[item.id];
        // The lookup in seen creates an empty list for an item that never reported; without this
        // check, front() and back() below would be undefined.
        ASSERT_FALSE(fractions.empty()) << item.url.toStdString();
        EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
        // 0 is already the value at the start, so it is not a step forward and is never announced.
        EXPECT_GT(fractions.front(), 0.0);
        EXPECT_EQ(fractions.back(), 1.0);
        // Videos and sounds report as they go, images at the end only.
        EXPECT_EQ(fractions.size() > 1, !item.url.endsWith(u".png"_s)) << item.url.toStdString();
        EXPECT_EQ(model->progress(item.id), std::nullopt);  // only while working
    }
}

TEST_F(ModelTest, EndingTheModelDuringABatchKeepsEveryFinishedResult) {
    QStringList sources;
    for (int i = 0; i < 12; ++i) sources << photo(box, u"p%1.png"_s.arg(i), 200, 150);
    {
        const auto model = make();
        model->add(sources);
        model->start();
        // Waits for one result, then lets the scope end with up to 11 conversions still to do. A
        // fast machine may have finished them all, so the count below is allowed to reach 12.
        ASSERT_TRUE(test::waitUntil([&] { return model->done() > 0; }));
    }  // as when the application quits: the batch is stopped and waited for
    EXPECT_TRUE(box.leftovers().isEmpty());
    const HistoryList saved = HistoryStore(support + u"/history.json"_s).load();
    EXPECT_GE(saved.size(), 1u);
    EXPECT_LE(saved.size(), 12u);
    // Every output on disk has its entry in the history written at the end.
    QStringList outputs;
    // Which format is written depends on whether cwebp is installed, so both extensions are looked
    // for.
    for (const QString& name : QDir(box.path(QString())).entryList({u"*.webp"_s, u"*.jpg"_s})) {
        outputs << box.path(name);
    }
    QStringList recorded;
    for (const HistoryEntry& entry : saved) {
        // An entry without an output would mean that a stopped conversion had been recorded as a
        // failure.
        ASSERT_TRUE(entry.output);
        recorded << *entry.output;
    }
    outputs.sort();
    recorded.sort();
    EXPECT_EQ(outputs, recorded);
}

namespace {

// The processes this one has started and that still run.
QStringList childProcesses() {
    // Linux lists child processes per thread, under the thread that started them, so the files of
    // all threads are read and joined. A file that cannot be opened, for instance because its
    // thread has just ended, is skipped. Where these files do not exist the result is an empty
    // list. The entries are process ids as text.
    QStringList children;
    for (const QString& task :
         QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(u"/proc/self/task/%1/children"_s.arg(task));
        if (file.open(QIODevice::ReadOnly)) {
            children << QString::fromLatin1(file.readAll()).split(u' ', Qt::SkipEmptyParts);
        }
    }
    return children;
}

}  // namespace

TEST_F(ModelTest, StopCancelsAVideoUnderWayAndLeavesNothingOfIt) {
    if (!tools.ffmpeg) PLUMO_SKIP_MISSING("ffmpeg is not installed");
    // The clip's first report holds its conversion until the model has been stopped: the report
    // reaches the model as a queued call, and on a busy machine the clip could otherwise be
    // finished by then, with nothing left to cancel. The encoder goes on meanwhile.
    const auto stopAsked = std::make_shared<test::Gate>();
    environment.batch.convert = [stopAsked](const PlannedItem& item,
                                            const ConversionSettings& settings,
                                            const Tools::Paths& paths) {
        // Photos are converted at once; only the video goes through the listener that holds it.
        if (MediaKinds::of(item.source) != MediaKind::video)
            return Batch::convertItem(item, settings, paths);
        // Taken before the listener below is installed, because the listener passes each fraction
        // on to it. It may be empty, hence the test before the call.
        const Progress::Sink batch = Progress::relay();
        bool held = false;
        const Progress::Listener listener([&](double fraction) {
            // The report is passed on before the wait. The other way round would block for good:
            // the model asks for the stop on seeing this report, and only then is the gate opened.
            if (batch) batch(fraction);
            if (held) return;
            // Set before waiting, so only the first report is held and later ones are just passed
            // on.
            held = true;
            stopAsked->wait();
        });
        return Batch::convertItem(item, settings, paths);
    };
    const auto model = make();
    // Declared after the model: a test that fails early must not leave the clip held for ever.
    const auto release = qScopeGuard([stopAsked] { stopAsked->open(); });
    const QString media = box.path(u"media"_s);
    QDir().mkpath(media);
    // Twenty seconds of video, so that plenty of encoding is left after the first report.
    const QString clip = test::makeClip(box, u"media/long.mov"_s, u"640x360"_s, 20.0);
    model->add(QStringList{clip, photo(box, u"media/a.png"_s), photo(box, u"media/b.png"_s)});
    const QUuid clipID = model->queue().front().id;
    bool stopped = false;
    // A value no real list can equal, so the comparison with an empty list fails if the end of the
    // batch was never seen.
    QStringList childrenAtEnd{u"not seen"_s};
    QObject::connect(model.get(), &Model::progressChanged, model.get(),
                     [&](const QUuid& id, double fraction) {
                         // Reports from the photos and a final 1.0 are ignored: the stop has to
                         // fall while the clip is still being converted.
                         if (id != clipID || fraction >= 1.0 || stopped) return;
                         stopped = true;
                         // Stop first, then release, so that the clip finds the stop already asked
                         // for when it goes on.
                         model->stop();
                         stopAsked->open();
                     });
    QObject::connect(model.get(), &Model::runningChanged, model.get(), [&] {
        // Looked up inside the signal and not after finishes(), because an encoder left behind
        // could end in between and go unnoticed.
        if (!model->running()) childrenAtEnd = childProcesses();
    });
    model->start();
    ASSERT_TRUE(finishes(*model));
    ASSERT_TRUE(stopped) << "the video reported no progress before it ended";
    // Every worker had returned when the batch said it was over.
    EXPECT_EQ(childrenAtEnd, QStringList());
    EXPECT_TRUE(box.leftovers().isEmpty());
    EXPECT_EQ(model->queue().front().state, State::waiting());
    EXPECT_EQ(model->progress(clipID), std::nullopt);
    // A cancelled clip must leave no entry at all, not even one that says it failed.
    for (const HistoryEntry& entry : model->history()) EXPECT_NE(entry.source, clip);
    // Only the sources, and what the photos that finished wrote.
    for (const QString& name : QDir(media).entryList(QDir::Files)) {
        // Only the start of the name is checked for the photos, since the extension of their
        // outputs depends on the tools installed.
        EXPECT_TRUE(name == u"long.mov"_s || name.startsWith(u"a."_s) || name.startsWith(u"b."_s))
            << name.toStdString();
    }
}

// A working item's fraction is announced only when it grows: an equal or smaller report, or one
// for an item that is not working, changes nothing and says nothing.
TEST_F(ModelTest, ProgressAnnouncesOnlyWhatGrows) {
    const auto gate = std::make_shared<test::Gate>();
    holdConversionsAt(gate);
    const auto model = make();
    const auto release = qScopeGuard([gate] { gate->open(); });
    model->add(QStringList{photo(box, u"a.png"_s), photo(box, u"b.png"_s)});
    // Started through run() with an answer given in advance, which goes straight to the batch.
    model->run(ConflictChoice::keepBoth);
    ASSERT_TRUE(model->running());
    const QUuid id = model->queue()[0].id;
    QList<std::pair<QUuid, double>> told;
    QObject::connect(model.get(), &Model::progressChanged, model.get(),
                     [&](const QUuid& i, double f) { told.append({i, f}); });
    // Of the four reports for this item, 0.25 is announced, the second 0.25 is equal and 0.2 is
    // smaller, so both are dropped, and 0.5 is announced. The 0.7 belongs to an id that is not in
    // the queue.
    model->setProgress(id, 0.25);
    model->setProgress(id, 0.25);
    model->setProgress(id, 0.2);
    model->setProgress(id, 0.5);
    model->setProgress(QUuid::createUuid(), 0.7);
    EXPECT_EQ(told, (QList<std::pair<QUuid, double>>{{id, 0.25}, {id, 0.5}}));
    EXPECT_EQ(model->progress(id), 0.5);
    gate->open();
    ASSERT_TRUE(finishes(*model));
    // Forgets what the batch itself reported after the gate opened, so that only the late call
    // below can fill the list.
    told.clear();
    model->setProgress(id, 0.9);  // done: no longer working
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(model->progress(id), std::nullopt);
}
