// Test support of the slope's soil layers: a core on the built-in catalogs with the segment
// parameters of the slope that the built-in catalogs do not declare yet (each added only while
// they lack it), operations with surface-disturbing depths, managements of such operations,
// and slopes whose segments run managements, all stored in an in-memory database.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "tests/framework/catalog/ptr_core.h"

namespace testenv {

class LayerCore : public PtrCore {
public:
    /// extra: elements of the test's own added to the catalog.
    explicit LayerCore(const std::string& extra = "") : PtrCore(CatalogWithSegments(extra)) {
        if (Started()) core.SetState(DLLSTATE_APPRUNNING);
    }

    /// The built-in model catalog with the segment parameters it does not declare, and extra.
    static std::string CatalogWithSegments(const std::string& extra) {
        const std::pair<const char*, const char*> segmentParams[] = {
            {"SLOPE_APPROACH", R"(<Lst Name="SLOPE_APPROACH" Default="SLOPE_APPROACH_LINEAR_PIECE_BASED"/>
    <Choices Attr="SLOPE_APPROACH">"SLOPE_APPROACH_LINEAR_PIECE_BASED", "SLOPE_APPROACH_LINEAR_SEGMENT_BASED",
      "SLOPE_APPROACH_BY_SEGMENT", "SLOPE_APPROACH_BY_CELL"</Choices>)"},
            {"SEG_MAN", R"(<ObR Name="SEG_MAN" Obj="MANAGEMENT" Default="#ENTRY_NONE" d0="SEGMENT"/>
    <Flags>ACF_ALLOW_NONE</Flags>)"},
            {"SLOPE_SIM_HAS_CHANGED", R"(<Bol Name="SLOPE_SIM_HAS_CHANGED" Default="FALSE" d0="SEGMENT"/>)"},
            {"NUM_SECTIONS", R"(<Int Name="NUM_SECTIONS" Min="0" Default="1" Max="1000"/>)"},
            {"BOTTOM_SEG_IN_SECTION",
             R"(<Int Name="BOTTOM_SEG_IN_SECTION" Min="0" Default="0" Max="1000" d0="NUM_SECTIONS"/>)"},
            {"HILLSLOPE_SEG_CELL_NAMES", R"(<Str Name="HILLSLOPE_SEG_CELL_NAMES" d0="SEGMENT"/>)"},
        };
        std::string text(ModelCatalogText());
        std::string missing;
        for (const auto& [name, xml] : segmentParams)
            if (text.find(std::string("Name=\"") + name + "\"") == std::string::npos) missing += xml;
        if (!missing.empty()) missing = "<Obj Name=\"SLOPE\">" + missing + "</Obj>\n";
        text.insert(text.rfind("</Catalog>"), missing + extra);
        return text;
    }

    /// A stored operation with one process per depth: a surface disturbance incorporating to
    /// that depth (inches), or for a negative depth a process without depth.
    CFileObj* Operation(const std::string& name, const std::vector<double>& depths) {
        CFileObj* operation = File("operations\\" + name);
        auto* processes = dynamic_cast<CSubPtrAttr*>(Param(operation, "OP_PROCESS_PTR"));
        processes->SetDimSize(static_cast<int>(depths.size()));
        for (size_t i = 0; i < depths.size(); ++i) {
            const int at = static_cast<int>(i);
            processes->StoreStr(depths[i] < 0 ? "OP_PROCESS_FLATTEN_RES" : "OP_PROCESS_DISTURB_SURF", at);
            if (depths[i] >= 0)
                Param(processes->GetObj(at), "OP_INCORP_DEPTH")
                    ->SetFloat(depths[i], 0, 0, kVariantInterval, "U_INCH");
        }
        return operation;
    }
    /// A stored management with one row per operation name, a day apart.
    CFileObj* Management(const std::string& name, const std::vector<std::string>& operations) {
        std::vector<std::pair<int, std::string>> rows;
        for (size_t i = 0; i < operations.size(); ++i) rows.emplace_back(static_cast<int>(i) + 1, operations[i]);
        return ManagementOnDates(name, rows);
    }
    /// A stored management with one row per (date, operation name), in the order given.
    CFileObj* ManagementOnDates(const std::string& name, const std::vector<std::pair<int, std::string>>& rows) {
        std::string dates, pointers;
        for (const auto& [date, operation] : rows) {
            dates += std::to_string(date) + " ";
            pointers += "'operations\\" + operation + "' ";
        }
        const std::string n = std::to_string(rows.size());
        const std::string record =
            "<Obj><Type>MANAGEMENT</Type><Science>20231213</Science><Dte><Name>OP_DATE</Name><Dims>" + n +
            "</Dims><Data>" + dates +
            "</Data><Unit>U_DAYS</Unit></Dte><ObR><Name>OP_PTR</Name><Dims>OP_DATE</Dims><Data>" + pointers +
            "</Data></ObR></Obj>";
        return File("managements\\" + name, record.c_str());
    }
    /// A slope whose segments run the managements named, over the days given: one management
    /// layer of equal length per segment, each segment in its own layer.
    CFileObj* Slope(const std::string& name, const std::vector<std::string>& managements, int days = 1) {
        CFileObj* slope = File("profiles\\" + name);
        const int n = static_cast<int>(managements.size());
        CAttr* lengths = Param(slope, "MAN_HORIZ");
        lengths->SetDimSize(n);
        CAttr* layers = Param(slope, "MAN_PTR");
        for (int i = 0; i < n; ++i) {
            lengths->SetFloat(150.0 / n, i, 0, kVariantInterval, "U_FOOT");
            layers->StoreStr(("managements\\" + managements[i]).c_str(), i);
        }
        Param(slope, "SEGMENT")->SetDimSize(n);
        Param(slope, "DAY_IN_SIM")->SetDimSize(days);
        CAttr* segMan = Param(slope, "SEG_MAN");
        CAttr* segLayer = Param(slope, "SEG_MAN_LAYER");
        for (int i = 0; i < n; ++i) {
            segMan->StoreStr(("managements\\" + managements[i]).c_str(), i);
            segLayer->SetFloat(i, i, 0, kVariantInterval, nullptr);
        }
        return slope;
    }
    /// The sub-object a pointer parameter holds.
    static CSubObj* Sub(CSubObj* object, const char* pointer) { return Param(object, pointer)->GetObj(0); }
    static CAttr* Param(CSubObj* object, const char* name) {
        return object->GetAttr(name, GA_CREATE | GA_BOUND);
    }
    static std::vector<double> Values(CSubObj* object, const char* name, const char* unit = nullptr) {
        std::vector<double> values;
        CAttr* attr = Param(object, name);
        for (int i = 0; i < attr->GetSize(); ++i)
            values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
    /// Stores a text as computed, without running anything.
    static void Put(CSubObj* object, const char* name, const char* text) {
        Param(object, name)->StoreStr(text, 0);
    }
    void Run() { core.Engine().Run(); }
};

}  // namespace testenv
