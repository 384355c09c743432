#include "InstanceService.h"

#include "InstanceBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace plumo {

ApplicationAdaptor::ApplicationAdaptor(QObject* parent, InstanceRequests requests)
    : QDBusAbstractAdaptor(parent), requests_(std::move(requests)) {}

void ApplicationAdaptor::Activate(const QVariantMap&) {
    if (requests_.activate) requests_.activate();
}

void ApplicationAdaptor::Open(const QStringList& uris, const QVariantMap&) {
    if (requests_.open) requests_.open(uris);
}

void ApplicationAdaptor::ActivateAction(const QString& actionName, const QVariantList&,
                                        const QVariantMap&) {
    if (requests_.activateAction) requests_.activateAction(actionName);
}

InstanceService::InstanceService(InstanceRequests requests, QObject* parent) : QObject(parent) {
    new ApplicationAdaptor(this, std::move(requests));
}

InstanceService::~InstanceService() {
    if (!registered_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(busName_);
    bus.unregisterObject(InstanceBus::objectPath());
}

InstanceService::Claim InstanceService::claim(const QString& busName) {
    if (!InstanceBus::sessionBusReachable()) return Claim::noBus;
    InstanceBus::exportSessionAddress();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return Claim::noBus;
    if (!bus.registerObject(InstanceBus::objectPath(), this, QDBusConnection::ExportAdaptors)) {
        return Claim::noBus;
    }
    QDBusConnectionInterface* names = bus.interface();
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
    registered_ = true;
    return Claim::owned;
}

}  // namespace plumo
