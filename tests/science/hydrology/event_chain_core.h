// Test support of the event chain of a profile: the runoff-events profile with its event dates,
// event values (event x segment), section layout and segment lengths held as inputs, and the
// reads of the event outputs.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "science/common/outputs.h"
#include "tests/science/hydrology/runoff_events_core.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/science/soil/layer_core.h"

namespace testenv {

/// The runoff-events profile with the inputs of the event chain held.
struct EventChainEngine : RunoffEventsEngine {
    /// The slope's events on the simulation days given (day 0 the first), or on dates as given.
    void Events(const std::vector<int>& simDays) {
        std::vector<int> dates;
        for (int d : simDays) dates.push_back(kFirstDay + d);
        EventDates(dates);
    }
    void EventDates(const std::vector<int>& dates) {
        CAttr* attr = Hold(slope, "SLOPE_RUNOFF_EVENT_DATE");
        attr->SetDimSize(static_cast<int>(dates.size()));
        for (size_t e = 0; e < dates.size(); ++e) CAttr::SetIntAt(attr, dates[e], static_cast<int>(e), 0);
        AnnounceChange(attr);
    }
    /// Holds every (event, segment) value of an event input.
    template <typename F>
    void EventInput(const char* name, F value, const char* unit) {
        CAttr* attr = Hold(slope, name);
        const int events = LayerCore::Param(slope, "SLOPE_RUNOFF_EVENT_DATE")->GetCount();
        for (int e = 0; e < events; ++e)
            for (int s = 0; s < segments; ++s) attr->SetFloat(value(e, s), e, s, kVariantInterval, unit);
        AnnounceChange(attr);
    }
    /// Sections of segments (top, bottom, frontslope, flow path below), held.
    struct Section {
        int top, bottom;
        bool front;
        int flowPath;
    };
    void Sections(const std::vector<Section>& sections) {
        HoldFnOutputs(slope, "NUM_SECTIONS");
        CAttr* count = Hold(slope, "NUM_SECTIONS");
        count->SetDimSize(static_cast<int>(sections.size()));
        AnnounceChange(count);
        CAttr* tops = Hold(slope, "TOP_SEG_IN_SECTION");
        CAttr* bottoms = Hold(slope, "BOTTOM_SEG_IN_SECTION");
        CAttr* fronts = Hold(slope, "FRONTSLOPE_SECTION");
        CAttr* paths = Hold(slope, "NUM_FLOW_PATH_BELOW_SECTION");
        for (size_t k = 0; k < sections.size(); ++k) {
            const int i = static_cast<int>(k);
            // The section numbers are stored as numbers, the frontslope flag as a whole number.
            tops->SetFloat(sections[k].top, i, 0, kVariantInterval, nullptr);
            bottoms->SetFloat(sections[k].bottom, i, 0, kVariantInterval, nullptr);
            paths->SetFloat(sections[k].flowPath, i, 0, kVariantInterval, nullptr);
            CAttr::SetIntAt(fronts, sections[k].front ? 1 : 0, i, 0);
        }
        for (CAttr* attr : {tops, bottoms, fronts, paths}) AnnounceChange(attr);
    }
    /// The segment lengths (ft), held.
    void Lengths(const std::vector<double>& feet) {
        HoldFnOutputs(slope, "SEG_HORIZ");
        CAttr* attr = Hold(slope, "SEG_HORIZ");
        for (size_t s = 0; s < feet.size(); ++s) attr->SetFloat(feet[s], static_cast<int>(s), 0, kVariantInterval, "U_FOOT");
        AnnounceChange(attr);
    }
    /// Sets a list or number through the edit road.
    void Edit(CSubObj* object, const char* name, const char* text) {
        ASSERT_GE(LayerCore::Param(object, name)->DoCmdSetStr(text, 0, 0, kVariantOwn, nullptr), 0) << name;
    }
    /// The outputs asked for and the engine run.
    void Run(const std::vector<const char*>& outputs) {
        for (const char* name : outputs) LayerCore::Param(slope, name);
        catalog.Run();
    }
};

}  // namespace testenv
