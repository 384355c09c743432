// A stand-in for cwebp that tries the ways out of a worker's sandbox and writes what it met as
// its "WebP" (a RIFF header and the report, to its -o file or standard output), so that the test
// reads it at the destination:
//   socket AF_UNIX, socketpair, connect to the socket named in "socket-path" beside this program,
//   and the session bus, display and runtime folder in its environment.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string result(int rc) { return rc >= 0 ? std::string("ok") : std::string(std::strerror(errno)); }

std::string folderOfSelf() {
    char path[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self(path, n > 0 ? size_t(n) : 0);
    return self.substr(0, self.rfind('/'));
}

}  // namespace

int main(int argc, char** argv) {
    std::string output;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-o") == 0) output = argv[i + 1];
    if (output.empty()) return 2;

    std::ostringstream report;
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    report << "socket: " << result(s) << "\n";
    int pair[2];
    report << "socketpair: " << result(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair)) << "\n";
    std::ifstream named(folderOfSelf() + "/socket-path");
    std::string target;
    std::getline(named, target);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, target.c_str(), sizeof address.sun_path - 1);
    // With the socket made above when there is one, else with any descriptor: the refusal comes
    // before the kernel looks at it.
    const int rc = ::connect(s >= 0 ? s : STDIN_FILENO, reinterpret_cast<sockaddr*>(&address),
                             sizeof address);
    report << "connect: " << result(rc) << "\n";
    if (rc == 0) (void)!::write(s, "escaped\n", 8);
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
        report << name << ": " << (std::getenv(name) ? std::getenv(name) : "(absent)") << "\n";

    const std::string text = report.str();
    const uint32_t riff = uint32_t(8 + text.size());
    std::string bytes = "RIFF";
    for (int k = 0; k < 4; ++k) bytes += char((riff >> (8 * k)) & 0xff);
    bytes += "WEBPVP8 " + text;
    // "-o -": the converter reads the WebP from the standard output.
    if (output == "-") return ::write(STDOUT_FILENO, bytes.data(), bytes.size()) == ssize_t(bytes.size()) ? 0 : 1;
    std::ofstream out(output, std::ios::binary);
    out << bytes;
    return out ? 0 : 1;
}
