/*
 * Checks the greeting text, the user name read from another application's settings, and the fade
 * of the alert overlay. The settings test redirects the configuration folder into a sandbox, so
 * the user's own settings are not read.
 */
#include "Greeting.h"

#include "support/WidgetTesting.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace plumo;

TEST(Greeting, HelloTakesTheFirstWordOfTheName) {
    struct Case {
        std::optional<QString> name;
        QString greeting;
    };
    // Surrounding spaces are dropped before the first word is taken, so "  Jo  " gives "Hey Jo!".
    // A blank name, a null string and no value at all each give the plain "Hey!".
    for (const Case& c :
         std::vector<Case>{{QStringLiteral("Élodie Martin"), QStringLiteral("Hey Élodie!")},
                           {QStringLiteral("  Jo  "), QStringLiteral("Hey Jo!")},
                           {QStringLiteral("   "), QStringLiteral("Hey!")},
                           {QString(), QStringLiteral("Hey!")},
                           {std::nullopt, QStringLiteral("Hey!")}}) {
        EXPECT_EQ(hello(c.name), c.greeting);
    }
}

TEST(Greeting, TheNameComesFromTheNotificationAppsSettings) {
    test::Sandbox box;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", box.path(QStringLiteral("config")).toUtf8());
    // QSettings works out its folders once and keeps them, so changing the variable alone might
    // come too late.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       box.path(QStringLiteral("config")));
    // Without a settings file there is no name, as opposed to an empty one.
    EXPECT_EQ(sharedUserName(), std::nullopt);
    {
        // The inner scope matters: destroying the QSettings writes the file, which the checks
        // after it look for.
        QSettings tarvo(QStringLiteral("Vey"), QStringLiteral("Tarvo"));
        tarvo.setValue(QStringLiteral("hub.user"), QStringLiteral("Zoé Durand"));
    }
    EXPECT_TRUE(QFile::exists(box.path(QStringLiteral("config/Vey/Tarvo.conf"))));
    EXPECT_EQ(sharedUserName(), QStringLiteral("Zoé Durand"));
    EXPECT_EQ(hello(sharedUserName()), QStringLiteral("Hey Zoé!"));
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST(Greeting, AttentionFadesTheAlertGradientIn) {
    Greeting greeting(QStringLiteral("Hey!"));
    EXPECT_EQ(greeting.accessibleName(), QStringLiteral("Hey!"));
    greeting.show();
    greeting.setAttention(true);
    // Still short of 1.0 right after the call, which shows that the change is animated and not
    // immediate.
    EXPECT_LT(greeting.overlayOpacity(), 1.0);
    ASSERT_TRUE(test::waitFor([&] { return greeting.overlayOpacity() == 1.0; }, 5000));
    // Without motion the change is at once.
    greeting.setReduceMotion(true);
    greeting.setAttention(false);
    // Read without waiting, so a fade that was still running would fail here.
    EXPECT_EQ(greeting.overlayOpacity(), 0.0);
    // The bold 44-point text fits.
    EXPECT_GE(greeting.sizeHint().height(), 44);
}
