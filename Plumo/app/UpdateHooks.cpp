// The update layer's way in: the auto-installer's restart test, the updater (a controller only in
// an AppImage), what's new, and the note of an automatic installation.
#include "AppHooks.h"
#include "AppInfo.h"
#include "Model.h"

#include "update/AutoInstall.h"
#include "update/AutoInstaller.h"
#include "update/Updater.h"
#include "whatsnew/WhatsNew.h"

namespace plumo {

namespace {

// What a restart would interrupt: a running batch, or files waiting to be converted.
class ModelWorkState : public vey::WorkState {
public:
    explicit ModelWorkState(const Model& model) : model_(model) {}
    bool running() const override { return model_.running(); }
    bool filesWaiting() const override { return !model_.pending().isEmpty(); }

private:
    const Model& model_;
};

}  // namespace

void prepareUpdates(AppHooks& hooks, Model& model) {
    vey::AutoInstaller::shared().canRestartNow =
        vey::AutoInstaller::nothingToInterrupt(std::make_shared<ModelWorkState>(model));
    hooks.mayRestartNow = vey::AutoInstaller::shared().canRestartNow;

    vey::Updater& updater = vey::Updater::shared();
    updater.setActivate({});  // the main window brings itself forward before it asks
    // Without a controller (.deb, development build) the window says where updates come from.
    if (updater.controller()) hooks.checkForUpdates = [&updater] { updater.checkForUpdates(); };
    hooks.showWhatsNew = [] { vey::WhatsNew::show(AppInfo::name()); };
    hooks.updateNote = [] { return vey::AutoInstall::note(); };

    vey::WhatsNew::showIfUpdated(AppInfo::name());
}

}  // namespace plumo
