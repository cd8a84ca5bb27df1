// The slope of the daily slope benchmarks: a core started on the built-in catalogs with an
// in-memory database holding a stored profile of ten segments, 150 ft from 4 to 13 % steep, on
// one soil and two management layers: a two-year rotation that ridges every spring and autumn
// above 120 ft and a five-year one that ridges each spring below it, so the simulation is ten
// years long; rows on the contour, and a climate whose year has cold days and a thaw. A bench may
// give its own layers and objects instead, and fix the simulation at a length of days.
#pragma once
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/fn.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "science/management/operation.h"
#include "tests/science/slope/profile_record.h"

namespace bench {

constexpr int kSegments = 10;
constexpr int kSimDays = 3650;

/// A value of a day (of the simulation or of the climate year) and a segment.
using DayValue = std::function<double(int day, int segment)>;

class SlopeProfile;

/// A management layer of the profile: its management and its length down the slope.
struct ManLayer {
    const char* management;
    double feet;
};
/// Makes the operations, managements and other objects the layers name; false on a failure.
using MakeObjects = std::function<bool(SlopeProfile&)>;

class SlopeProfile {
public:
    /// The slope of the ridging rotations of two and five years.
    SlopeProfile() : SlopeProfile({{"managements\\bench-two-year", 120}, {"managements\\bench-five-year", 30}},
                                  &SlopeProfile::Ridging) {}
    /// The slope on the layers, their objects made by objects; with days > 0 the simulation is
    /// held at that many days from its first day on, its layers' spans as calculated. The 150 ft
    /// are cut into segments of equal length, from 4 % steep one percent more each.
    SlopeProfile(std::vector<ManLayer> layers, const MakeObjects& objects, int days = 0, int segments = kSegments)
        : m_layers(std::move(layers)), m_objects(objects), m_fixedDays(days), m_segments(segments) {
        char folder[] = "/tmp/erovan2-slope-bench-XXXXXX";
        m_root = mkdtemp(folder);
        setenv("EROVAN2_REGISTRY", (m_root + "/registry").c_str(), 1);
        m_core = std::make_unique<COrvixCore>();
        const std::string dirRoot = "/DirRoot=" + m_root;
        const char* argv[] = {"bench", dirRoot.c_str()};
        if (m_core->Init(2, argv) != m_core.get()) return;
        auto store = std::make_unique<CMemoryStore>();
        m_store = store.get();
        m_core->FileSys().AttachStore(std::move(store), "memory");
        m_core->SetState(DLLSTATE_APPRUNNING);
        m_started = Build();
    }
    ~SlopeProfile() {
        if (m_core && m_store) m_core->FileSys().DeleteAllFiles();
        m_core.reset();
        std::filesystem::remove_all(m_root);
    }
    SlopeProfile(const SlopeProfile&) = delete;
    SlopeProfile& operator=(const SlopeProfile&) = delete;

    bool Started() const { return m_started; }
    CSubObj* Slope() const { return m_slope; }
    CAttr* Attr(const char* name) const { return Attr(m_slope, name); }
    static CAttr* Attr(CSubObj* object, const char* name) { return object->GetAttr(name, GA_CREATE | GA_BOUND); }
    int Days() const { return Attr("DAY_IN_SIM")->GetSize(); }
    int Segments() const { return Attr("SEGMENT")->GetSize(); }
    void Run() { m_core->Engine().Run(); }

    /// Makes a day-by-segment series of the slope an input holding value(day, segment).
    void Fill(const char* name, const DayValue& value, const char* unit) {
        CAttr* attr = Input(m_slope, name);
        const int days = attr->Dims().GetSize(0), segments = attr->Dims().GetSize(1);
        for (int s = 0; s < segments; ++s)
            for (int d = 0; d < days; ++d) attr->SetFloat(value(d, s), d, s, kVariantInterval, unit);
        AnnounceChange(attr);
    }
    /// Makes a per-segment parameter of the slope an input holding value(0, segment).
    void FillSegments(const char* name, const DayValue& value, const char* unit) {
        CAttr* attr = Input(m_slope, name);
        for (int s = 0; s < attr->GetCount(); ++s) attr->SetFloat(value(0, s), s, 0, kVariantInterval, unit);
        AnnounceChange(attr);
    }

