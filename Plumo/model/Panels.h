#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace plumo {

// What an open panel may offer; the window turns each into its file-name filters.
enum class PanelType { image, movie, audio, veypreset, json };

struct OpenPanelRequest {
    // The confirm button's text ("Ajouter", "Choisir", "Surveiller").
    QString prompt;
    bool multiple = false;
    bool files = true;
    bool directories = false;
    bool createDirectories = false;
    // Empty: any file.
    std::vector<PanelType> types;
};

struct SavePanelRequest {
    // The file name proposed, as given.
    QString proposedName;
    // What is written (its filter); empty: any file.
    std::vector<PanelType> types = {};
};

// The open and save panels, which the model asks and waits for. The window implements them with
// QFileDialog; tests answer from a script.
class Panels {
public:
    virtual ~Panels() = default;
    // The chosen absolute paths in the panel's order; none when cancelled.
    virtual std::optional<QStringList> open(const OpenPanelRequest& request) = 0;
    // The chosen absolute path; none when cancelled.
    virtual std::optional<QString> save(const SavePanelRequest& request) = 0;
};

}  // namespace plumo
