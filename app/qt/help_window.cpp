// The help window and its compiled help file.
#include "app/qt/help_window.h"

#include <chm_lib.h>

#include <QUrl>

#include "app/help_path.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"

namespace {

/// The help window shown last; it is reused by the next request.
CHelpWindow* g_window = nullptr;

// Called by chm_enumerate once for each object, with the vector of Objects() as context; the
// return value tells chmlib to go on to the next object.
int CollectObject(chmFile*, chmUnitInfo* info, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(info->path);
    return CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

std::unique_ptr<CChmFile> CChmFile::Open(const std::string& path) {
    // An empty path never reaches chm_open; it gives null like a file that cannot be opened, so a
    // CChmFile always holds an open handle for its destructor to close.
    chmFile* handle = path.empty() ? nullptr : chm_open(path.c_str());
    if (!handle) return nullptr;
    return std::unique_ptr<CChmFile>(new CChmFile(handle));
}

CChmFile::~CChmFile() { chm_close(m_handle); }

bool CChmFile::Read(const std::string& path, QByteArray& bytes) const {
    chmUnitInfo info;
    if (chm_resolve_object(m_handle, path.c_str(), &info) != CHM_RESOLVE_SUCCESS) return false;
    // An object above 1 << 26 = 67108864 bytes (64 MiB) counts as unreadable, before any memory is
    // taken for it.
    if (info.length > (1u << 26)) return false;
    bytes.resize(static_cast<qsizetype>(info.length));
    const LONGINT64 read =
        chm_retrieve_object(m_handle, &info, reinterpret_cast<unsigned char*>(bytes.data()), 0, info.length);
    // A short read is a failure too, though bytes has already been resized by then.
    return read == static_cast<LONGINT64>(info.length);
}

std::vector<std::string> CChmFile::Objects() const {
    std::vector<std::string> paths;
    chm_enumerate(m_handle, CHM_ENUMERATE_ALL, CollectObject, &paths);
    return paths;
}

std::string CChmFile::FirstPage() const {
    QByteArray unused;
    if (Read("/index.htm", unused)) return "/index.htm";
    // Taken in the file's order. The match is exact, so "/a.html" and "/A.HTM" do not count.
    for (const std::string& path : Objects())
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".htm") == 0) return path;
    return {};
}

CHelpWindow::CHelpWindow(QWidget* parent, std::unique_ptr<CChmFile> file)
    : QTextBrowser(parent), m_file(std::move(file)) {
    setWindowFlag(Qt::Window);
    setObjectName("helpWindow");
    setWindowTitle(QString::fromUtf8(TitlesGet("STR_HELP_TITLE")));
    setOpenExternalLinks(false);
    // The browser must not follow links itself: a click only emits anchorClicked, and the handler
    // below resolves it against the current topic, ignoring what does not resolve.
    setOpenLinks(false);
    resize(640, 480);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        const std::optional<std::string> target = HelpResolveLink(m_topic, link.toString().toStdString());
        if (target) ShowTopic(*target);
    });
}

bool CHelpWindow::ShowTopic(const std::string& topic) {
    const std::string path = topic.empty() ? m_file->FirstPage() : topic;
    QByteArray page;
    if (path.empty() || !m_file->Read(path, page)) return false;
    // Set before setHtml, because loadResource resolves the new page's relative images against
    // m_topic. A topic that cannot be read returns earlier and leaves the shown page as it was.
    m_topic = path;
    m_requests.push_back(path);
    setHtml(QString::fromUtf8(page));
    return true;
}

QVariant CHelpWindow::loadResource(int type, const QUrl& name) {
    // Only the file's own objects: no scheme, no absolute path, nothing above the file.
    const std::string asked = name.toString().toStdString();
    const std::optional<std::string> path = HelpResolveLink(m_topic, asked);
    QByteArray bytes;
    if (!path || !m_file->Read(*path, bytes)) {
        m_requests.push_back("!" + asked);
        return {};
    }
    m_requests.push_back(*path);
    // Images go back as raw bytes for Qt to decode; everything else, such as a style sheet, as
    // text.
    if (type == QTextDocument::ImageResource) return bytes;
    return QString::fromUtf8(bytes);
}

CHelpWindow* ShowHtmlHelp(QWidget* owner, const std::string& fileText) {
    const HelpTarget target = HelpSplitFileText(fileText);
    std::unique_ptr<CChmFile> file = CChmFile::Open(target.file);
    if (!file) {
        AppMessageBox("ERR_HTMLHELP_MISSING");
        return nullptr;
    }
    // The old window goes only after the new file has opened, so a failed request leaves it on
    // screen. Its destroyed signal clears g_window, also when the owner deletes it.
    delete g_window;
    g_window = new CHelpWindow(owner, std::move(file));
    QObject::connect(g_window, &QObject::destroyed, [] { g_window = nullptr; });
    // A missing topic falls back to the first page.
    if (!g_window->ShowTopic(target.topic)) g_window->ShowTopic({});
    g_window->show();
    g_window->raise();
    return g_window;
}
