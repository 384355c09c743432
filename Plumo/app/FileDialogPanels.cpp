#include "FileDialogPanels.h"

#include "AppText.h"

#include <QDir>
#include <QFileDialog>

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
    return {};
}

}  // namespace

QStringList FileDialogPanels::nameFilters(const std::vector<PanelType>& types) {
    QStringList filters;
    if (types.empty()) return filters;
    QStringList all;
    QStringList each;
    for (const PanelType type : types) {
        const TypeFilter filter = filterFor(type);
        all.append(filter.patterns);
        each.append(filter.label + QStringLiteral(" (") + filter.patterns + QLatin1Char(')'));
    }
    if (types.size() > 1) {
        filters.append(AppText::tr("Tout ce que Plumo lit (") + all.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    filters += each;
    filters.append(AppText::tr("Tous les fichiers (*)"));
    return filters;
}

std::optional<QStringList> FileDialogPanels::open(const OpenPanelRequest& request) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    if (request.directories && !request.files) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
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
    for (const QString& file : dialog.selectedFiles())
        chosen.append(QDir::cleanPath(QDir(file).absolutePath()));
    return chosen;
}

std::optional<QString> FileDialogPanels::save(const SavePanelRequest& request) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QDir::cleanPath(dialog.selectedFiles().constFirst());
}

}  // namespace plumo
