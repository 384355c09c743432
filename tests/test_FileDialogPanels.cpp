/*
 * Checks the name filters that open and save dialogs offer, and the folder in which a dialog
 * starts. Both follow from the list of panel types passed in, and an empty list is tried for each.
 * The folder test runs against a temporary home with its own XDG folder settings.
 */
#include "FileDialogPanels.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

TEST(FileDialogPanels, FiltersOfferEveryTypeTogetherThenEachThenAnyFile) {
    const QStringList filters =
        FileDialogPanels::nameFilters({PanelType::image, PanelType::movie, PanelType::audio});
    // Three types give five entries: one joining them all, one for each type in the order asked,
    // and one for any file.
    ASSERT_EQ(filters.size(), 5);
    EXPECT_TRUE(filters[0].startsWith(u"Tout ce que Plumo lit (*.jpg "_s));
    EXPECT_TRUE(filters[1].startsWith(u"Images ("_s));
    EXPECT_TRUE(filters[2].startsWith(u"Vidéos ("_s));
    EXPECT_TRUE(filters[3].startsWith(u"Sons ("_s));
    EXPECT_EQ(filters[4], u"Tous les fichiers (*)"_s);
    // The space or closing bracket after the extension makes the match exact: "*.mp3" would not be
    // satisfied by a longer extension that merely begins with it.
    for (const char* ext : {"heic", "avif", "webm", "mkv", "flac", "mp3", "opus"}) {
        EXPECT_TRUE(filters[0].contains(u"*."_s + QLatin1String(ext) + u" "_s) ||
                    filters[0].contains(u"*."_s + QLatin1String(ext) + u")"_s))
            << ext;
    }
    // With a single type there is no joined entry, as it would only repeat the type's own.
    EXPECT_EQ(FileDialogPanels::nameFilters({PanelType::veypreset}),
              (QStringList{u"Préréglages Plumo (*.veypreset)"_s, u"Tous les fichiers (*)"_s}));
    EXPECT_TRUE(FileDialogPanels::nameFilters({}).isEmpty());
}

TEST(FileDialogPanels, AnExportOffersItsTypeOnly) {
    EXPECT_EQ(FileDialogPanels::saveFilters({PanelType::veypreset}),
              QStringList{u"Préréglages Plumo (*.veypreset)"_s});
    EXPECT_TRUE(FileDialogPanels::saveFilters({}).isEmpty());
}

// Pictures for media and folders, Documents for presets; the home when they were never made.
TEST(FileDialogPanels, DialogsOpenInTheUsersFolders) {
    test::TempHome home(QByteArray("XDG_PICTURES_DIR=\"$HOME/Images\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"));
    // The settings name both folders but neither exists on disk yet, so the home is the answer
    // until they are made below.
    EXPECT_EQ(FileDialogPanels::startFolder({PanelType::image}), home.path());
    EXPECT_EQ(FileDialogPanels::startFolder({PanelType::veypreset}), home.path());
    const QString pictures = home.folder(u"Images"_s);
    const QString documents = home.folder(u"Documents"_s);
    EXPECT_EQ(FileDialogPanels::startFolder({PanelType::image, PanelType::movie, PanelType::audio}),
              pictures);
    // No type at all counts as media and gives the pictures folder.
    EXPECT_EQ(FileDialogPanels::startFolder({}), pictures);
    EXPECT_EQ(FileDialogPanels::startFolder({PanelType::veypreset, PanelType::json}), documents);
}
