// Test support of the view tests: a core on a small catalog (soils with lengths, a calculated
// parameter, a locked one and a modal builder; managements with a plain part) answered by the
// desktop's callback, messages recorded by key and answered from a script, window-free visuals and views that
// count what their windows were asked, and a view factory that makes them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/desktop_notify.h"
#include "app/views/attr_view.h"
#include "app/views/view_services.h"
#include "app/views/visual_base.h"
#include "framework/catalog/attr.h"
#include "framework/core/command.h"
#include "framework/core/folder.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/util/session_log.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace viewtest {

inline const char* kViewCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
    <Obj Name="MANAGEMENT" Ext="man" Table="managements"/>
    <Sub Name="VW_PART" Flags="OBJT_NONE"/>
    <Sub Name="VW_BUILDER" Flags="OBJT_MODAL"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="VW_DEPTH" Unit="U_METER" d0="3"/>
    <Flt Name="VW_LAYER_SAND" Unit="U_METER" d0="VW_DEPTH"/>
    <Flt Name="VW_CALC" Unit="U_METER" Fn="FN_VW_A"/>
    <CalcFn Attr="VW_CALC" Name="FN_VW_B"/>
    <Flt Name="VW_LOCKED" Unit="U_METER" d0="2"/><Flags>ACF_NO_USER_EDIT</Flags>
    <Str Name="VW_NOTE" Default="plain"/>
    <SbR Name="VW_BUILDER_PTR" Default="VW_BUILDER" d0="1"/>
    <Choices Attr="VW_BUILDER_PTR">"VW_BUILDER"</Choices>
    <Sub Name="VW_BUILDER">
      <Flt Name="VW_RATE" Unit="U_METER" Default="1"/>
    </Sub>
  </Obj>
  <Obj Name="MANAGEMENT">
    <SbR Name="VW_PART_PTR" Default="VW_PART" d0="1"/>
    <Choices Attr="VW_PART_PTR">"VW_PART"</Choices>
    <Sub Name="VW_PART">
      <Str Name="VW_PART_NOTE" Default="part"/>
    </Sub>
  </Obj>
  <CalcFns>
    <Fn Name="FN_VW_A" Code="FnViewsCalc"/>
    <Fn Name="FN_VW_B" Code="FnViewsCalc"/>
  </CalcFns>
)";

struct Asked {
    std::string key, arg1;
};

/// A visual with a window stand-in: it counts repaints, layouts and resizes.
class TestVisual : public CVisualBase {
public:
    TestVisual(CAttr* attr, CVisualPref* pref, CAttrView* view, bool grid = false) : m_grid(grid) {
        m_attr = attr;
        m_pref = pref;
        m_view = view;
        if (attr) LinkAttr(attr);
    }
    bool HasWindow() const override { return true; }
    bool IsGrid() const override { return m_grid; }
    void InvalidateWindow(bool) override { ++repaints; }
    void AdjustSize(int) override { ++layouts; }
    void ResizeWindow(int w, int h) override {
        width = w;
        height = h;
    }
    int repaints = 0, layouts = 0, width = 0, height = 0;

private:
    bool m_grid;
};

/// A view without a window: what it was asked to do.
class TestView : public CAttrView {
public:
    void SetWindowTitle(const std::string& title) override { caption = title; }
    void PlaceFrame(int x, int y, int w, int h) override { frame = {x, y, w, h}; }
    void BringToFront() override { ++raised; }
    void StartModalRaise() override { ++modalRaises; }
    std::string caption;
    std::vector<int> frame;
    int raised = 0, modalRaises = 0;
};

class ViewsCore : public ::testing::Test {
protected:
    ViewsCore() : catalog(kViewCatalog) {
        asked.clear();
        answers.clear();
        clipboard.clear();
        catalog.core.SetMessageHook(Hook);
        catalog.core.SetNotifyCallback(DesktopNotify);
        DesktopViewHooks hooks;
        hooks.setClipboardText = [](const std::string& text) { clipboard = text; };
        DesktopSetViewHooks(hooks);
        SetViewFactory([](CSubObj*, bool) -> CAttrView* { return new TestView; });
        CAttrView::ResetCascade();
        for (const auto& [key, text] :
             std::vector<std::pair<const char*, const char*>>{{"SOIL", "Soil"},
                                                              {"MANAGEMENT", "Management"},
                                                              {"VW_BUILDER", "Layer builder"},
                                                              {"VW_PART", "Part"},
                                                              {"U_METER", "m"},
                                                              {"U_CENTIMETER", "cm"},
                                                              {"VW_DEPTH", "Depth"}})
            catalog.core.Titles().Session().Store(key, text);
    }
    ~ViewsCore() override {
        std::vector<CAttrView*> views = CAttrView::Views();
        for (auto it = views.rbegin(); it != views.rend(); ++it) delete *it;
        SetViewFactory(nullptr);
        DesktopSetViewHooks({});
    }
    CPreferences& Template() { return *catalog.core.CurrentTemplate(); }
    /// The folder of a new object preference of a type, cleared.
    CFolder& FolderOf(const char* type, int index = 0) {
        CObjectPref* prefs = Template().GetObjectPref(type);
        while (static_cast<int>(prefs->folders.size()) <= index)
            prefs->GetFolder("TAB_" + std::to_string(prefs->folders.size()));
        return *prefs->folders[index];
    }
    std::string CommandLog() { return testenv::ReadFile(catalog.core.Logs().Path(LOG_HIST)); }
    static std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (const Asked& a : asked) keys.push_back(a.key);
        return keys;
    }

    testenv::CatalogCore catalog;
    static inline std::vector<Asked> asked;
    static inline std::string clipboard;
    /// The buttons the messages answer in turn (0 when none are left).
    static inline std::vector<int> answers;

private:
    static int Hook(const char* text, const char* arg1, const char*, int, unsigned, const char*) {
        asked.push_back({text ? text : "", arg1 ? arg1 : ""});
        if (answers.empty()) return 0;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

}  // namespace viewtest
