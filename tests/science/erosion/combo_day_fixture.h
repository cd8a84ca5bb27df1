// Test support of a combination's daily erosion factors on the real catalog: the daily inputs
// that other calculations will give a combination declared as stored inputs, a climate, a
// management set of the days wanted, and a management instance whose management holds the
// operations a test gives; values held where the engine would calculate them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "framework/util/message.h"
#include "tests/science/erosion/combo_inputs.h"
#include "tests/science/management/management_core.h"
#include "tests/support/message_capture.h"

namespace testenv {

/// The built-in catalog with the combination's daily inputs of the runoff, roughness, cover and
/// erodibility as stored inputs.
inline std::string CatalogWithComboDayInputs() {
    std::string text = CatalogWithComboInputs(true);
    const std::string extra = R"(
  <Obj Name="COMBO_OBJ">
    <Flt Name="MAN_DAY_MANNINGS_N" Unit="U_NONE" Min="0" Default="0" Max="1" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
    <Flt Name="MAN_DAY_ERODIBILITY" Unit="U_ENGLISH_EROD" Min="0" Default="0" Max="5" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
    <Flt Name="SIM_DAY_VARIED_RAINFALL_EXCESS" Unit="U_FT_P_SEC" Min="-100" Default="0" Max="1000" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_VARIED_DISCHARGE" Unit="U_FT3_P_FT_P_SEC" Min="0" Default="0" Max="100" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS" Unit="U_FT_P_SEC" Min="-100" Default="0" Max="1000" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM" Unit="U_FT3_P_FT_P_SEC" Min="0" Default="0" Max="100" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_ADJUSTED_CN" Unit="U_NONE" Min="0" Default="80" Max="100" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_CN" Unit="U_NONE" Min="0" Default="80" Max="100" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_C_FACTOR" Unit="U_FRACTION" Min="0" Default="1" Max="1.2" d0="COMBO_DAY_IN_SIM"/>
  </Obj>
)";
    return text.insert(text.rfind("</Catalog>"), extra);
}

/// A combination of the days wanted on a climate, a management set whose management days run
/// 0, 1, ... and wrap at the cycle, and a management instance of a management of operations.
struct ComboDayTest : ::testing::Test {
    ComboDayTest() : catalog(CatalogWithComboDayInputs()) {}
    ManagementCore catalog;
    MessageCapture messages;
    CFileObj* climate = nullptr;
    CFileObj* set = nullptr;
    CFileObj* control = nullptr;
    CFileObj* management = nullptr;
    CFileObj* instance = nullptr;

    static CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
    /// Holds a parameter at the values given (in unit), sized to them where it is a root.
    static void Hold(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit,
                     bool size = false) {
        CAttr* attr = Param(object, name);
        attr->SetCalcFn("");
        if (size) attr->SetDimSize(static_cast<int>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, unit);
        AnnounceChange(attr);
    }
    static void HoldText(CSubObj* object, const char* name, const char* text, int index = 0) {
        CAttr* attr = Param(object, name);
        attr->SetCalcFn("");
        attr->SetStr(text, index, 0, kVariantInterval, "");
        AnnounceChange(attr);
    }
    static std::vector<double> Values(CSubObj* object, const char* name, const char* unit) {
        return ManagementCore::Values(object, name, unit);
    }
    static std::vector<double> Every(int n, double value) { return std::vector<double>(n, value); }
    int Reports(const char* key) {
        int n = 0;
        for (const std::string& asked : MessageCapture::Keys()) n += asked == key;
        return n;
    }

