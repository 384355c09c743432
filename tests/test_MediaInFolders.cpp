#include "MediaInFolders.h"

#include "base/SourceMark.h"

#include "support/WidgetTesting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace plumo;

namespace {

QString make(const test::Sandbox& box, const QString& relative) {
    const QString path = box.path(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    return path;
}

}  // namespace

TEST(MediaInFolders, FoldersGiveTheirMediaRecursivelyInNameOrder) {
    test::Sandbox box;
    make(box, QStringLiteral("Voyage/b.jpg"));
    make(box, QStringLiteral("Voyage/A.mov"));
    make(box, QStringLiteral("Voyage/notes.txt"));
    make(box, QStringLiteral("Voyage/.cache.jpg"));
    make(box, QStringLiteral("Voyage/.cachés/c.jpg"));
    make(box, QStringLiteral("Voyage/Jour 2/son.flac"));
    make(box, QStringLiteral("Voyage/Jour 2/été.png"));
    make(box, QStringLiteral("Voyage/z.heic"));
    const QString loose = make(box, QStringLiteral("lettre.txt"));
    // A link back up the tree is not followed.
    QFile::link(box.path(QStringLiteral("Voyage")),
                box.path(QStringLiteral("Voyage/Jour 2/retour")));
    const QStringList files = expandFolders({box.path(QStringLiteral("Voyage")), loose});
    const QString v = box.path(QStringLiteral("Voyage"));
    EXPECT_EQ(files, (QStringList{v + QStringLiteral("/A.mov"), v + QStringLiteral("/b.jpg"),
                                  v + QStringLiteral("/Jour 2/été.png"),
                                  v + QStringLiteral("/Jour 2/son.flac"),
                                  v + QStringLiteral("/z.heic"), loose}));
}

TEST(MediaInFolders, AddingAFolderFollowsTheQueuesRules) {
    test::ModelBox m(true, false);
    make(m.box, QStringLiteral("Clips/a.mov"));
    make(m.box, QStringLiteral("Clips/b.mkv"));
    make(m.box, QStringLiteral("Vide/notes.txt"));
    addWithFolders(*m.model, {m.box.path(QStringLiteral("Clips"))});
    ASSERT_TRUE(test::waitFor([&] { return m.model->message().has_value(); }));
    ASSERT_EQ(m.model->queue().size(), 1u);
    EXPECT_TRUE(m.model->queue().front().url.endsWith(QStringLiteral("/Clips/a.mov")));
    // The MKV needs ffmpeg: its message, as for a file dropped alone.
    EXPECT_EQ(m.model->message(), Tools::noFFmpeg());
    EXPECT_EQ(m.model->kind(), MediaKind::video);
    // The same folder again adds nothing new.
    m.model->setMessage(std::nullopt);
    addWithFolders(*m.model, {m.box.path(QStringLiteral("Clips"))});
    ASSERT_TRUE(test::waitFor([&] { return m.model->message().has_value(); }));
    EXPECT_EQ(m.model->queue().size(), 1u);
    // A folder without media is refused like a file that is not media.
    m.model->setMessage(std::nullopt);
    addWithFolders(*m.model, {m.box.path(QStringLiteral("Vide"))});
    ASSERT_TRUE(test::waitFor([&] { return m.model->message().has_value(); }));
    EXPECT_EQ(m.model->message(),
              QStringLiteral("Seuls les images, les vidéos et les sons sont pris."));
}

// A dropped tree of ten thousand files is walked off the main thread: the call returns with
// nothing queued yet, and the queue fills in batches, in name order.
TEST(MediaInFolders, ATreeIsWalkedOffTheMainThreadAndTheQueueFillsAsItGoes) {
    test::ModelBox m;
    const QString tree = m.box.path(QStringLiteral("Arbre"));
    QStringList expected;
    for (int d = 0; d < 40; ++d) {
        const QString folder = tree + QStringLiteral("/d%1").arg(d, 2, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        for (int f = 0; f < 250; ++f) {
            const QString file = folder + QStringLiteral("/p%1.jpg").arg(f, 3, 10, QLatin1Char('0'));
            QFile(file).open(QIODevice::WriteOnly);
            expected << file;
        }
    }
    const QString loose = make(m.box, QStringLiteral("seule.png"));
    int changes = 0;
    QObject::connect(m.model.get(), &Model::queueChanged, m.model.get(), [&] { ++changes; });
    addWithFolders(*m.model, {tree, loose});
    // The loose file at once; nothing of the tree before the event loop runs.
    ASSERT_EQ(m.model->queue().size(), 1u);
    EXPECT_EQ(m.model->queue().front().url, loose);
    ASSERT_TRUE(test::waitFor([&] { return m.model->queue().size() == 10001u; }, 120000));
    EXPECT_GE(changes, 1 + 10000 / 256);
    QStringList queued;
    for (size_t i = 1; i < m.model->queue().size(); ++i) queued << m.model->queue()[i].url;
    EXPECT_EQ(queued, expected);
    EXPECT_EQ(m.model->message(), std::nullopt);
}

// The model may go while a walk runs: the walk stops and nothing reaches it afterwards.
TEST(MediaInFolders, AWalkEndsWithItsModel) {
    auto m = std::make_unique<test::ModelBox>();
    const QString tree = m->box.path(QStringLiteral("Arbre"));
    for (int d = 0; d < 20; ++d) {
        const QString folder = tree + QStringLiteral("/d%1").arg(d);
        QDir().mkpath(folder);
        for (int f = 0; f < 100; ++f) QFile(folder + QStringLiteral("/p%1.jpg").arg(f)).open(QIODevice::WriteOnly);
    }
    addWithFolders(*m->model, {tree});
    m->model.reset();
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST(MediaInFolders, ATreeConvertedBeforeQueuesOnlyItsOriginals) {
    test::ModelBox m(true, true);
    make(m.box, QStringLiteral("Voyage/a.jpg"));
    make(m.box, QStringLiteral("Voyage/clip.mov"));
    make(m.box, QStringLiteral("Voyage/Convertis/b.jpg"));
    // Outputs of an earlier batch, marked as the converters mark them.
    for (const char* name : {"Voyage/a.webp", "Voyage/clip.mp4"})
        ASSERT_TRUE(SourceMark::write(
            make(m.box, QString::fromUtf8(name)),
            {QStringLiteral("0123456789abcdef"), QStringLiteral("fedcba9876543210")}));
    m.panels.openAnswers.push_back(QStringList{m.box.path(QStringLiteral("Voyage"))});
    m.model->addWatchedFolder();
    ASSERT_EQ(m.model->watched().size(), 1u);
    addWithFolders(*m.model, {m.box.path(QStringLiteral("Voyage"))});
    ASSERT_TRUE(test::waitFor([&] { return m.model->queue().size() >= 2u; }));
    QStringList queued;
    for (const QueueItem& item : m.model->queue()) queued << item.url;
    const QString v = m.box.path(QStringLiteral("Voyage"));
    EXPECT_EQ(queued, (QStringList{v + QStringLiteral("/a.jpg"), v + QStringLiteral("/clip.mov")}));
}
