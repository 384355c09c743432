/*
 * Confines the calling thread, and the children it starts afterwards, with the kernel's Landlock.
 * restrict() asks which ABI the kernel has, creates a ruleset that denies every right it handles,
 * and lets allow() add exceptions path by path. Only then is the ruleset enforced, and that cannot
 * be undone. The result is the ABI in force, 0 when the kernel offers none and nothing was
 * restricted, or a negative errno.
 */
#include "base/Landlock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>

// The kernel's interface (linux/landlock.h), spelled out: Debian's headers predate the later ABIs.
namespace {

// Passed to the kernel as raw memory: the order and width of the fields must not change.
struct RulesetAttr {
    uint64_t handledAccessFs;
    uint64_t handledAccessNet;
    uint64_t scoped;
};

// Packed to 12 bytes, as the kernel declares it; normal alignment would pad it to 16.
struct PathBeneathAttr {
    uint64_t allowedAccess;
    int32_t parentFd;
} __attribute__((packed));

constexpr long kCreateRuleset = 444;
constexpr long kAddRule = 445;
constexpr long kRestrictSelf = 446;
constexpr uint32_t kCreateRulesetVersion = 1U << 0;
constexpr int kRulePathBeneath = 1;

constexpr uint64_t kExecute = 1ULL << 0;
constexpr uint64_t kWriteFile = 1ULL << 1;
constexpr uint64_t kReadFile = 1ULL << 2;
constexpr uint64_t kReadDir = 1ULL << 3;
// Sets bits 0 to 12, the thirteen rights of the first ABI.
constexpr uint64_t kAbi1 = (1ULL << 13) - 1;        // up to MAKE_SYM
constexpr uint64_t kRefer = 1ULL << 13;             // ABI 2
constexpr uint64_t kTruncate = 1ULL << 14;          // ABI 3
constexpr uint64_t kIoctlDev = 1ULL << 15;          // ABI 5
constexpr uint64_t kBindTcp = 1ULL << 0;            // ABI 4
constexpr uint64_t kConnectTcp = 1ULL << 1;         // ABI 4
constexpr uint64_t kScopeAbstractUnix = 1ULL << 0;  // ABI 6
constexpr uint64_t kScopeSignal = 1ULL << 1;        // ABI 6

// What may be asked of a single file rather than a folder.
constexpr uint64_t kFileRights = kExecute | kWriteFile | kReadFile | kTruncate | kIoctlDev;

// A kernel refuses a ruleset that names a right it does not know, so each right is added only from
// the ABI that brought it.
uint64_t handledFor(int abi) {
    uint64_t fs = kAbi1;
    if (abi >= 2) fs |= kRefer;
    if (abi >= 3) fs |= kTruncate;
    if (abi >= 5) fs |= kIoctlDev;
    return fs;
}

// Adds one rule for a path; a path that is not there is left out.
int allow(int ruleset, const QString& path, uint64_t access, uint64_t handled, bool file) {
    const QByteArray native = QFile::encodeName(path);
    // O_PATH only names the place: no read permission on the file is needed, and a device is not
    // really opened.
    const int fd = ::open(native.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return 0;
    }
    // A rule may only grant rights the ruleset handles. On ABI 1 or 2 this drops kTruncate from a
    // write request.
    uint64_t rights = access & handled;
    // A rule on anything but a folder may only carry file rights.
    if (!S_ISDIR(info.st_mode))
        rights &= kFileRights;
    else if (file)
        rights &= kFileRights | kReadDir;
    PathBeneathAttr attr{rights, fd};
    const long rc = rights == 0 ? 0 : ::syscall(kAddRule, ruleset, kRulePathBeneath, &attr, 0);
    // Saved before close(), which may change errno.
    const int error = rc == 0 ? 0 : errno;
    ::close(fd);
    return error == 0 ? 0 : -error;
}

}  // namespace

namespace plumo::Landlock {

int abi() {
    // With no attributes and this flag, the call returns the ABI number instead of creating a
    // ruleset.
    const long version = ::syscall(kCreateRuleset, nullptr, 0, kCreateRulesetVersion);
    return version > 0 ? static_cast<int>(version) : 0;
}

int restrict(const Rules& rules) {
    const int version = abi();
    if (version <= 0) return 0;
    const uint64_t handled = handledFor(version);
    // No network rule is ever added, so from ABI 4 on every TCP bind and connect is denied.
    RulesetAttr attr{handled, version >= 4 ? (kBindTcp | kConnectTcp) : 0,
                     version >= 6 ? (kScopeAbstractUnix | kScopeSignal) : 0};
    // The size tells the kernel which fields exist: 8 bytes before ABI 4, 16 from ABI 4, 24 from
    // ABI 6.
    size_t size = sizeof(uint64_t);
    if (version >= 4) size = 2 * sizeof(uint64_t);
    if (version >= 6) size = sizeof attr;
    const int ruleset = static_cast<int>(::syscall(kCreateRuleset, &attr, size, 0));
    if (ruleset < 0) return -errno;

    const uint64_t read = kReadFile | kReadDir;
    const uint64_t execute = read | kExecute;
    const uint64_t write = kReadFile | kWriteFile | kTruncate;
    // Keeps the first error. The remaining paths are still tried, but nothing is enforced
    // afterwards.
    int failure = 0;
    const auto add = [&](const QStringList& paths, uint64_t access, bool file) {
        for (const QString& path : paths) {
            if (path.isEmpty()) continue;
            const int rc = allow(ruleset, path, access, handled, file);
            if (rc != 0 && failure == 0) failure = rc;
        }
    };
    add(rules.executeTrees, execute, false);
    add(rules.readTrees, read, false);
    add(rules.readFiles, kReadFile, true);
    add(rules.writeFiles, write, true);
    // Grants all that is handled, execution included, at any ABI.
    add(rules.fullTrees, handled, false);
    if (failure != 0) {
        ::close(ruleset);
        return failure;
    }
    // Without privileges, the kernel enforces a ruleset only once no_new_privs is set, hence this
    // order. The flag stays set even if the second call fails.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(kRestrictSelf, ruleset, 0) != 0) {
        const int error = errno;
        ::close(ruleset);
        return -error;
    }
    ::close(ruleset);
    return version;
}

}  // namespace plumo::Landlock
