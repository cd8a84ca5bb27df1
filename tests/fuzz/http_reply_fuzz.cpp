// HTTP store replies and object paths. The low three bits of the first byte choose the form:
// 7 serves the rest as the whole raw reply of a server on 127.0.0.1 to one read of the store,
// which takes it only as an object text within the size cap; 6 takes the rest as an object
// path, whose URL part holds only escaped text and whose cache file, when there is one, lies
// below the cache folder; otherwise the rest is a reply body received in pieces (size from the
// second byte) under a limit from the high bits, which is never exceeded, and what is taken
// is the body's start.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "framework/database/db_system.h"
#include "framework/database/http_store.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "fuzz_paths.h"
#include "fuzz_temp.h"

namespace {

int Silent(const char*, const char*, const char*, int, unsigned, const char*) { return 0; }

// One value serves as both the size setting given to the store and the bound checked on what it
// returns, so the two cannot drift apart.
constexpr size_t kServedCap = 4096;

/// A server on a loopback port that answers each connection with the current reply and
/// closes it.
class LoopbackServer {
public:
    // The zeroed address leaves the port at 0, so the system picks a free one and getsockname
    // reads back which. The thread starts last, once the socket listens and m_port is set.
    LoopbackServer() {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_socket, 8) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        std::thread([this] { Serve(); }).detach();
    }
    int Port() const { return m_port; }
    // Call this before the store connects: Serve copies the reply after it has read a request,
    // under the same lock.
    void SetReply(std::string reply) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply = std::move(reply);
    }

private:
    void Serve() {
        for (;;) {
            const int client = accept(m_socket, nullptr, nullptr);
            if (client < 0) continue;
            // One thread serves every connection in turn, so a client that stalls must not hold
            // it. Each wait to receive or send gives up after two seconds.
            timeval wait{2, 0};
            setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
            std::string request;
            char buf[4096];
            // The whole request is searched after each piece, so a blank line split between two
            // reads is still found. The request's content never affects the reply.
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                const ssize_t n = recv(client, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            std::string reply;
            {
                // The copy lets the lock go before the slow sending starts.
                std::lock_guard<std::mutex> lock(m_mutex);
                reply = m_reply;
            }
            for (size_t sent = 0; sent < reply.size();) {
                // A client may hang up early, for instance on a reply it refuses. Without
                // MSG_NOSIGNAL the write would then raise SIGPIPE and end the whole process.
                const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            // Closing only the sending half marks the reply's end. The rest of the client's bytes
            // are then drained, because closing a TCP socket with unread input can reset the
            // connection and lose reply bytes still on their way.
            shutdown(client, SHUT_WR);
            while (recv(client, buf, sizeof buf, 0) > 0) {
            }
            close(client);
        }
    }

    int m_socket = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_reply;
};

// True when the text has only unreserved characters, slashes and complete escapes; empty text
// passes. "%41" passes, its two digits being checked again as ordinary characters, while "%4"
// fails because i + 2 reaches the size.
bool UrlText(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size() || !isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                !isxdigit(static_cast<unsigned char>(text[i + 2])))
                return false;
        } else if (!isalnum(c) && c != '-' && c != '.' && c != '_' && c != '~' && c != '/') {
            return false;
        }
    }
    return true;
}

// Members are initialised in the order they are declared, and location needs the port of the
// running server, so server must stay above it.
struct World {
    CTitleTables titles;
    MessageHost host;
    LoopbackServer server;
    CDbSystem* owner = new CDbSystem(-1, "", DB_OPEN_READ, nullptr);
    std::string cache = FuzzTempFolder("erovan2-fuzz-http");
    std::string location = "127.0.0.1:" + std::to_string(server.Port());

    World() {
        host.hook = &Silent;
        host.titles = &titles;
        MessageSetAppHost(&host);
        titles.SetTitle(kHttpCacheDirSetting, cache.c_str(), TITLE_SESSION);
        titles.SetTitle(kHttpConnectTimeoutSetting, "2", TITLE_SESSION);
        titles.SetTitle(kHttpTimeoutSetting, "4", TITLE_SESSION);
        titles.SetTitle(kHttpMaxSizeSetting, std::to_string(kServedCap).c_str(), TITLE_SESSION);
    }
};