    /// The climate (no rain, no erosivity through the year unless a test sets them), the set of
    /// days and its management days, the control and the instance of an empty management.
    void Build(int days, int cycle) {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        climate = catalog.File("climates\\c");
        Hold(climate, "DAILY_PRECIP", Every(365, 0), "U_MM");
        Hold(climate, "EI_DAILY_AMOUNT", Every(365, 0), nullptr);
        Hold(climate, "EI_DAILY_IN_USE", Every(365, 1.0 / 365), "U_FRACTION");
        HoldText(climate, "CHOOSE_FROZEN_EI", "No");
        HoldText(climate, "RUNOFF_RAINFALL_CHOICE", "RUNOFF_RAINFALL_CHOICE_10_YR_24_HR");
        Hold(climate, "10_YR_24_HR_PPT", {3}, "U_INCH");
        Hold(climate, "EI_10_YEAR", {150}, nullptr);
        set = catalog.File("management-sets\\set");
        Hold(set, "MAN_SET_JULIAN_DAY_START_SIM", {1}, nullptr);
        std::vector<double> simDays, manDays;
        for (int d = 0; d < days; ++d) {
            simDays.push_back(1000 + d);
            manDays.push_back(d % cycle);
        }
        Hold(set, "MAN_SET_DAY_IN_SIM", simDays, nullptr, true);
        CAttr* index = Param(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM");
        index->SetCalcFn("");
        for (int d = 0; d < days; ++d) index->SetFloat(manDays[d], d, 0, kVariantInterval, nullptr);
        AnnounceChange(index);
        Hold(set, "MAN_SET_SIM_DAY_INDEX_START_MAN", {0}, nullptr);
        control = catalog.File("sim-controls\\ctl");
        management = catalog.File("managements\\m");
        instance = catalog.File("management-instances\\i");
        HoldText(instance, "MAN_INSTANCE_MAN_PTR", "managements\\m");
        HoldText(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE", "NO");
        m_cycle = cycle;
    }
    /// A hillslope combination of the length (ft) and steepness on the climate, set, control and
    /// instance, its management days the cycle's.
    CSubObj* Combo(double length = 100, double steep = 6, const char* type = "COMBO_TYPE_HILLSLOPE") {
        const std::string typeItem = std::string("COMBO_TYPE=\"") + type + "\"";
        const std::string steepItem = "COMBO_INITIAL_STEEP=\"" + std::to_string(steep) + "\"";
        const std::string lengthItem = "COMBO_LENGTH=\"" + std::to_string(length) + "\"";
        const std::string name = ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\c\"",
                                                 "COMBO_MAN_SET_PTR=\"management-sets\\set\"", typeItem.c_str(),
                                                 steepItem.c_str(), lengthItem.c_str(), nullptr);
        CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
        if (!combo) return nullptr;
        CAttr* manDays = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
        manDays->SetCalcFn("");
        manDays->SetDimSize(m_cycle);
        AnnounceChange(manDays);
        HoldText(combo, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_NORMAL");
        HoldText(combo, "COMBO_MAN_INSTANCE_OBJ_PTR", "management-instances\\i");
        HoldText(combo, "COMBO_SIM_CNTRL_PTR", "sim-controls\\ctl");
        return combo;
    }
    /// The management's operations: on each day (days after the first) one operation of a
    /// surface disturbance of the share (%) and ridge height (in).
    void Operations(const std::vector<int>& days, const std::vector<double>& shares, const std::vector<double>& heights) {
        CAttr* dates = Param(management, "OP_DATE");
        CAttr* ops = Param(management, "OP_PTR");
        dates->SetDimSize(static_cast<int>(days.size()));
        for (size_t k = 0; k < days.size(); ++k) {
            const std::string name = "operations\\op" + std::to_string(k);
            CFileObj* operation = catalog.Operation(name, {"OP_PROCESS_DISTURB_SURF"});
            CSubObj* process = OperationCore::Process(operation, 0);
            OperationCore::Set(process, "OP_PERC_SURF_DIST", shares[k], "U_PERCENT");
            OperationCore::Set(process, "OP_RIDGE_HEIGHT", heights[k], "U_INCH");
            CAttr::SetIntAt(dates, 50 + days[k], static_cast<int>(k), 0);
            ops->SetStr(name.c_str(), static_cast<int>(k), 0, kVariantInterval, nullptr);
        }
        AnnounceChange(dates);
        AnnounceChange(ops);
    }

private:
    int m_cycle = 1;
};

}  // namespace testenv
