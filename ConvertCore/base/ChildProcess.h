#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Outside programs (cwebp, ffmpeg), started from an argument list, never through a shell.
namespace plumo::ChildProcess {

// Where one of the child's output streams goes.
enum class Stream {
    nullDevice,  // discarded
    capture,     // read to its end into Result::captured (both streams, when both are captured)
    toStderr,    // joined to the child's standard error
    inherit,     // this process's own stream
};

struct Result {
    int startError = 0;  // errno when the program could not be started
    int status = 0;      // as waitpid(2) gives it
    QByteArray captured;

    bool exitedWithZero() const;
};

// Runs `program` with `arguments`; its standard input is the null device and no other descriptor
// of this process reaches it. Reads the captured stream to its end before waiting, so a full
// pipe never stalls the child. Blocks until the child has ended.
// The child is in a process group of its own, so a Ctrl-C meant for this program does not reach
// it, and it is killed when the calling thread ends (this process killed included): it never
// outlives the conversion that waits for it.
Result run(const QString& program, const QStringList& arguments, Stream out, Stream err);

}  // namespace plumo::ChildProcess
