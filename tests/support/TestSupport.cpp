/*
 * Builds the disposable surroundings of a test: a temporary folder, environment variables that
 * return to their former state, special files and mounts, and child processes run to completion.
 * The mount helpers record each successful mount in the Sandbox they are given, and its destructor
 * unmounts them before the folder is removed. Child processes inherit the environment in force
 * when they start, so an environment guard must already be alive by then.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace plumo::test {

Sandbox::Sandbox() {
    hadTmp_ = qEnvironmentVariableIsSet("TMPDIR");
    oldTmp_ = qgetenv("TMPDIR");
    QDir(dir_.path()).mkpath(QStringLiteral("tmp"));
    qputenv("TMPDIR", QFile::encodeName(tmp()));
}

Sandbox::~Sandbox() {
    if (hadTmp_)
        qputenv("TMPDIR", oldTmp_);
    else
        qunsetenv("TMPDIR");
    // Mounts go first, because dir_ removes its tree after this body and a mount point cannot be
    // deleted. The helpers prepend, so the newest is unmounted first and one nested inside another
    // goes before its parent. The lazy option detaches a mount even while a file on it is still
    // open.
    for (const QString& m : mounts_)
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m});
    // Undo read-only folders a test made, so the sandbox can go.
    QProcess::execute(QStringLiteral("chmod"),
                      {QStringLiteral("-R"), QStringLiteral("u+rwx"), dir_.path()});
}

QString Sandbox::path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

QString Sandbox::tmp() const { return dir_.path() + QStringLiteral("/tmp"); }

QStringList Sandbox::leftovers() const {
    return QDir(tmp()).entryList({QStringLiteral("plumo-*")},
                                 QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString Sandbox::write(const QString& name, const QByteArray& bytes) const {
    const QString p = path(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    // A short write counts as a failure too. The failure is recorded without stopping the test,
    // and the path is returned either way.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << p.toStdString();
    return p;
}

HomeInSandbox::HomeInSandbox(const Sandbox& box)
    : saved_(qgetenv("HOME")), had_(qEnvironmentVariableIsSet("HOME")) {
    const QString home = box.path(QStringLiteral("home"));
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
}

HomeInSandbox::~HomeInSandbox() {
    if (had_)
        qputenv("HOME", saved_);
    else
        qunsetenv("HOME");
}

QString makeReadOnlyFolder(const Sandbox& box, const QString& name) {
    const QString p = box.path(name);
    QDir().mkpath(p);
    if (::geteuid() != 0) {
        QFile::setPermissions(p, QFile::ReadOwner | QFile::ExeOwner);
        return p;
    }
    // The mount is read-only from the start, so the refusal comes from the file system and holds
    // for root as well.
    if (run(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
             QStringLiteral("ro,size=64k"), QStringLiteral("tmpfs"), p}) != 0) {
        return {};
    }
    box.mounts_.prepend(p);
    return p;
}

QString makeTinyDisk(const Sandbox& box, const QString& name, int kilobytes) {
    const QString p = box.path(name);
    QDir().mkpath(p);
    if (::geteuid() != 0) return {};
    if (run(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
             QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), p}) != 0) {
        return {};
    }
    box.mounts_.prepend(p);
    return p;
}

QString makeDiskWithoutUserAttributes(const Sandbox& box, const QString& name) {
    const QString p = box.path(name);
    QDir().mkpath(p);
    if (::geteuid() != 0) return {};
    if (run(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("ramfs"), QStringLiteral("ramfs"), p}) != 0)
        return {};
    box.mounts_.prepend(p);
    const QByteArray probe = QFile::encodeName(p + QStringLiteral("/.probe"));
    QFile file(QFile::decodeName(probe));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.close();
    // Being a ramfs is not taken as proof: a real attribute is set on a probe file, and the folder
    // is returned only if that call fails. The mount is already recorded by then, so the early
    // returns still leave it to be unmounted.
    const bool takes = ::setxattr(probe.constData(), "user.probe", "1", 1, 0) == 0;
    ::unlink(probe.constData());
    return takes ? QString() : p;
}

QString makeFifo(const Sandbox& box, const QString& name) {
    const QString p = box.path(name);
    if (::mkfifo(QFile::encodeName(p).constData(), 0600) != 0)
        ADD_FAILURE() << "mkfifo " << p.toStdString();
    return p;
}

QString makeEndlessLink(const Sandbox& box, const QString& name) {
    const QString p = box.path(name);
    if (!QFile::link(QStringLiteral("/dev/zero"), p))
        ADD_FAILURE() << "cannot link " << p.toStdString();
    return p;
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

int run(const QString& program, const QStringList& arguments, QByteArray* out, QByteArray* err) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.start();
    if (!p.waitForStarted(-1)) return -1;
    // Gives the child end-of-file on its standard input, so a program that reads it does not wait
    // forever; the wait below has no time limit.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (out) *out = p.readAllStandardOutput();
    if (err) *err = p.readAllStandardError();
    // Exit codes on Unix run from 0 to 255, so -1 (not started) and -2 (crashed) cannot be
    // mistaken for one.
    if (p.exitStatus() != QProcess::NormalExit) return -2;
    return p.exitCode();
}

QString which(const QString& program) { return QStandardPaths::findExecutable(program); }

EnvironmentChange::EnvironmentChange(
    std::initializer_list<std::pair<const char*, const char*>> changes) {
    for (const auto& [name, value] : changes) {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name)
                                      ? std::optional<QByteArray>(qgetenv(name))
                                      : std::nullopt);
        // An empty string means unset, so the pointer must not be null.
        if (*value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
}

EnvironmentChange::~EnvironmentChange() {
    // Newest first matters when a name is listed twice. With A at "0" and changes A=1, A=2, the
    // saved values are "0" then "1"; going backwards puts back "1", then "0", the original.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

EnvironmentChange languageEnvironment(const char* lang, const char* language) {
    // The object cannot be copied; it is built directly in the caller's variable, so the change
    // lasts as long as that variable.
    return EnvironmentChange{
        {"LANG", lang}, {"LANGUAGE", language}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}};
}

}  // namespace plumo::test