    /// Binds the outputs, runs the engine and gives the function of each; a skip when any lacks one.
    std::vector<CFn*> Functions(benchmark::State& state, std::initializer_list<const char*> outputs) {
        std::vector<CFn*> fns;
        if (!m_started) {
            state.SkipWithError("the core or the profile did not start");
            return fns;
        }
        for (const char* name : outputs) {
            CAttr* output = Attr(name);
            if (!output || !output->GetFn()) {
                state.SkipWithError((std::string("no function for ") + name).c_str());
                return {};
            }
            fns.push_back(output->GetFn());
        }
        return fns;
    }

    /// Runs the functions once per iteration after the engine has settled; the simulation must
    /// have kept its days (ten years unless told) and its segments.
    void Time(benchmark::State& state, const std::vector<CFn*>& fns, int days = kSimDays) {
        if (fns.empty()) return;
        Run();
        if (Days() != days || Segments() != m_segments) {
            state.SkipWithError(("the profile has " + std::to_string(Days()) + " days and " +
                                 std::to_string(Segments()) + " segments")
                                    .c_str());
            return;
        }
        for (auto _ : state)
            for (CFn* fn : fns) benchmark::DoNotOptimize(fn->Calc(nullptr, 0));
        if (Days() != days) state.SkipWithError("a run resized the days of the simulation");
        state.counters["segment_days"] = static_cast<double>(Days()) * Segments();
    }

