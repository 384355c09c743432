/*
 * Turns the model's open and save requests into modal Qt file dialogs and returns cleaned paths,
 * or nothing when the user cancels. The offered types decide both the name filters and the folder
 * the dialog starts in. Each type's label and patterns come from one place, `filterFor`, so open
 * and save dialogs describe a type alike.
 */
#include "FileDialogPanels.h"

#include "AppText.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace plumo {

namespace {

struct TypeFilter {
    QString label;
    QString patterns;
};

// The formats the drop zone names; "Tous les fichiers" still offers any other file, which the
// model sorts out.
TypeFilter filterFor(PanelType type) {
    switch (type) {
        case PanelType::image:
            return {AppText::tr("Images"),
                    QStringLiteral(
                        "*.jpg *.jpeg *.png *.tif *.tiff *.gif *.webp *.heic *.heif *.avif")};
        case PanelType::movie:
            return {AppText::tr("Vidéos"),
                    QStringLiteral("*.mp4 *.mov *.m4v *.mkv *.webm *.avi")};
        case PanelType::audio:
            return {AppText::tr("Sons"),
                    QStringLiteral("*.m4a *.wav *.aif *.aiff *.flac *.mp3 *.ogg *.opus")};
        case PanelType::veypreset:
            return {AppText::tr("Préréglages Plumo"), QStringLiteral("*.veypreset")};
        case PanelType::json:
            return {QStringLiteral("JSON"), QStringLiteral("*.json")};
    }
    // A type without a case above gets an empty label and no pattern.
    return {};
}

// Qt reads the patterns from the parentheses, separated by spaces, as in "JSON (*.json)".
QString filterText(const TypeFilter& filter) {
    return filter.label + QStringLiteral(" (") + filter.patterns + QLatin1Char(')');
}

}  // namespace

QStringList FileDialogPanels::saveFilters(const std::vector<PanelType>& types) {
    QStringList filters;
    for (const PanelType type : types) filters.append(filterText(filterFor(type)));
    return filters;
}

QString FileDialogPanels::startFolder(const std::vector<PanelType>& types) {
    // `all_of` is true for an empty list, hence the first test: a request without types, as for a
    // folder, starts in Pictures. One media type among presets is enough to choose Pictures too.
    const bool presets = !types.empty() && std::all_of(types.begin(), types.end(), [](PanelType t) {
        return t == PanelType::veypreset || t == PanelType::json;
    });
    const QString wanted = QStandardPaths::writableLocation(
        presets ? QStandardPaths::DocumentsLocation : QStandardPaths::PicturesLocation);
    const QString home = QDir::homePath();
    // An XDG folder that was never made falls back to the home itself.
    if (!wanted.isEmpty() && wanted != home && QFileInfo(wanted).isDir()) return wanted;
    return home;
}

QStringList FileDialogPanels::nameFilters(const std::vector<PanelType>& types) {
    QStringList filters;
    // No types means no filter at all, not even the one for every file.
    if (types.empty()) return filters;
    QStringList all;
    QStringList each;
    for (const PanelType type : types) {
        const TypeFilter filter = filterFor(type);
        all.append(filter.patterns);
        each.append(filterText(filter));
    }
    // With a single type the combined filter would only repeat it. For veypreset and json the
    // result is "Tout ce que Plumo lit (*.veypreset *.json)", "Préréglages Plumo (*.veypreset)",
    // "JSON (*.json)", then "Tous les fichiers (*)". The order matters, as the dialog starts on
    // the first.
    if (types.size() > 1) {
        filters.append(AppText::tr("Tout ce que Plumo lit (") + all.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    filters += each;
    filters.append(AppText::tr("Tous les fichiers (*)"));
    return filters;
}

// Blocks in a nested event loop until the user answers. A returned list holds at least one path.
std::optional<QStringList> FileDialogPanels::open(const OpenPanelRequest& request) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(startFolder(request.types));
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    // A file mode picks either folders or files, so a request for both takes the file branch.
    if (request.directories && !request.files) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // ReadOnly is what withholds the creation of folders, so it is lifted only when the
        // request allows creating them.
        dialog.setOption(QFileDialog::ReadOnly, !request.createDirectories);
    } else {
        dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles
                                            : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly);
        const QStringList filters = nameFilters(request.types);
        if (!filters.isEmpty()) dialog.setNameFilters(filters);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    QStringList chosen;
    // Made absolute and cleaned so that one place has one spelling: "/a/b/" and "/a/./b" both give
    // "/a/b". QDir is used here only to handle the path, so it serves for files as well as
    // folders.
    for (const QString& file : dialog.selectedFiles())
        chosen.append(QDir::cleanPath(QDir(file).absolutePath()));
    return chosen;
}

// Only chooses a path; writing the file is left to the caller. The default suffix, set when
// veypreset is the sole type, completes a name typed without an extension: "Web" becomes
// "Web.veypreset".
std::optional<QString> FileDialogPanels::save(const SavePanelRequest& request) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(startFolder(request.types));
    const QStringList filters = saveFilters(request.types);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    // The name is kept as proposed: its extension is the written type's.
    if (request.types.size() == 1 && request.types.front() == PanelType::veypreset)
        dialog.setDefaultSuffix(QStringLiteral("veypreset"));
    // Comes after `setDirectory`, so that a bare name is proposed inside the starting folder.
    dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QDir::cleanPath(dialog.selectedFiles().constFirst());
}

}  // namespace plumo
