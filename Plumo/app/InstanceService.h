#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace plumo {

// What the running instance does with a request from another process.
struct InstanceRequests {
    std::function<void()> activate;
    std::function<void(const QStringList& uris)> open;
    std::function<void(const QString& action)> activateAction;
};

// org.freedesktop.Application on the object path of the application id.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    ApplicationAdaptor(QObject* parent, InstanceRequests requests);

public Q_SLOTS:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter,
                        const QVariantMap& platformData);

private:
    InstanceRequests requests_;
};

// Claims the application id on the session bus.
class InstanceService : public QObject {
public:
    enum class Claim { owned, taken, noBus };

    InstanceService(InstanceRequests requests, QObject* parent = nullptr);
    ~InstanceService() override;

    // owned: this process is the instance; taken: another one is (hand over to it);
    // noBus: run alone.
    Claim claim(const QString& busName);
    // The same on a bus of the caller's choice (tests use private ones).
    Claim claim(const QString& busName, QDBusConnection bus);

private:
    QString busName_;
    std::optional<QDBusConnection> bus_;
    bool registered_ = false;
};

}  // namespace plumo
