// The HTTP store ("http"): a read-only mirror of a database published over HTTP. Each object
// is one XML text fetched from a URL made from a template setting, and may be kept in a disk
// cache that is never refreshed. A reply is taken only with status 200, within the connect and
// total time-outs and the size cap of the settings; only http and https are spoken, with the
// certificate checks on. Its nodes are cursors (cursor_node.h).
#pragma once
#include <cstddef>
#include <string>

#include "framework/database/readonly_store.h"

/// Settings read each time they are used.
inline constexpr const char* kHttpFileUrlSetting = "App.DbSys.http.FileURL";
inline constexpr const char* kHttpCachingSetting = "App.DbSys.http.Caching";
inline constexpr const char* kHttpCacheDirSetting = "App.DbSys.http.CacheDir";
inline constexpr const char* kHttpConnectTimeoutSetting = "App.DbSys.http.ConnectTimeout";  ///< seconds
inline constexpr const char* kHttpTimeoutSetting = "App.DbSys.http.Timeout";                ///< seconds
inline constexpr const char* kHttpMaxSizeSetting = "App.DbSys.http.MaxSize";                ///< bytes
inline constexpr const char* kHttpDefaultFileUrl = "$SCHM$://$DBNM$/$FULL$$EXT$";
inline constexpr double kHttpDefaultConnectTimeout = 10;
inline constexpr double kHttpDefaultTimeout = 60;
inline constexpr size_t kHttpDefaultMaxSize = 64u << 20;

/// A folder and a name as a URL path: '/' of the name becomes '_', the name (when there is one)
/// follows the folder after a '\', every '\' becomes '/', and the text is percent-encoded with
/// the slashes kept. Empty when libcurl cannot escape it.
std::string HttpEscapePath(const std::string& folder, const std::string& name);

/// The reply of one request: the text received so far, and the size at which it fails.
struct HttpReplyBuffer {
    std::string text;
    size_t limit = kHttpDefaultMaxSize;
};
/// libcurl's write callback: appends size x count bytes to the buffer and gives their number;
/// 0 (which stops the transfer) for no bytes, no buffer, no memory, or a reply beyond the limit.
size_t HttpReceiveBuffer(char* bytes, size_t size, size_t count, void* buffer);

class QuelmDataStore_Curl : public QuelmDataStore_ReadOnly {
public:
    /// The location is the server part of every URL (a host and a base path).
    QuelmDataStore_Curl(std::string location, CDbSystem* owner);

    const char* GetTypeName() const override { return "http"; }
    /// The object from the cache, else fetched (and then cached). False for a path that could
    /// leave the cache folder, a failed transfer, a status other than 200, or a reply that is
    /// empty, an HTML page or not XML.
    bool ReadData(const std::string& name, const std::string& folder, std::string& data) override;
    /// ReadData succeeds; the kind is not used.
    bool Exists(const std::string& folder, const std::string& name, int kind) override;
    bool CreateDatabase(const std::string&, const std::vector<std::string>&) override { return false; }
    QuelmNode* MakeNode(const std::string& path, QuelmNode* parent, int nodeFlags) override;

    /// The URL of an object path from the template setting.
    std::string HttpBuildUrl(const std::string& objectPath) const;
    /// The cache file of an object path; empty without a cache folder, for an empty path, or
    /// for one that could leave the cache folder.
    std::string HttpCachePath(const std::string& objectPath) const;
    /// Caching is on in the settings and a cache folder is known (the setting's folder, made
    /// with its parents the first time it can be).
    bool HttpCachingEnabled();

private:
    /// The reply of a GET of the URL with status 200, within the time-outs and the size cap.
    bool Fetch(const std::string& url, std::string& reply);

    std::string m_cacheFolder;
};
