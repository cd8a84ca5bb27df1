// Test support of the simulation length: the catalog its tests run on.
#pragma once
#include <string>

#include "tests/support/test_env.h"

namespace testenv {

/// The simulation and slope fragments, the types they name, and the test's own declarations of
/// the inputs their own fragments will bring: the management layers (withLayers), the slope
/// approach, the storm object and its rain data,
/// and TEST_DAYS_READ, a reader of the day axis (its function SimTestReadDays registered by the
/// test of the simulation length).
/// The slope's catalog fragment without its MAN_PTR declaration (and that line's flags): the
/// tests with layers declare their own, and without it the slope has no management layer.
inline std::string SlopeFragment() {
    std::string text = testenv::ReadFile(testenv::SourceDir() + "/science/slope/catalog.xml");
    const size_t declaration = text.find("Name=\"MAN_PTR\"");
    if (declaration == std::string::npos) return text;
    const size_t start = text.rfind('\n', declaration) + 1;
    const size_t flags = text.find('\n', start) + 1;
    const size_t end = text.find('\n', flags) + 1;
    return text.erase(start, end - start);
}

/// What the rain-data Parts will declare: the rain data of a storm-sequence day object and their
/// dates.
inline std::string RainDataFragment() {
    return R"(
  <Obj Name="STORM_SEQ_SIM_DAY_OBJ">
    <ObR Name="STORM_SEQ_SIM_DAY_RAIN_DATA_OBJ_PTR" Obj="RAIN_DATA_OBJ" Default="#ENTRY_NONE"/>
    <Flags>ACF_ALLOW_NONE</Flags>
  </Obj>
  <Obj Name="RAIN_DATA_OBJ">
    <Dte Name="RAIN_DATA_DATE" Unit="U_MMDDYY" Min="0" Default="0" Max="200000000"/>
  </Obj>)";
}

inline std::string SimDurationCatalog(bool withLayers) {
    std::string layers = withLayers ? R"(
    <ObR Name="MAN_PTR" Obj="MANAGEMENT" Default="#ENTRY_NONE" d0="MAN_LAYER"/>
    <Flags>ACF_ALLOW_NONE</Flags>
    <Lst Name="MAN_ROTATION_CHOICE" Default="YES" d0="MAN_LAYER"/>
    <Choices Attr="MAN_ROTATION_CHOICE">"YES", "NO", "NO_WITH_MERGE"</Choices>)"
                                    : "";
    return R"(<Objects>
    <Obj Name="SIMULATION_OBJ" Ext="sim" Table="simulations"/>
    <Obj Name="SIMULATION_CONTROL_OBJ" Ext="smc" Table="sim-controls"/>
    <Obj Name="MAN_SET_OBJ" Ext="mso" Table="management-sets"/>
    <Obj Name="RAIN_DATA_OBJ" Ext="rad" Table="rain-data"/>
    <Sub Name="COEFF_EROVAN_MODEL" Flags="OBJT_NONE | OBJT_NOSAVE"/>
    <Sub Name="SINGLE_STORM_EROSIVITY_OBJ" Flags="OBJT_NONE"/>
    <Sub Name="STORM_SEQ_SIM_DAY_OBJ" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="MANAGEMENT">
    <Dte Name="OP_DATE" Unit="U_MMDDYY" Min="0" Default="1" Max="200000000"/>
    <Int Name="DURATION_IN_MAN_MIN" Unit="U_YEARS" Min="0" Default="0" Max="200"/>
  </Obj>)" +
           testenv::ReadFile(testenv::SourceDir() + "/science/simulation/catalog.xml") +
           SlopeFragment() + R"(
  <Obj Name="SLOPE">)" +
           layers +
           R"(
    <Int Name="MAN_DURATION" Unit="U_YEARS" Min="0" Default="1" Max="100" d0="MAN_LAYER"/>
    <Int Name="MAN_JULIAN_DAY_FIRST_OP" Min="0" Default="1" Max="200000000" d0="MAN_LAYER"/>
    <Int Name="SLOPE_MAN_YRS_OFFSET" Unit="U_YEARS" Min="-100" Default="0" Max="100" d0="MAN_LAYER"/>
    <SbR Name="STORM_SEQ_SIM_DAY_PTR" Default="STORM_SEQ_SIM_DAY_OBJ"/>
    <Choices Attr="STORM_SEQ_SIM_DAY_PTR">"STORM_SEQ_SIM_DAY_OBJ"</Choices>
    <Int Name="TEST_DAYS_READ" Fn="FN_TEST_READ_DAYS" Min="0" Default="0" Max="2000000000"/>
  </Obj>
  <Obj Name="STORM_SEQ_SIM_DAY_OBJ">
    <Lst Name="STORM_SEQ_SIM_DAY_MODEL_CHOICE" Default="SINGLE_STORM_MODEL_CHOICE_NORMAL"/>
    <Choices Attr="STORM_SEQ_SIM_DAY_MODEL_CHOICE">"SINGLE_STORM_MODEL_CHOICE_NORMAL",
      "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE", "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED"</Choices>
  </Obj>)" + RainDataFragment() + R"(
  <CalcFns><Fn Name="FN_TEST_READ_DAYS" Code="SimTestReadDays"/></CalcFns>)";
}

}  // namespace testenv
