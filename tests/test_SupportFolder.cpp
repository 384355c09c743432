/*
 * Checks how the support folder's path follows XDG_DATA_HOME and falls back to HOME; scoped guards
 * set both variables to sandbox paths, so the expected results don't depend on the real
 * environment.
 */
#include "base/SupportFolder.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

// Sets an environment variable for one scope.
class EnvVar {
public:
    // The old state is read in the initializers, before qputenv overwrites it. Only the pointer is
    // kept, so the name must outlive the guard.
    EnvVar(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~EnvVar() {
        // A variable that was unset is removed again, not left set to an empty value.
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

}  // namespace

TEST(SupportFolder, HonoursXdgDataHomeWhenAbsolute) {
    test::Sandbox box;
    const EnvVar home("HOME", QFile::encodeName(box.path(u"home"_s)));
    {
        const EnvVar data("XDG_DATA_HOME", QFile::encodeName(box.path(u"data"_s)));
        EXPECT_EQ(SupportFolder::path(), box.path(u"data/Plumo"_s));
        EXPECT_EQ(SupportFolder::file(u"presets.json"_s), box.path(u"data/Plumo/presets.json"_s));
        // Asking for a path creates nothing; the folder appears only with ensure().
        EXPECT_FALSE(QFileInfo::exists(SupportFolder::path()));
        ASSERT_TRUE(SupportFolder::ensure());
        EXPECT_TRUE(QFileInfo(SupportFolder::path()).isDir());
    }
    // An empty or a relative value is passed over, and the path comes from HOME.
    for (const QByteArray& ignored : {QByteArray(), QByteArray("relative/data")}) {
        const EnvVar data("XDG_DATA_HOME", ignored);
        EXPECT_EQ(SupportFolder::path(), box.path(u"home/.local/share/Plumo"_s)) << ignored.toStdString();
    }
}
