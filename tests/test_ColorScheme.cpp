/*
 * Checks how a desktop's colour-scheme value becomes a choice between dark, light and no
 * preference, first on bare values, then over a real D-Bus connection. The second test starts a
 * bus of its own, points the session address at it and registers a fake portal there. ColorScheme
 * is built only after that, so the portal can already answer its first question. A signal sent
 * later from the same connection must then reach the same callback, which records the choices in
 * order.
 */
#include "ColorScheme.h"

#include "support/Missing.h"
#include "support/PrivateBus.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// The desktop portal's settings, as a desktop that prefers `scheme` answers them.
class FakePortal : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    FakePortal(QObject* parent, uint scheme) : QDBusAbstractAdaptor(parent), scheme_(scheme) {}

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group != u"org.freedesktop.appearance"_s || key != u"color-scheme"_s) return {};
        // The value travels inside two variants: the return type is one, the inner QDBusVariant
        // the other. A reader must unwrap both to reach the number.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme_)));
    }

private:
    uint scheme_;
};

bool waitFor(const std::function<bool()>& done) {
    // Replies and signals arrive through this thread's event loop, so sleeping alone would never
    // see them. The sleeps add up to at least 10 s before giving up.
    for (int i = 0; i < 2000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return done();
}

}  // namespace

TEST(ColorScheme, PortalValues) {
    EXPECT_EQ(ColorScheme::prefersDark(QVariant(1u)), true);
    EXPECT_EQ(ColorScheme::prefersDark(QVariant(2u)), false);
    EXPECT_EQ(ColorScheme::prefersDark(QVariant(0u)), std::nullopt);
    EXPECT_EQ(ColorScheme::prefersDark(QVariant(7u)), std::nullopt);
    EXPECT_EQ(ColorScheme::prefersDark(QVariant(u"sombre"_s)), std::nullopt);
    // A value still inside one D-Bus variant must read like the bare 1.
    EXPECT_EQ(ColorScheme::prefersDark(QVariant::fromValue(QDBusVariant(1u))), true);
}

TEST(ColorScheme, FollowsTheDesktopPortal) {
    if (test::which(u"dbus-daemon"_s).isEmpty()) PLUMO_SKIP_MISSING("dbus-daemon is not installed");
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    // Must come before ColorScheme is built, or it could ask the real session bus.
    test::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address());

    QDBusConnection portalSide = QDBusConnection::connectToBus(bus.address(), u"portal"_s);
    QObject portal;
    // The parent owns the adaptor and deletes it; ExportAdaptors below publishes its slots.
    new FakePortal(&portal, 1);
    ASSERT_TRUE(portalSide.registerObject(u"/org/freedesktop/portal/desktop"_s, &portal,
                                          QDBusConnection::ExportAdaptors));
    ASSERT_TRUE(portalSide.registerService(u"org.freedesktop.portal.Desktop"_s));

    std::vector<bool> applied;
    ColorScheme scheme([&](bool dark) { applied.push_back(dark); });
    ASSERT_TRUE(waitFor([&] { return !applied.empty(); }));
    EXPECT_EQ(applied, std::vector<bool>{true});

    // The user switches to light: the portal says so with SettingChanged.
    QDBusMessage changed =
        QDBusMessage::createSignal(u"/org/freedesktop/portal/desktop"_s,
                                   u"org.freedesktop.portal.Settings"_s, u"SettingChanged"_s);
    changed << u"org.freedesktop.appearance"_s << u"color-scheme"_s
            << QVariant::fromValue(QDBusVariant(2u));
    ASSERT_TRUE(portalSide.send(changed));
    // Waits for exactly two calls: a repeated "dark" would fill the second place and fail the next
    // check.
    ASSERT_TRUE(waitFor([&] { return applied.size() == 2; }));
    EXPECT_EQ(applied.back(), false);
}

#include "test_ColorScheme.moc"
