// The single-instance lock and its request socket.
#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaisedAnswer[] = "raised\n";

/// True for a folder owned by the user that only the user may enter.
bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 0777) == 0700;
}

/// A socket's send and receive waits bounded, so a hung peer never blocks a start.
void BoundWaits(int fd, int milliseconds) {
    timeval wait{milliseconds / 1000, (milliseconds % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
}

/// The socket address of the path; false when the path does not fit whole.
bool SocketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

/// Reads up to a line break or the end; what came.
std::string ReadLine(int fd) {
    std::string text;
    char c = 0;
    while (text.size() < 64 && read(fd, &c, 1) == 1) {
        text += c;
        if (c == '\n') break;
    }
    return text;
}

bool WriteAll(int fd, const char* text) {
    const size_t length = std::strlen(text);
    return send(fd, text, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
}

}  // namespace

CSingleInstance::~CSingleInstance() { Release(); }

void CSingleInstance::Release() {
    if (m_listen >= 0) {
        close(m_listen);
        unlink(m_socketPath.c_str());
        m_listen = -1;
    }
    if (m_lock >= 0) close(m_lock);
    m_lock = -1;
}

std::string CSingleInstance::RuntimeFolder(const std::string& fallback) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && IsPrivateFolder(runtime)) return runtime;
    return fallback;
}

CSingleInstance::Outcome CSingleInstance::Acquire(const std::string& folder) {
    Release();
    m_problem.clear();
    m_socketPath = folder + "/erovan2.socket";
    sockaddr_un address;
    if (!SocketAddress(m_socketPath, address)) {
        m_problem = "the socket path '" + m_socketPath + "' is longer than a socket address holds (" +
                    std::to_string(sizeof address.sun_path - 1) + " bytes)";
        return NO_PROBE;
    }
    if (!IsPrivateFolder(folder)) {
        m_problem = "the folder '" + folder + "' is not the user's own with mode 0700";
        return NO_PROBE;
    }
    const std::string lockPath = folder + "/erovan2.lock";
    m_lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lock < 0) {
        m_problem = "the lock file '" + lockPath + "' does not open: " + std::strerror(errno);
        return NO_PROBE;
    }
    if (flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(m_lock);
        m_lock = -1;
        if (error == EWOULDBLOCK) return OTHER_RUNS;
        m_problem = "the lock file '" + lockPath + "' cannot be locked: " + std::strerror(error);
        return NO_PROBE;
    }
    // The lock is ours: a socket file still there was left by an instance that ended.
    unlink(m_socketPath.c_str());
    m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listen, 4) != 0) {
        m_problem = "the socket '" + m_socketPath + "' does not listen: " + std::strerror(errno);
        if (m_listen >= 0) close(m_listen);
        m_listen = -1;
        return NO_PROBE;
    }
    return FIRST;
}

bool CSingleInstance::AskOtherToRaise() const {
    sockaddr_un address;
    if (!SocketAddress(m_socketPath, address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    BoundWaits(fd, 2000);
    const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                          WriteAll(fd, kRaiseRequest) && ReadLine(fd) == kRaisedAnswer;
    close(fd);
    return answered;
}

bool CSingleInstance::TakeRequest() const {
    if (m_listen < 0) return false;
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return false;
    // accept4 does not pass on the listening socket's non-blocking mode: the reads wait, bounded.
    BoundWaits(fd, 200);
    const bool raise = ReadLine(fd) == kRaiseRequest;
    if (raise) WriteAll(fd, kRaisedAnswer);
    close(fd);
    return raise;
}
