// The HTTP store against real servers on 127.0.0.1: python's http.server serves a fixture
// tree (objects, an HTML page, a text that is not XML, an empty file; its 404 page is an
// HTML document that begins with '<'), openssl's s_server serves it over TLS with a
// certificate nobody signed, and listeners of the test's own never answer or send more than
// the size cap. The request log shows what went out and what the cache saved.
#include "framework/database/http_store.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "framework/database/cursor_node.h"
#include "framework/database/db_system.h"
#include "framework/util/disk_file.h"
#include "tests/support/message_host.h"
#include "tests/support/test_env.h"

extern char** environ;

namespace {

/// A server process started by a shell command that ends in exec (so that its id is the
/// shell's), its standard output on a pipe and its standard error in a log file; stopped by
/// its id.
class ServerProcess {
public:
    ServerProcess(const std::string& command, const std::string& log) : m_log(log) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        std::string shellCommand = command;
        char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), shellCommand.data(), nullptr};
        if (posix_spawn(&m_pid, "/bin/sh", &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_out = out[0];
    }
    ~ServerProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    /// The output up to the first line that holds the text, within ten seconds; empty when
    /// it does not come.
    std::string WaitForLine(const std::string& text) {
        std::string seen;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_out >= 0 && std::chrono::steady_clock::now() < end) {
            pollfd fd{m_out, POLLIN, 0};
            if (poll(&fd, 1, 100) <= 0) continue;
            char c;
            if (read(m_out, &c, 1) != 1) break;
            seen += c;
            if (c == '\n' && seen.find(text) != std::string::npos) return seen;
        }
        return "";
    }
    std::string Log() const { return testenv::ReadFile(m_log); }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_log;
};

