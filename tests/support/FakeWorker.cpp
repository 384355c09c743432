// A stand-in for plumo-worker that answers what a worker taken over by a damaged file could: the
// job's source says what to do. Its first line is the way, its second a file outside the worker's
// folder (for the ways that aim at one):
//   good          a plain file of its own
//   dotdot        "../…" to the outside file       absolute    the outside file's whole path
//   symlink       a link to the outside file       linked-folder a name inside a linked folder
//   fifo          a FIFO                           hardlink    a second name of the outside file
//   directory     a folder
//   kill-once     ends itself with SIGKILL the first time (a mark beside the source), then good
//   kill          ends itself with SIGKILL         segv        crashes
#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

QByteArray answer(const QByteArray& finished) {
    return QJsonDocument(QJsonObject{{QStringLiteral("finished"), QString::fromUtf8(finished)},
                                     {QStringLiteral("error"), QJsonValue()},
                                     {QStringLiteral("resident"), 0},
                                     {QStringLiteral("sandbox"), 0}})
               .toJson(QJsonDocument::Compact) +
           '\n';
}

QByteArray relativeTo(const QByteArray& from, const QByteArray& to) {
    // Enough "../" to reach the root from the worker's folder, then the whole path.
    QByteArray up;
    for (char c : from)
        if (c == '/') up += "../";
    return up + to.mid(1);
}

}  // namespace

int main() {
    const QByteArray tmp = qgetenv("TMPDIR");
    std::string line;
    int sequence = 0;
    while (std::getline(std::cin, line)) {
        const QJsonObject job = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        const QString source = job.value(QStringLiteral("source")).toString();
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) return 1;
        const QList<QByteArray> lines = file.readAll().split('\n');
        const QByteArray way = lines.value(0);
        const QByteArray outside = lines.value(1);
        const QByteArray name = "r" + QByteArray::number(++sequence);
        const QByteArray here = tmp + '/' + name;
        QByteArray finished = name;
        if (way == "kill-once") {
            const QByteArray mark = QFile::encodeName(source) + ".killed";
            if (::access(mark.constData(), F_OK) != 0) {
                QFile(QString::fromLocal8Bit(mark)).open(QIODevice::WriteOnly);
                ::raise(SIGKILL);
            }
        }
        if (way == "kill") ::raise(SIGKILL);
        if (way == "segv") ::raise(SIGSEGV);
        if (way == "good" || way == "kill-once") {
            QFile out(QString::fromLocal8Bit(here));
            if (!out.open(QIODevice::WriteOnly)) return 1;
            out.write("converted by the fake worker\n");
        } else if (way == "dotdot") {
            finished = relativeTo(tmp, outside);
        } else if (way == "absolute") {
            finished = outside;
        } else if (way == "symlink") {
            if (::symlink(outside.constData(), here.constData()) != 0) return 1;
        } else if (way == "linked-folder") {
            const qsizetype slash = outside.lastIndexOf('/');
            if (::symlink(outside.left(slash).constData(), here.constData()) != 0) return 1;
            finished = name + outside.mid(slash);
        } else if (way == "fifo") {
            if (::mkfifo(here.constData(), 0600) != 0) return 1;
        } else if (way == "hardlink") {
            if (::link(outside.constData(), here.constData()) != 0) return 1;
        } else if (way == "directory") {
            if (::mkdir(here.constData(), 0700) != 0) return 1;
        }
        const QByteArray told = answer(finished);
        if (::write(STDOUT_FILENO, told.constData(), size_t(told.size())) != told.size()) return 1;
    }
    return 0;
}
