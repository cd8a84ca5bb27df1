// The HTTP store: URLs and cache files of object paths, one GET per object with libcurl's
// easy interface, the reply test and the disk cache.
#include "framework/database/http_store.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <new>

#include "framework/database/cursor_node.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"

namespace {

// Reads objects from a web server with one GET each and can keep copies on disk. ReadData leads:
// it checks the path, looks in the cache, has HttpBuildUrl fill the URL template, fetches, tests
// the reply and only then stores it. Exists goes the same way and drops the text, so a test can
// cost a whole download. HttpCachePath gives nothing until m_cacheFolder is set, so
// HttpCachingEnabled has to run before it.
constexpr const char* kUserAgent = "OrvixDLL";
constexpr size_t kFirstReplyCapacity = 16384;
constexpr long kStatusOk = 200;

/// The setting of a key; empty when absent.
std::string Setting(const char* key) {
    const char* value = TitlesFind(key);
    return value ? value : "";
}

/// A positive number of the setting, else the default.
double PositiveSetting(const char* key, double defaultValue) {
    const std::string text = Setting(key);
    const double value = text.empty() ? 0 : TextToDoubleOrInfinity(text);
    // Absent, zero, negative and NaN values all give the default. Infinity counts as positive, so
    // callers cap the value before turning it into an integer.
    return value > 0 ? value : defaultValue;
}

long Milliseconds(double seconds) {
    // 2.5 gives 2500. A tiny value such as 0.0004 would be cut to 0, which libcurl does not take
    // as a short limit, so it is raised to 1. The upper cap keeps the number within a 32-bit long.
    return seconds >= 2.0e6 ? 2000000000L : std::max(1L, static_cast<long>(seconds * 1000));
}

/// An object path without its one leading '\', split at its last '\': the folder before it
/// (the whole path when there is none) and the name after it (empty when there is none).
void SplitObjectPath(const std::string& objectPath, std::string& folder, std::string& name) {
    const std::string path = objectPath.compare(0, 1, "\\") == 0 ? objectPath.substr(1) : objectPath;
    const size_t cut = path.rfind('\\');
    folder = cut == std::string::npos ? path : path.substr(0, cut);
    name = cut == std::string::npos ? std::string() : path.substr(cut + 1);
}

/// An empty reply, an HTML page and a text that is not XML are no object.
bool ReplyIsObject(const std::string& reply) {
    // The very first byte must be '<', so a reply that starts with a blank or a byte order mark is
    // refused too.
    return !reply.empty() && reply[0] == '<' && !StrEqualNoCase(reply.substr(0, 6), "<html>");
}

// Lets CurlPtr free the handle on every way out of a function.
struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlPtr = std::unique_ptr<CURL, CurlCleanup>;

}  // namespace

std::string HttpEscapePath(const std::string& folder, const std::string& nameText) {
    std::string name = nameText;
    std::replace(name.begin(), name.end(), '/', '_');
    std::string text = name.empty() ? folder : folder + "\\" + name;
    // Any '/' in the name is already '_', so from here each '/' in the name's part of the text is
    // a separator added by this function.
    std::replace(text.begin(), text.end(), '\\', '/');
    CurlPtr curl(curl_easy_init());
    if (!curl) return "";
    char* escaped = curl_easy_escape(curl.get(), text.data(), static_cast<int>(text.size()));
    if (!escaped) return "";
    std::string result = escaped;
    curl_free(escaped);
    // The escaping also encodes the separators, and this brings them back: "Parts\My Sub" with
    // "A/B" ends as "Parts/My%20Sub/A_B". A "%2F" typed in a name is not touched, because its '%'
    // has become "%25".
    StrReplace(result, "%2F", "/");
    return result;
}