// The object asked for is the same each time, so caching is turned off to have each input answered
// by the server. A failed read is an acceptable outcome; only a successful one is checked.
void ServedReply(World& world, const std::string& reply) {
    world.titles.SetTitle(kHttpCachingSetting, "0", TITLE_SESSION);
    world.server.SetReply(reply);
    QuelmDataStore_Curl store(world.location, world.owner);
    std::string data;
    if (!store.ReadData("fuzz", "soils", data)) return;
    if (data.empty() || data[0] != '<' || StrEqualNoCase(data.substr(0, 6), "<html>") || data.size() > kServedCap)
        std::abort();
}

// The path splits at its last backslash: "soils\sub\loam" gives folder "soils\sub" and name
// "loam". Without a backslash the whole path is the folder and the name is empty.
void ObjectPath(World& world, const std::string& path) {
    world.titles.SetTitle(kHttpCachingSetting, "1", TITLE_SESSION);
    QuelmDataStore_Curl store(world.location, world.owner);
    const size_t cut = path.rfind('\\');
    const std::string folder = cut == std::string::npos ? path : path.substr(0, cut);
    const std::string name = cut == std::string::npos ? std::string() : path.substr(cut + 1);
    if (!UrlText(HttpEscapePath(folder, name))) std::abort();
    const std::string url = store.HttpBuildUrl(path);
    if (url.compare(0, 8 + world.location.size(), "http://" + world.location + "/") != 0 ||
        !UrlText(url.substr(8 + world.location.size())))
        std::abort();
    if (!store.HttpCachingEnabled()) std::abort();
    const std::string file = store.HttpCachePath(path);
    if (!file.empty() && !FuzzPathBelow(world.cache, file)) std::abort();
}

// The first byte gives pieces of 1 to 256 bytes, and the low three bits of limitCode pick the
// limit.
void ReceivedBody(const uint8_t* data, size_t size, unsigned limitCode) {
    if (size < 1) return;
    static const size_t limits[] = {0, 1, 7, 64, 1000, 4096, 100000, kHttpDefaultMaxSize};
    HttpReplyBuffer reply;
    reply.limit = limits[limitCode & 7];
    const size_t piece = data[0] + 1u;
    const char* body = reinterpret_cast<const char*>(data) + 1;
    const size_t length = size - 1;
    // A size and count whose product overflows is refused and adds nothing.
    if (HttpReceiveBuffer(const_cast<char*>(body), SIZE_MAX / 2, 3, &reply) != 0 || !reply.text.empty())
        std::abort();
    size_t taken = 0;
    bool refused = false;
    for (size_t at = 0; at < length; at += piece) {
        const size_t n = std::min(piece, length - at);
        // Every second piece passes its length as the size rather than the count, since only the
        // product of the two may matter.
        const bool bytesAsSize = (at / piece) % 2 == 1;
        const size_t got = bytesAsSize ? HttpReceiveBuffer(const_cast<char*>(body + at), n, 1, &reply)
                                       : HttpReceiveBuffer(const_cast<char*>(body + at), 1, n, &reply);
        // A piece is taken whole or not at all, and may be refused only if it would pass the
        // limit. With limit 7 and pieces of 4, the first is taken and the second refused, as 8
        // exceeds 7, leaving 4 bytes. A piece that exactly fills the limit must be taken.
        if (got != 0 && got != n) std::abort();
        if (got == 0) {
            if (taken + n <= reply.limit) std::abort();
            refused = true;
            break;
        }
        taken += n;
    }
    if (reply.text.size() > reply.limit || reply.text != std::string(body, taken)) std::abort();
    if (!refused && taken != length) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Values 0 to 5 all go to ReceivedBody, with the upper five bits as the limit code. A first
    // byte of 26 has low bits 2 and code 3, which picks the limit 64.
    switch (data[0] & 7) {
        case 7:
            ServedReply(world, rest);
            break;
        case 6:
            ObjectPath(world, rest);
            break;
        default:
            ReceivedBody(data + 1, size - 1, data[0] >> 3);
    }
    return 0;
}
