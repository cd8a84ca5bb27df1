// The help window: a browser of our own showing the topics of a compiled help file, read
// with chmlib; links and images are resolved inside the file and nothing else is opened.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <QTextBrowser>

struct chmFile;

/// One open compiled help file.
class CChmFile {
public:
    static std::unique_ptr<CChmFile> Open(const std::string& path);
    ~CChmFile();
    /// The object's bytes; false when the file holds no such object.
    bool Read(const std::string& path, QByteArray& bytes) const;
    /// The objects' paths in the file's order.
    std::vector<std::string> Objects() const;
    /// The first page: "/index.htm" when the file has it, else its first ".htm" object.
    std::string FirstPage() const;

private:
    explicit CChmFile(chmFile* handle) : m_handle(handle) {}
    chmFile* m_handle;
};

class CHelpWindow : public QTextBrowser {
public:
    CHelpWindow(QWidget* parent, std::unique_ptr<CChmFile> file);
    /// Shows the topic ("/a/b.htm"; empty for the first page); false when the file lacks it.
    bool ShowTopic(const std::string& topic);
    const std::string& Topic() const { return m_topic; }
    /// Every path the window asked the file for, refused ones with "!" before them.
    const std::vector<std::string>& Requests() const { return m_requests; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    std::unique_ptr<CChmFile> m_file;
    std::string m_topic;
    std::vector<std::string> m_requests;
};

/// Shows the help file text ("file" or "file::/topic") in the help window; the window, or
/// null after "ERR_HTMLHELP_MISSING" for a missing or unreadable file.
CHelpWindow* ShowHtmlHelp(QWidget* owner, const std::string& fileText);
