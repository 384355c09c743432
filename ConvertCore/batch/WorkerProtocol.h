#pragma once

#include "base/ConvertError.h"
#include "base/Tools.h"
#include "batch/Batch.h"
#include "media/ConversionSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The lines a worker process and its parent exchange: one JSON object a line, UTF-8.
//   parent → worker: a job;   worker → parent: progress lines, then one answer.
// Internal to the core (the pool and `plumo-cli worker`).
namespace plumo::WorkerProtocol {

struct Job {
    PlannedItem item;
    ConversionSettings settings;
    Tools::Paths tools;
    // On a worker's first job only: the files it may ever read (Landlock), none for no sandbox.
    std::optional<QStringList> readable;
    // The threads libvips may use for this job; 0 leaves libvips' own count (the processors).
    int threads = 0;
};

struct Progress {
    double fraction = 0;
};

struct Answer {
    // The finished file: a bare name in the worker's folder, for the parent to put in place (it
    // takes nothing else); or the error.
    std::optional<QString> finished;
    std::optional<ConvertError> error;
    // The worker's resident memory after the job, in bytes.
    qint64 resident = 0;
    // The Landlock ABI the worker restricted itself with; 0 without a sandbox.
    int sandbox = 0;
    // Whether the worker can still make sockets (false once its seccomp filter is in place).
    bool sockets = true;
    // How libvips ran the job: its threads, and whether its vector code was on.
    int threads = 0;
    bool vectors = false;
};

using Message = std::variant<Progress, Answer>;

QByteArray encode(const Job& job);
QByteArray encode(const Progress& progress);
QByteArray encode(const Answer& answer);

// Each throws Json::Error on a line that is not what it should be.
Job decodeJob(const QByteArray& line);
Message decodeMessage(const QByteArray& line);

// An error in its JSON form and back ({"case": "media", "payload": "…"}).
QJsonObject toJson(const ConvertError& error);
ConvertError errorFromJson(const QJsonObject& object);

}  // namespace plumo::WorkerProtocol
