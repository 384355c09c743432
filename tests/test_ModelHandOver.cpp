/*
 * Builds a Model on a sandbox folder and calls handOver() with file URLs, an optional preset text
 * and a count of refused files. The tests then read the queue, screen, message or selected preset
 * back from the model. The files handed over hold one byte and serve to check queueing, not
 * conversion.
 */
#include "Model.h"

#include "support/TestSupport.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

class HandOver : public ::testing::Test {
protected:
    // The order of these members matters: defaults and model take their paths from box, and model
    // is given a pointer to defaults, so it is built last and destroyed first.
    test::Sandbox box;
    QSettings defaults{box.path(u"defaults.ini"_s), QSettings::IniFormat};
    Model model{box.path(u"support"_s), &defaults, [] {
                    Model::Environment environment;
                    environment.findTools = [] {
                        // A fixed answer keeps the tests independent of the tools installed on the
                        // machine.
                        return Tools::Paths{u"/usr/bin/cwebp"_s, std::nullopt};
                    };
                    return environment;
                }()};

    QList<QUrl> files(std::initializer_list<const char*> names) {
        QList<QUrl> urls;
        for (const char* name : names)
            urls.append(QUrl::fromLocalFile(box.write(QString::fromUtf8(name), "x")));
        return urls;
    }
    QStringList queued() const {
        QStringList paths;
        for (const QueueItem& item : model.queue()) paths.append(item.url);
        return paths;
    }
};

}  // namespace

TEST_F(HandOver, QueuesTheFilesOnTheConversionScreen) {
    model.setScreen(Screen::historique);
    const QList<QUrl> urls = files({"a.jpg", "b.mov"});
    model.handOver(urls, std::nullopt, 0);
    EXPECT_EQ(model.screen(), Screen::convertir);
    EXPECT_EQ(queued(), (QStringList{urls[0].toLocalFile(), urls[1].toLocalFile()}));
    EXPECT_EQ(model.message(), std::nullopt);
}

TEST_F(HandOver, RefusedFilesGiveTheMessage) {
    model.handOver(files({"a.jpg"}), std::nullopt, 2);
    EXPECT_EQ(queued().size(), 1);
    EXPECT_EQ(model.message(),
              u"Certains fichiers n’ont pas été pris : seuls ceux de Téléchargements, Documents, "
              u"Bureau, Images et Vidéos peuvent être passés à Plumo."_s);
    // Nothing taken at all still says why.
    model.setMessage(std::nullopt);
    model.handOver({}, std::nullopt, 1);
    EXPECT_EQ(model.message(), Model::handOverRefusedMessage());
}

TEST_F(HandOver, APresetIsFoundByIdOrByNameWithoutRegardToCase) {
    struct Case {
        QString text;
        std::optional<QString> applied;
    };
    const std::vector<Case> cases{
        {u"web-jpeg"_s, u"web-jpeg"_s}, {u"son sans perte (flac)"_s, u"audio-flac"_s},
        {u"AVIF LÉGER"_s, u"avif"_s},   {u"inconnu"_s, std::nullopt},
        {u"WEB-JPEG"_s, std::nullopt},  // ids compare exactly
    };
    for (const Case& c : cases) {
        // Cleared for every case; otherwise a text that matches nothing would show the preset of
        // the case before it.
        model.setPresetID(std::nullopt);
        model.handOver({}, c.text, 0);
        EXPECT_EQ(model.presetID(), c.applied) << c.text.toStdString();
    }
    model.handOver({}, u"audio-flac"_s, 0);
    EXPECT_EQ(model.kind(), MediaKind::audio);
    // The preset is really applied, not just marked as selected: kind and format follow it.
    EXPECT_EQ(model.settings().audio.format, AudioFormat::flac);
}

TEST_F(HandOver, TheUsersPresetsComeAfterTheBuiltInOnes) {
    model.saveCurrent(u"Mes Photos"_s);
    const QString mine = model.presetID().value();
    model.setPresetID(std::nullopt);
    model.handOver({}, u"mes photos"_s, 0);
    EXPECT_EQ(model.presetID(), mine);
    // A user preset named like a built-in id loses to the built-in.
    model.saveCurrent(u"gif"_s);
    model.setPresetID(std::nullopt);
    // The saved preset has an id of its own, so getting "gif" back shows that the built-in was
    // matched.
    model.handOver({}, u"gif"_s, 0);
    EXPECT_EQ(model.presetID(), u"gif"_s);
}
