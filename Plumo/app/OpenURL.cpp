#include "OpenURL.h"

#include "AppInfo.h"
#include "ConvertLink.h"
#include "MediaInFolders.h"
#include "Model.h"

namespace plumo {

namespace {
void call(const std::function<void()>& hook) {
    if (hook) hook();
}
}  // namespace

Opened openURL(Model& model, const QUrl& url, const QString& home, const OpenHooks& hooks) {
    if (AppInfo::isUpdateLink(url)) {
        call(hooks.bringToFront);
        call(hooks.checkForUpdates);
        return Opened::updateCheck;
    }
    if (const std::optional<ConvertLink> link = ConvertLink::parse(url, home)) {
        model.handOver(link->files, link->preset, link->refused);
        call(hooks.bringToFront);
        return Opened::handOver;
    }
    // A file given on the command line or by the file manager: the user chose it, so it is
    // not limited to the hand-over folders.
    if (const auto path = ConvertLink::localPath(url)) {
        // A folder brings the media inside it, as when it is dropped on the window.
        addWithFolders(model, QStringList{*path});
        model.setScreen(Screen::convertir);
        return Opened::file;
    }
    call(hooks.beep);
    return Opened::refused;
}

}  // namespace plumo