    /// A stored object of the full name ("table\\name"), opened.
    CFileObj* File(const std::string& fullName, const std::string& xml = "<Obj>\n</Obj>\n") {
        const std::string table = fullName.substr(0, fullName.find('\\'));
        if (!DbSysNewNode(m_store, table.c_str(), fullName.c_str(), 0, xml.c_str())) return nullptr;
        return m_core->FileSys().FileOpen(fullName.c_str(), FO_REUSE, nullptr);
    }
    /// The parameter made an input of the object, so that no function of its own recalculates it.
    static CAttr* Input(CSubObj* object, const char* name) {
        CAttr* attr = Attr(object, name);
        attr->SetCalcFn("");
        attr->SetCustom(true);
        return attr;
    }
    /// A climate-year series of the climate, stored in unit.
    void Year(const char* name, const std::function<double(int)>& value, const char* unit) {
        CAttr* attr = Input(m_climate, name);
        attr->SetDimSize(365);
        for (int d = 0; d < 365; ++d) attr->SetFloat(value(d), d, 0, kVariantInterval, unit);
        AnnounceChange(attr);
    }
    /// An operation of one process of the kind; the process, null on a failure.
    CSubObj* Operation(const char* name, const char* process) {
        CFileObj* operation = File(name);
        if (!operation) return nullptr;
        CAttr* processes = Attr(operation, "OP_PROCESS_PTR");
        processes->SetDimSize(1);
        processes->StoreStr(process, 0);
        return processes->GetObj(0);
    }
    /// An operation that disturbs the whole surface into ridges of the height.
    bool Ridger(const char* name, double inches) {
        CSubObj* process = Operation(name, "OP_PROCESS_DISTURB_SURF");
        if (!process) return false;
        Attr(process, "OP_RIDGE_HEIGHT")->SetFloat(inches, 0, 0, kVariantInterval, "U_INCH");
        Attr(process, "OP_PERC_SURF_DIST")->SetFloat(100, 0, 0, kVariantInterval, "U_PERCENT");
        return true;
    }
    /// A management of the operations on their days (counted from day 0 of its first year), with
    /// the vegetation of each row when vegetations is given.
    bool Management(const char* name, const std::vector<std::pair<int, const char*>>& operations,
                    const std::vector<const char*>& vegetations = {}) {
        CFileObj* management = File(name);
        if (!management) return false;
        CAttr* dates = Attr(management, "OP_DATE");
        CAttr* ops = Attr(management, "OP_PTR");
        dates->SetDimSize(static_cast<int>(operations.size()));
        for (int k = 0; k < static_cast<int>(operations.size()); ++k) {
            CAttr::SetIntAt(dates, operations[k].first, k, 0);
            ops->SetStr(operations[k].second, k, 0, kVariantInterval, nullptr);
            if (k < static_cast<int>(vegetations.size()))
                Attr(management, "VEG_PTR")->SetStr(vegetations[k], k, 0, kVariantInterval, nullptr);
        }
        return true;
    }
    /// The plantings and kills of a two-year corn-soybean rotation and a one-year wheat, their
    /// three vegetations each made by vegetation; false on a failure.
    bool CropRotations(const std::function<bool(SlopeProfile&, const char*)>& vegetation) {
        if (!Operation("operations\\bench-plant", "OP_PROCESS_BEGIN_GROWTH") ||
            !Operation("operations\\bench-kill", "OP_PROCESS_KILL_CROP"))
            return false;
        for (const char* name : {"vegetations\\bench-corn", "vegetations\\bench-beans", "vegetations\\bench-wheat"})
            if (!vegetation(*this, name)) return false;
        return Management("managements\\bench-corn-soybean",
                          {{120, "operations\\bench-plant"},
                           {280, "operations\\bench-kill"},
                           {500, "operations\\bench-plant"},
                           {640, "operations\\bench-kill"}},
                          {"vegetations\\bench-corn", "", "vegetations\\bench-beans", ""}) &&
               Management("managements\\bench-wheat",
                          {{200, "operations\\bench-kill"}, {280, "operations\\bench-plant"}},
                          {"", "vegetations\\bench-wheat"});
    }
    /// A vegetation of a growth chart of four rows over 160 days; false on a failure.
    bool GrowthChart(const char* name) {
        CSubObj* vegetation = File(name);
        if (!vegetation) return false;
        CAttr* dates = Attr(vegetation, "VEG_DATE");
        dates->SetDimSize(4);
        const int days[] = {0, 50, 100, 160};
        const double canopy[] = {0, 30, 80, 90}, mass[] = {0, 2000, 6000, 7000};
        for (int r = 0; r < 4; ++r) {
            CAttr::SetIntAt(dates, days[r], r, 0);
            Attr(vegetation, "CANOPY_COVER")->SetFloat(canopy[r], r, 0, kVariantInterval, "U_PERCENT");
            Attr(vegetation, "FALL_HEIGHT")->SetFloat(days[r] / 40.0, r, 0, kVariantInterval, "U_FOOT");
            Attr(vegetation, "VEG_BIOMASS")->SetFloat(mass[r], r, 0, kVariantInterval, "U_POUND_P_AC");
            Attr(vegetation, "ROOT_MASS")->SetFloat(mass[r] / 5, r, 0, kVariantInterval, "U_POUND_P_AC");
        }
        return true;
    }
    /// The rotations of CropRotations on growth-chart vegetations.
    bool ChartCrops() { return CropRotations([](SlopeProfile& profile, const char* name) { return profile.GrowthChart(name); }); }
    /// The objects of the default slope: two ridgers and the rotations of two and five years.
    bool Ridging() {
        if (!Ridger("operations\\bench-ridger-tall", 6) || !Ridger("operations\\bench-ridger-low", 3)) return false;
        if (!Management("managements\\bench-two-year", {{110, "operations\\bench-ridger-tall"},
                                                         {280, "operations\\bench-ridger-low"},
                                                         {475, "operations\\bench-ridger-tall"},
                                                         {645, "operations\\bench-ridger-low"}}))
            return false;
        std::vector<std::pair<int, const char*>> fiveYears;
        for (int year = 0; year < 5; ++year) fiveYears.emplace_back(120 + 365 * year, "operations\\bench-ridger-low");
        return Management("managements\\bench-five-year", fiveYears);
    }

private:
    /// Holds the simulation at m_fixedDays days: the day axis, the layers' spans and the first
    /// operation day become inputs keeping what the engine calculated, the axis lengthened.
    void FixDays() {
        CAttr* axis = Attr("DAY_IN_SIM");
        const int first = axis->GetSize() > 0 ? axis->GetIntAt(0, 0) : 0;
        for (const char* name : {"DAY_IN_THIS_MAN", "JULIAN_DAY_FIRST_OP_FIRST_MAN"}) Input(m_slope, name);
        Input(m_slope, "DAY_IN_SIM");
        axis->SetDimSize(m_fixedDays);
        std::vector<int> days(m_fixedDays);
        for (int d = 0; d < m_fixedDays; ++d) days[d] = first + d;
        if (auto* dates = dynamic_cast<CDate*>(axis)) dates->SetDates(days.data(), m_fixedDays, 0, kVariantInterval, nullptr);
        AnnounceChange(axis);
        Run();
    }
    bool Build() {
        using testenv::ProfileDimension;
        using testenv::ProfileNumbers;
        using testenv::ProfileRecordRow;
        std::vector<double> lengths(m_segments, 150.0 / m_segments), steepness;
        for (int s = 0; s < m_segments; ++s) steepness.push_back(4 + s);
        std::vector<double> layerFeet;
        for (const ManLayer& layer : m_layers) layerFeet.push_back(layer.feet);
        const std::string record =
            "<Obj><Type>SLOPE</Type><Science>20231213</Science>" +
            ProfileRecordRow("Flt", "SLOPE_HORIZ", "", ProfileNumbers({150}), "U_FOOT") +
            ProfileDimension("SOIL_LAYER", 1) +
            ProfileRecordRow("Flt", "SOIL_HORIZ", "SOIL_LAYER", ProfileNumbers({150}), "U_FOOT") +
            ProfileDimension("MAN_LAYER", static_cast<int>(m_layers.size())) +
            ProfileRecordRow("Flt", "MAN_HORIZ", "MAN_LAYER", ProfileNumbers(layerFeet), "U_FOOT") +
            ProfileDimension("TOPO_LAYER", m_segments) +
            ProfileRecordRow("Flt", "TOPO_HORIZ", "TOPO_LAYER", ProfileNumbers(lengths), "U_FOOT") +
            ProfileRecordRow("Flt", "TOPO_STEEP", "TOPO_LAYER", ProfileNumbers(steepness), "U_PERCENT_SLOPE") +
            "</Obj>";
        if (!m_objects(*this)) return false;
        CFileObj* contour = File("contour-systems\\bench-across");
        m_climate = File("climates\\bench");
        File("soils\\bench");
        m_slope = File("profiles\\bench", record);
        if (!contour || !m_climate || !m_slope) return false;
        Attr(contour, "CONTOUR_TYPE")->SetStr("CONTOUR_TYPE_ABS", 0, 0, kVariantInterval, nullptr);
        Attr(contour, "CONTOUR_ABS")->SetFloat(0.5, 0, 0, kVariantInterval, "U_PERCENT_SLOPE");
        // Cold from December to February with a thaw in March, wet in early summer.
        Year("DAILY_TEMP", [](int d) { return 52 - 28 * std::cos(2 * M_PI * (d - 15) / 365.0); }, "U_DEGREE_F");
        Year("DAILY_PRECIP", [](int d) { return 0.1 + 0.08 * std::sin(2 * M_PI * (d - 80) / 365.0); }, "U_INCH");
        Year("EI_DAILY_AMOUNT", [](int d) { return 0.3 + 0.25 * std::sin(2 * M_PI * (d - 90) / 365.0); }, nullptr);
        Attr("CLIMATE_PTR")->SetStr("climates\\bench", 0, 0, kVariantInterval, nullptr);
        Attr("SOIL_PTR")->SetStr("soils\\bench", 0, 0, kVariantInterval, nullptr);
        for (int i = 0; i < static_cast<int>(m_layers.size()); ++i)
            Attr("MAN_PTR")->SetStr(m_layers[i].management, i, 0, kVariantInterval, nullptr);
        Attr("CONTOUR_SYSTEM_PTR")->SetStr("contour-systems\\bench-across", 0, 0, kVariantInterval, nullptr);
        for (const char* name : {"SEGMENT", "SEG_MAN", "SEG_SOIL", "SEG_STEEP", "SEG_HORIZ", "SEG_MAN_LAYER",
                                 "SEG_SOIL_LAYER", "DAY_IN_SIM", "DAY_IN_THIS_MAN"})
            Attr(name);
        Run();
        if (m_fixedDays > 0) FixDays();
        return true;
    }

    std::vector<ManLayer> m_layers;
    MakeObjects m_objects;
    int m_fixedDays = 0;
    int m_segments = kSegments;
    std::string m_root;
    std::unique_ptr<COrvixCore> m_core;
    CMemoryStore* m_store = nullptr;
    CSubObj* m_slope = nullptr;
    CSubObj* m_climate = nullptr;
    bool m_started = false;
};

}  // namespace bench
