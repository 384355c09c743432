#pragma once

#include "base/ConvertError.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace plumo::test {

// A temporary folder for one test, with TMPDIR pointed at a private sub-folder so that the
// "plumo-" work folders a conversion leaves (it must leave none) can be counted.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // A path inside the sandbox (not created).
    QString path(const QString& name) const;
    // The sandbox's own TMPDIR.
    QString tmp() const;
    // "plumo-" folders still in TMPDIR.
    QStringList leftovers() const;
    // Writes bytes to a file in the sandbox and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    friend QString makeReadOnlyFolder(const Sandbox&, const QString&);
    friend QString makeTinyDisk(const Sandbox&, const QString&, int);
    friend QString makeDiskWithoutUserAttributes(const Sandbox&, const QString&);
    QTemporaryDir dir_;
    mutable QStringList mounts_;
    QByteArray oldTmp_;
    bool hadTmp_ = false;
};

// HOME pointed at a folder of the sandbox while it lives, for the programs a test runs that keep
// files of their own there (GNU parallel's ~/.parallel): the user's home is never written.
class HomeInSandbox {
public:
    explicit HomeInSandbox(const Sandbox& box);
    ~HomeInSandbox();
    HomeInSandbox(const HomeInSandbox&) = delete;
    HomeInSandbox& operator=(const HomeInSandbox&) = delete;

private:
    QByteArray saved_;
    bool had_ = false;
};

// Environment variables set while it lives ("" unsets one), then put back as they were: the
// language of the programs a test runs ("LANG", "LANGUAGE", ...).
class EnvironmentChange {
public:
    EnvironmentChange(std::initializer_list<std::pair<const char*, const char*>> changes);
    ~EnvironmentChange();
    EnvironmentChange(const EnvironmentChange&) = delete;
    EnvironmentChange& operator=(const EnvironmentChange&) = delete;

private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

// The variables that choose the language, all set: LANG to `lang`, LANGUAGE to `language`, the
// others unset.
EnvironmentChange languageEnvironment(const char* lang, const char* language = "");

// A folder that refuses writes: chmod for a user, a read-only tmpfs for root (who ignores modes).
// Empty when the machine allows neither.
QString makeReadOnlyFolder(const Sandbox& box, const QString& name);

// A tiny tmpfs of `kilobytes` mounted in the sandbox, to fill a disk; empty when mounting is not
// allowed (not root). Unmounted by the Sandbox's destructor.
QString makeTinyDisk(const Sandbox& box, const QString& name, int kilobytes);

// A file system mounted in the sandbox that refuses user extended attributes, as FAT and some
// network mounts do (a ramfs); empty when mounting is not allowed or it takes them after all.
// Unmounted by the Sandbox's destructor.
QString makeDiskWithoutUserAttributes(const Sandbox& box, const QString& name);

// A FIFO named `name` in the sandbox: opening it would block until a writer comes.
QString makeFifo(const Sandbox& box, const QString& name);
// A link named `name` to /dev/zero: reading it never ends.
QString makeEndlessLink(const Sandbox& box, const QString& name);

// The whole file, or "(missing)" when it cannot be read.
QByteArray contents(const QString& path);

// Runs a program with arguments (no shell); returns its exit code, stdout in `out` when given.
int run(const QString& program, const QStringList& arguments, QByteArray* out = nullptr,
        QByteArray* err = nullptr);

// The path of a program on this machine, or empty.
QString which(const QString& program);

}  // namespace plumo::test

// Asserts that an Outcome failed with exactly this error.
#define EXPECT_FAILS_WITH(outcome, expected)                                   \
    do {                                                                       \
        const ::plumo::Outcome plumo_o_ = (outcome);                           \
        ASSERT_FALSE(plumo_o_.ok())                                            \
            << "expected failure: " << (expected).description().toStdString(); \
        EXPECT_EQ(plumo_o_.error().description().toStdString(),                \
                  (expected).description().toStdString());                     \
    } while (0)

#define EXPECT_SUCCEEDS(outcome)                                                    \
    do {                                                                            \
        const ::plumo::Outcome plumo_o_ = (outcome);                                \
        EXPECT_TRUE(plumo_o_.ok()) << plumo_o_.error().description().toStdString(); \
    } while (0)

// Readable QStrings in assertion messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