// The write callback for libcurl, which ends the transfer when the returned number differs from
// the bytes offered. Returning 0 is thus the way to refuse a chunk; for an empty chunk 0 is simply
// the right count.
size_t HttpReceiveBuffer(char* bytes, size_t size, size_t count, void* buffer) {
    auto* reply = static_cast<HttpReplyBuffer*>(buffer);
    // Divides instead of multiplying, so that size * count cannot overflow; size must be tested
    // for zero first.
    if (size == 0 || count == 0 || !reply || count > reply->limit / size) return 0;
    const size_t n = size * count;
    std::string& text = reply->text;
    // The limit covers the whole reply: with a limit of 100 and 90 bytes held, a chunk of 20 is
    // refused.
    if (text.size() + n > reply->limit) return 0;
    // An exception must not travel through libcurl's C code, so running out of memory becomes a
    // refused chunk.
    try {
        if (text.capacity() < text.size() + n + 1) {
            // Doubling keeps the number of reallocations low for long replies. With 16000 bytes
            // held and 1000 arriving, 17001 are needed and 16384 grows to 32768.
            size_t capacity = std::max(text.capacity(), kFirstReplyCapacity);
            while (capacity < text.size() + n + 1) capacity *= 2;
            text.reserve(capacity);
        }
        text.append(bytes, n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return n;
}

QuelmDataStore_Curl::QuelmDataStore_Curl(std::string location, CDbSystem* owner)
    : QuelmDataStore_ReadOnly(std::move(location), owner) {}

std::string QuelmDataStore_Curl::HttpBuildUrl(const std::string& objectPath) const {
    std::string folder, name;
    SplitObjectPath(objectPath, folder, name);
    std::string url = Setting(kHttpFileUrlSetting);
    if (url.empty()) url = kHttpDefaultFileUrl;
    StrReplace(url, "$DBNM$", m_location);
    StrReplace(url, "$EXT$", ".xml");
    StrReplace(url, "$FULL$", HttpEscapePath(folder, name));
    StrReplace(url, "$NAME$", HttpEscapePath("", name));
    StrReplace(url, "$PATH$", HttpEscapePath(folder, ""));
    StrReplace(url, "$SCHM$", GetTypeName());
    return url;
}

std::string QuelmDataStore_Curl::HttpCachePath(const std::string& objectPath) const {
    if (objectPath.empty() || m_cacheFolder.empty()) return "";
    std::string folder, name;
    SplitObjectPath(objectPath, folder, name);
    std::replace(folder.begin(), folder.end(), '/', '\\');
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string below = folder + "\\" + name;
    // Tested after the replacements, on the text that is used. With the folder "C:\cache",
    // "Parts\A/B" gives "C:\cache\Parts\A_B.xml".
    return StorePathIsSafe(below) ? m_cacheFolder + "\\" + below + ".xml" : "";
}

bool QuelmDataStore_Curl::HttpCachingEnabled() {
    // Read on each call, so switching caching off works from the next read on. The folder is kept
    // once it is set, and later changes of its setting do not reach this store.
    if (StrToBoolInt(Setting(kHttpCachingSetting).c_str()) != 1) return false;
    if (m_cacheFolder.empty()) {
        const std::string folder = Setting(kHttpCacheDirSetting);
        // Remembered only if the folder could be made; after a failure the next call tries again.
        if (!folder.empty() && DiskFileCreateFolderPath(folder.c_str())) m_cacheFolder = folder;
    }
    return !m_cacheFolder.empty();
}

bool QuelmDataStore_Curl::Fetch(const std::string& url, std::string& reply) {
    CurlPtr curl(curl_easy_init());
    if (!curl) {
        AppMessageBox("QuelmDataStore_Curl: failed on curl_easy_init().");
        return false;
    }
    HttpReplyBuffer buffer;
    // The cap keeps the value in range for both size_t on 64-bit systems and the signed curl_off_t
    // below, even if the setting is infinite.
    buffer.limit = static_cast<size_t>(
        std::min(PositiveSetting(kHttpMaxSizeSetting, static_cast<double>(kHttpDefaultMaxSize)), 1.0e18));
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, HttpReceiveBuffer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &buffer);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
    // Limits the first request and redirects to these two protocols. Following redirects is not
    // switched on, so a 301 reply ends as a status other than 200 and the fetch fails.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Checks the certificate chain; the value 2 on the next line also requires the certificate to
    // match the host name.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     Milliseconds(PositiveSetting(kHttpConnectTimeoutSetting, kHttpDefaultConnectTimeout)));
    // Covers the whole transfer, connecting included, so the connect limit only has an effect when
    // it is the shorter one.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                     Milliseconds(PositiveSetting(kHttpTimeoutSetting, kHttpDefaultTimeout)));
    // Lets libcurl refuse a reply whose announced size is too large; HttpReceiveBuffer counts the
    // bytes that really arrive.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(buffer.limit));
    long status = 0;
    // A transfer that ends with a 404 still counts as CURLE_OK, so the status is asked for
    // separately.
    const bool done = curl_easy_perform(handle) == CURLE_OK &&
                      curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                      status == kStatusOk;
    if (!done) return false;
    reply = std::move(buffer.text);
    return true;
}

bool QuelmDataStore_Curl::ReadData(const std::string& name, const std::string& folder, std::string& data) {
    if (!IsOpen()) return false;
    const std::string objectPath = folder + "\\" + name;
    // Comes before the cache and the server are asked, so a refused path causes neither a file
    // access nor a request.
    if (name.empty() || !StorePathIsSafe(objectPath)) return false;
    const bool caching = HttpCachingEnabled();
    const std::string cacheFile = caching ? HttpCachePath(objectPath) : "";
    if (!cacheFile.empty()) {
        std::string cached = DiskFileReadText(cacheFile.c_str());
        // A missing and an empty cache file look the same and lead to a fetch. A copy with text is
        // used whatever its age, until the file is removed.
        if (!cached.empty()) {
            data = std::move(cached);
            return true;
        }
    }
    std::string reply;
    if (!Fetch(HttpBuildUrl(objectPath), reply) || !ReplyIsObject(reply)) return false;
    // Only a reply that passed the test is stored, so an HTML page sent with status 200 is not
    // kept. A failure to store is ignored, as the object itself was read.
    if (!cacheFile.empty() && DiskFileCreateFolderPath(PathParentFolder(cacheFile.c_str()).c_str()))
        DiskFileWriteAtomic(NativePath(cacheFile), reply);
    data = std::move(reply);
    return true;
}

bool QuelmDataStore_Curl::Exists(const std::string& folder, const std::string& name, int) {
    std::string data;
    // The kind is not considered: a folder is asked for like an object, and an empty name gives
    // false without a request.
    return ReadData(name, folder, data);
}

QuelmNode* QuelmDataStore_Curl::MakeNode(const std::string& path, QuelmNode*, int nodeFlags) {
    return new QuelmNode_Curl(*this, path, nodeFlags);
}
