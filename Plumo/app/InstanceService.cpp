/*
 * Makes this process the one that answers on the session bus. claim() exports the object and then
 * asks for the name; after that, incoming D-Bus calls reach the adaptor's slots, which queue the
 * matching InstanceRequests callback on the event loop. The destructor gives back the name and the
 * object, but only after a successful claim.
 */
#include "InstanceService.h"

#include "InstanceBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>

namespace plumo {

namespace {

// The reply leaves as soon as the slot returns; the request runs after it, from the event loop,
// so that a dialog it opens never keeps the caller waiting.
template <class F>
void afterTheAnswer(QObject* context, F request) {
    // The adaptor as context cancels a queued request if it is destroyed first.
    QTimer::singleShot(0, context, std::move(request));
}

}  // namespace

ApplicationAdaptor::ApplicationAdaptor(QObject* parent, InstanceRequests requests)
    : QDBusAbstractAdaptor(parent), requests_(std::move(requests)) {}

void ApplicationAdaptor::Activate(const QVariantMap&) {
    afterTheAnswer(this, [this] {
        if (requests_.activate) requests_.activate();
    });
}

void ApplicationAdaptor::Open(const QStringList& uris, const QVariantMap&) {
    // The list is captured by value, because the slot's reference is no longer valid when the
    // request runs.
    afterTheAnswer(this, [this, uris] {
        if (requests_.open) requests_.open(uris);
    });
}

void ApplicationAdaptor::ActivateAction(const QString& actionName, const QVariantList&,
                                        const QVariantMap&) {
    afterTheAnswer(this, [this, actionName] {
        if (requests_.activateAction) requests_.activateAction(actionName);
    });
}

InstanceService::InstanceService(InstanceRequests requests, QObject* parent) : QObject(parent) {
    // ExportAdaptors publishes the adaptors that are children of the registered object, so this
    // parent link is what puts the interface on the bus; it also owns the adaptor.
    new ApplicationAdaptor(this, std::move(requests));
}

InstanceService::~InstanceService() {
    if (!registered_ || !bus_) return;
    bus_->unregisterService(busName_);
    bus_->unregisterObject(InstanceBus::objectPath());
}

InstanceService::Claim InstanceService::claim(const QString& busName) {
    if (!InstanceBus::sessionBusReachable()) return Claim::noBus;
    InstanceBus::exportSessionAddress();
    return claim(busName, QDBusConnection::sessionBus());
}

InstanceService::Claim InstanceService::claim(const QString& busName, QDBusConnection bus) {
    if (!bus.isConnected()) return Claim::noBus;
    // The object goes up before the name, so a process that sees the name owned finds something to
    // call there. The failures below must take it down again.
    if (!bus.registerObject(InstanceBus::objectPath(), this, QDBusConnection::ExportAdaptors)) {
        return Claim::noBus;
    }
    QDBusConnectionInterface* names = bus.interface();
    // Without queueing, a second process learns at once that the name is taken and does not
    // inherit it later; without replacement, the owner keeps it until it lets go.
    const auto reply = names->registerService(busName, QDBusConnectionInterface::DontQueueService,
                                              QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        bus.unregisterObject(InstanceBus::objectPath());
        return Claim::noBus;
    }
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(InstanceBus::objectPath());
        return Claim::taken;
    }
    busName_ = busName;
    bus_ = bus;
    registered_ = true;
    return Claim::owned;
}

}  // namespace plumo
