// CReportJob: one run of the print command's report: the object, the template the user
// chooses through the file dialog request, the writer picked by the template's extension,
// and the writer's steps with their messages.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "gui/templates/report_base.h"

class CReportJob {
public:
    /// Builds the writers in their order; more writers (such as a Word writer) can be put first.
    CReportJob();
    ~CReportJob();
    CReportJob(const CReportJob&) = delete;
    CReportJob& operator=(const CReportJob&) = delete;

    /// Takes a file object; refuses (with a message) modal objects and sub-objects.
    bool SetObject(CSubObj* object);
    /// Asks for a template of the object type through the file dialog request.
    bool ChooseTemplate(const std::string& typeName);
    /// ChooseTemplate for the object's type, then the chosen file must exist.
    bool TemplateExists();
    /// Writes, saves and closes the report with the writer of the template's extension.
    bool Run();

    void AddWriterFirst(std::unique_ptr<CReportBase> writer) { m_writers.insert(m_writers.begin(), std::move(writer)); }
    void SetTemplatePath(const std::string& path) { m_templatePath = path; }
    const std::string& TemplatePath() const { return m_templatePath; }
    /// The writer that handles a template path's extension (case counts); null when none.
    CReportBase* WriterFor(const std::string& templatePath) const;
    const std::vector<std::unique_ptr<CReportBase>>& Writers() const { return m_writers; }

private:
    CSubObj* m_object = nullptr;
    std::string m_templatePath;
    std::vector<std::unique_ptr<CReportBase>> m_writers;
};
