// Test support of the report tests: a core on a small catalog of profiles, soils and layers,
// a message hook that records every message and answers from a script, and a notification
// callback whose file dialog answers from a script (the registry goes to the headless host).
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/notify_host.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "gui/templates/report_base.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace reporttest {

struct Asked {
    std::string key, arg1, arg2;
    unsigned type;
};

/// What a scripted file dialog answers: 1 with a path and filter, 0 cancel.
struct DialogAnswer {
    int answer = 0;
    std::string path;
    int filterIndex = 0;
};

/// What a scripted file dialog was asked.
struct DialogAsked {
    std::string title, filter, folder, file;
    int filterIndex;
    unsigned flags;
};

/// The catalog: profiles (SLOPE, a file type "pro") with percentages, names and pointers to a
/// layer sub-object and to soils; soils with a parameter of their own; a modal sub-object.
inline const char* kReportCatalog = R"(
  <Objects>
    <Obj Name="SLOPE" Ext="pro" Table="profiles"/>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
    <Sub Name="RPT_LAYER" Flags="OBJT_NONE"/>
    <Sub Name="RPT_EDIT" Flags="OBJT_MODAL"/>
  </Objects>
  <Obj Name="SLOPE">
    <Flt Name="RPT_A" Unit="U_PERCENT" Min="0" Default="1" Max="100" d0="3"/>
    <Flt Name="RPT_B" Unit="U_PERCENT" Min="0" Default="2" Max="100" d0="3"/>
    <Flt Name="RPT_NOVALUE" Unit="U_PERCENT" Min="0" Default="NaN" Max="100"/>
    <Str Name="RPT_NAME" Default="plain"/>
    <SbR Name="RPT_LAYER_PTR" Default="RPT_LAYER" d0="1"/>
    <Choices Attr="RPT_LAYER_PTR">"RPT_LAYER"</Choices>
    <SbR Name="RPT_LAYERS" Default="RPT_LAYER" d0="2"/>
    <Choices Attr="RPT_LAYERS">"RPT_LAYER"</Choices>
    <SbR Name="RPT_EDIT_PTR" Default="RPT_EDIT" d0="1"/>
    <Choices Attr="RPT_EDIT_PTR">"RPT_EDIT"</Choices>
    <ObR Name="RPT_SOIL_PTR" Obj="SOIL" d0="1"/>
    <Sub Name="RPT_LAYER">
      <Str Name="RPT_DEPTH" Default="deep"/>
    </Sub>
  </Obj>
  <Obj Name="SOIL">
    <Str Name="RPT_SOIL_ONLY" Default="loam"/>
  </Obj>
)";

class ReportCore : public ::testing::Test {
protected:
    ReportCore() : catalog(kReportCatalog) {
        asked.clear();
        answers.clear();
        dialogAnswers.clear();
        dialogsAsked.clear();
        viewTitle.clear();
        ReportProcessState::Get().Reset();
        catalog.core.SetMessageHook(Hook);
        catalog.core.SetNotifyCallback(Notify);
        // The registry file is the test process's: forget the choices of earlier tests.
        catalog.core.RegistryWrite("LastReport\\SLOPE", "");
        catalog.core.RegistryWrite("LastReport\\SLOPE:Type", "");
        for (const auto& [key, text] : std::vector<std::pair<const char*, const char*>>{
                 {"RPT_A", "A title"}, {"RPT_B", "B title"}, {"U_PERCENT", "%"},
                 {"RPT_NOVALUE", "Unset"}, {"RPT_NAME", "Name"}, {"RPT_DEPTH", "Depth"}, {"STR_X", "Ex text"},
                 {"SLOPE", "Profile"}, {"SOIL", "Soil"}, {"RPT_LAYER", "Layer"}, {"RPT_EDIT", "Editor"}})
            catalog.core.Titles().Session().Store(key, text);
    }
    ~ReportCore() override { ReportProcessState::Get().Reset(); }

    /// A profile (a file object) under a stored name.
    CSubObj* Profile(const char* storedName = "profiles\\North field") {
        CSubObj* profile = catalog.Obj("SLOPE", storedName);
        return profile;
    }
    /// Writes a template into "Printing"; its path.
    std::string Template(const std::string& name, const std::string& bytes) {
        const std::string folder = catalog.core.GetPath("Printing");
        testenv::Run("mkdir -p '" + folder + "'");
        const std::string path = folder + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
    /// The keys of the messages asked, in order.
    static std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (const Asked& a : asked) keys.push_back(a.key);
        return keys;
    }

    testenv::CatalogCore catalog;
    static inline std::vector<Asked> asked;
    static inline std::vector<int> answers;
    static inline std::vector<DialogAnswer> dialogAnswers;
    static inline std::vector<DialogAsked> dialogsAsked;
    static inline std::string viewTitle;

private:
    static int Hook(const char* text, const char* arg1, const char* arg2, int, unsigned type, const char*) {
        asked.push_back({text ? text : "", arg1 ? arg1 : "", arg2 ? arg2 : "", type});
        if (answers.empty()) return 0;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    static int Notify(int code, void* data) {
        if (code == NOTIFY_FILE_DIALOG) {
            auto* request = static_cast<NotifyFileDialog*>(data);
            dialogsAsked.push_back({request->title ? request->title : "", request->filter ? request->filter : "",
                                    request->folder ? request->folder : "", request->file ? request->file : "",
                                    request->filterIndex, request->flags});
            if (dialogAnswers.empty()) return 0;
            static std::string path;
            const DialogAnswer answer = dialogAnswers.front();
            dialogAnswers.erase(dialogAnswers.begin());
            path = answer.path;
            request->path = path.c_str();
            request->filterIndex = answer.filterIndex;
            return answer.answer;
        }
        if (code == NOTIFY_VIEW_TITLE) {
            if (viewTitle.empty()) return 0;
            static_cast<NotifyViewTitle*>(data)->title = viewTitle.c_str();
            return 1;
        }
        return HeadlessNotify(code, data);
    }
};

}  // namespace reporttest