/// A listening socket on 127.0.0.1 that accepts nothing by itself.
class Listener {
public:
    Listener() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(m_fd, 4) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~Listener() {
        if (m_fd >= 0) close(m_fd);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int Port() const { return m_port; }
    /// Takes one connection within five seconds: reads the request head and sends the
    /// reply, or as much of it as the client takes. The request head, or empty.
    std::string ServeOnce(const std::string& reply) {
        pollfd fd{m_fd, POLLIN, 0};
        if (poll(&fd, 1, 5000) != 1) return "";
        const int client = accept(m_fd, nullptr, nullptr);
        if (client < 0) return "";
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        for (size_t sent = 0; sent < reply.size();) {
            const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        close(client);
        return request;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

const char* const kIowa = "<Climate><name>Iowa</name></Climate>";

/// The fixture tree served by python's http.server, with settings in a title table.
struct HttpStoreExternal : ::testing::Test {
    testenv::TextHost text{"http_store"};
    std::string tree;
    std::unique_ptr<ServerProcess> server;
    QuelmStorePtr store;

    void SetUp() override {
        if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
        tree = testenv::MakeDir("http_store_tree");
        testenv::WriteFile("http_store_tree/climates/USA/Iowa.xml", kIowa);
        testenv::WriteFile("http_store_tree/climates/My State/Big Lake.xml", "<?xml version=\"1.0\"?><Climate/>");
        testenv::WriteFile("http_store_tree/soils/a_b.xml", "<Soil>a/b</Soil>");
        testenv::WriteFile("http_store_tree/pages/page.xml", "<HTML><body>moved</body></HTML>");
        testenv::WriteFile("http_store_tree/pages/plain.xml", "Climate Iowa");
        testenv::WriteFile("http_store_tree/pages/empty.xml", "");
        server = std::make_unique<ServerProcess>(
            "exec python3 -u -m http.server 0 --bind 127.0.0.1 --directory '" + tree + "'", text.folder + "/server.log");
        const std::string line = server->WaitForLine("Serving HTTP");
        const size_t port = line.find(" port ");
        ASSERT_NE(port, std::string::npos) << "the server did not start: " << server->Log();
        const std::string location = "127.0.0.1:" + std::to_string(std::stoi(line.substr(port + 6)));
        store.reset(QuelmCreateDataStore(location, "http", nullptr));
        ASSERT_NE(store, nullptr);
    }
    void Set(const char* key, const std::string& value) { text.titles.SetTitle(key, value.c_str(), TITLE_SESSION); }
    /// The requests of a URL path in the server's log.
    size_t Requests(const std::string& path) const { return testenv::CountOf(server->Log(), "\"GET " + path + " "); }
};

}  // namespace

TEST_F(HttpStoreExternal, ObjectsComeFromTheUrlsOfTheirPaths) {
    EXPECT_TRUE(store->IsOpen());
    EXPECT_TRUE(store->IsReadOnly());
    std::string data;
    ASSERT_TRUE(store->ReadData("Iowa", "climates\\USA", data));
    EXPECT_EQ(data, kIowa);
    EXPECT_EQ(Requests("/climates/USA/Iowa.xml"), 1u);
    // A blank goes out percent-encoded, the folder separators as slashes; '/' of a name is '_'.
    ASSERT_TRUE(store->ReadData("Big Lake", "climates\\My State", data));
    EXPECT_EQ(data, "<?xml version=\"1.0\"?><Climate/>");
    EXPECT_EQ(Requests("/climates/My%20State/Big%20Lake.xml"), 1u);
    ASSERT_TRUE(store->ReadData("a/b", "soils", data));
    EXPECT_EQ(data, "<Soil>a/b</Soil>");
    EXPECT_EQ(Requests("/soils/a_b.xml"), 1u);
    EXPECT_TRUE(store->Exists("climates\\USA", "Iowa", 0));
}

TEST_F(HttpStoreExternal, OnlyAnXmlReplyWithStatus200IsAnObject) {
    // The server's 404 page passes the reply test on its own: only the status refuses it.
    const std::string url = "http://" + store->GetLocation() + "/climates/USA/Kansas.xml";
    testenv::CommandResult page = testenv::Run(
        "python3 -c \"import sys, urllib.request, urllib.error\n"
        "try: urllib.request.urlopen(sys.argv[1])\n"
        "except urllib.error.HTTPError as e: print(e.code, e.read()[:9].decode())\" '" + url + "'");
    EXPECT_EQ(page.output, "404 <!DOCTYPE\n");
    struct Case {
        const char* folder;
        const char* name;
        const char* path;
    } refused[] = {
        {"climates\\USA", "Ohio", "/climates/USA/Ohio.xml"},    // 404
        {"pages", "page", "/pages/page.xml"},                   // an HTML page
        {"pages", "plain", "/pages/plain.xml"},                 // not XML
        {"pages", "empty", "/pages/empty.xml"},                 // nothing
    };
    Set(kHttpCachingSetting, "Yes");
    Set(kHttpCacheDirSetting, text.folder + "/cache");
    for (const Case& c : refused) {
        std::string data = "unchanged";
        EXPECT_FALSE(store->ReadData(c.name, c.folder, data)) << c.path;
        EXPECT_EQ(data, "unchanged");
        EXPECT_FALSE(store->Exists(c.folder, c.name, 1)) << c.path;
        EXPECT_EQ(Requests(c.path), 2u) << c.path;  // one request each, nothing cached
        EXPECT_FALSE(DiskFileExists((text.folder + "/cache" + c.path).c_str())) << c.path;
    }
}

TEST_F(HttpStoreExternal, TheSecondReadComesFromTheCache) {
    const std::string cache = text.folder + "/cache/deep";
    Set(kHttpCachingSetting, "1");
    Set(kHttpCacheDirSetting, cache);
    std::string data;
    ASSERT_TRUE(store->ReadData("Iowa", "climates\\USA", data));
    EXPECT_EQ(testenv::ReadFile(cache + "/climates/USA/Iowa.xml"), kIowa);
    data.clear();
    ASSERT_TRUE(store->ReadData("Iowa", "climates\\USA", data));
    EXPECT_EQ(data, kIowa);
    EXPECT_EQ(Requests("/climates/USA/Iowa.xml"), 1u);
    // Also in another store on the same cache; an empty cache file is fetched again.
    store.reset(QuelmCreateDataStore(store->GetLocation(), "http", nullptr));
    ASSERT_TRUE(store->ReadData("Iowa", "climates\\USA", data));
    EXPECT_EQ(Requests("/climates/USA/Iowa.xml"), 1u);
    testenv::WriteFile(cache.substr(testenv::Root().size() + 1) + "/climates/USA/Iowa.xml", "");
    ASSERT_TRUE(store->ReadData("Iowa", "climates\\USA", data));
    EXPECT_EQ(data, kIowa);
    EXPECT_EQ(Requests("/climates/USA/Iowa.xml"), 2u);
    // Caching off: every read asks.
    Set(kHttpCachingSetting, "No");
    ASSERT_TRUE(store->ReadData("Iowa", "climates\\USA", data));
    EXPECT_EQ(Requests("/climates/USA/Iowa.xml"), 3u);
}

TEST_F(HttpStoreExternal, APathThatWouldLeaveTheCacheIsNeverAsked) {
    Set(kHttpCachingSetting, "1");
    Set(kHttpCacheDirSetting, text.folder + "/cache");
    testenv::WriteFile("http_store/outside.xml", "<Secret/>");
    std::string data;
    for (const auto& [folder, name] : std::initializer_list<std::pair<const char*, const char*>>{
             {"..", "outside"}, {"climates\\..\\..", "outside"}, {"climates", ".."}, {"climates\\USA", ""}}) {
        EXPECT_FALSE(store->ReadData(name, folder, data)) << folder << "\\" << name;
    }
    EXPECT_EQ(testenv::CountOf(server->Log(), "\"GET "), 0u);
}

TEST_F(HttpStoreExternal, TheUrlTemplateSetting) {
    auto& http = static_cast<QuelmDataStore_Curl&>(*store);
    EXPECT_EQ(http.HttpBuildUrl("climates\\My State\\Big Lake"),
              "http://" + store->GetLocation() + "/climates/My%20State/Big%20Lake.xml");
    Set(kHttpFileUrlSetting, "$SCHM$://$DBNM$/$PATH$/$NAME$$EXT$?db=$DBNM$");
    EXPECT_EQ(http.HttpBuildUrl("\\climates\\USA\\a/b"),
              "http://" + store->GetLocation() + "/climates/USA//a_b.xml?db=" + store->GetLocation());
    Set(kHttpFileUrlSetting, "http://$DBNM$/$FULL$$EXT$");
    std::string data;
    ASSERT_TRUE(store->ReadData("Iowa", "climates\\USA", data));
    // Only http and https are spoken.
    Set(kHttpFileUrlSetting, "file://" + tree + "/$FULL$$EXT$");
    EXPECT_FALSE(store->ReadData("Iowa", "climates\\USA", data));
}

TEST_F(HttpStoreExternal, TheNodeReadsThroughTheStore) {
    QuelmNode* node = store->GetNode("")->GetRoot();
    ASSERT_EQ(node->FindChild("climates\\USA\\Iowa"), node);
    EXPECT_TRUE(node->IsObject());
    ASSERT_TRUE(node->Load());
    EXPECT_STREQ(node->GetData(), kIowa);
    EXPECT_STREQ(node->GetDate(), "1980-01-01 00:00");
    EXPECT_STREQ(node->GetType(), "climates");
    // Every slot that would change something keeps its default.
    EXPECT_FALSE(node->SetData("<Changed/>"));
    EXPECT_FALSE(node->Close(0));
    EXPECT_FALSE(node->Delete(2));
    EXPECT_FALSE(node->Rename("Ohio"));
    EXPECT_EQ(node->Create("climates\\USA\\Ohio", 1, "<Climate/>", 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(node->ChildCount(), 0);
    EXPECT_FALSE(node->CopyTo(nullptr));
    ASSERT_EQ(node->GetParent(), node);
    EXPECT_STREQ(node->GetFullPath(), "climates\\USA");
    // A missing child costs one request as an object and one as a folder, and the node.
    EXPECT_EQ(node->FindChild("Kansas"), nullptr);
    EXPECT_EQ(Requests("/climates/USA/Kansas.xml"), 2u);
    EXPECT_EQ(Requests("/climates/USA/Iowa.xml"), 2u);  // FindChild's test, then Load
}

TEST(HttpStoreLimits, AServerThatNeverAnswersEndsAtTheTimeOut) {
    testenv::TextHost text("http_store_timeout");
    text.titles.SetTitle(kHttpTimeoutSetting, "0.5", TITLE_SESSION);
    Listener silent;
    ASSERT_GT(silent.Port(), 0);
    QuelmStorePtr store(QuelmCreateDataStore("127.0.0.1:" + std::to_string(silent.Port()), "http", nullptr));
    std::string data;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store->ReadData("Iowa", "climates", data));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 0.4);
    EXPECT_LT(seconds, 5.0);
}

TEST(HttpStoreLimits, AReplyBeyondTheSizeCapFails) {
    testenv::TextHost text("http_store_cap");
    text.titles.SetTitle(kHttpMaxSizeSetting, "1000", TITLE_SESSION);
    const std::string body = "<Climate>" + std::string(3000, 'x') + "</Climate>";
    struct Case {
        const char* what;
        std::string head;
        size_t bodySize;
        bool read;
    } cases[] = {
        {"no length", "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n", body.size(), false},
        {"its length", "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n",
         body.size(), false},
        {"under the cap", "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n", 1000, true},
    };
    for (const Case& c : cases) {
        Listener sender;
        ASSERT_GT(sender.Port(), 0);
        QuelmStorePtr store(QuelmCreateDataStore("127.0.0.1:" + std::to_string(sender.Port()), "http", nullptr));
        std::string request;
        std::thread serve([&] { request = sender.ServeOnce(c.head + body.substr(0, c.bodySize)); });
        std::string data;
        EXPECT_EQ(store->ReadData("Big Lake", "climates", data), c.read) << c.what;
        serve.join();
        EXPECT_EQ(request.rfind("GET /climates/Big%20Lake.xml HTTP/1.1\r\n", 0), 0u) << request;
        EXPECT_NE(request.find("\r\nUser-Agent: OrvixDLL\r\n"), std::string::npos) << request;
        if (c.read) {
            EXPECT_EQ(data, body.substr(0, 1000));
        }
    }
}

TEST(HttpStoreTls, ACertificateNobodySignedIsRefused) {
    if (!testenv::HaveTool("openssl") || !testenv::HaveTool("python3")) GTEST_SKIP() << "openssl or python3 missing";
    testenv::TextHost text("http_store_tls");
    const std::string folder = text.folder;
    testenv::WriteFile("http_store_tls/www/climates/Iowa.xml", kIowa);
    testenv::CommandResult made = testenv::Run(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" + folder + "/key.pem' -out '" + folder + "/cert.pem' 2>&1");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    int port = 0;
    {
        Listener probe;  // a port that was free a moment ago
        port = probe.Port();
    }
    ServerProcess server("cd '" + folder + "/www' && exec openssl s_server -quiet -accept 127.0.0.1:" +
                             std::to_string(port) + " -WWW -cert '" + folder + "/cert.pem' -key '" + folder +
                             "/key.pem'",
                         folder + "/tls.log");
    // What an unchecked client reads there, the store must refuse.
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/climates/Iowa.xml";
    testenv::CommandResult unchecked;
    for (int i = 0; i < 50 && unchecked.output != kIowa; ++i) {
        unchecked = testenv::Run(
            "python3 -c \"import ssl, sys, urllib.request\n"
            "c = ssl._create_unverified_context()\n"
            "print(urllib.request.urlopen(sys.argv[1], context=c).read().decode(), end='')\" '" + url + "' 2>/dev/null");
        if (unchecked.output != kIowa) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(unchecked.output, kIowa) << server.Log();
    text.titles.SetTitle(kHttpFileUrlSetting, "https://$DBNM$/$FULL$$EXT$", TITLE_SESSION);
    QuelmStorePtr store(QuelmCreateDataStore("127.0.0.1:" + std::to_string(port), "http", nullptr));
    std::string data;
    EXPECT_FALSE(store->ReadData("Iowa", "climates", data));
}
