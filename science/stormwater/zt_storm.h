// The design storm of the stormwater module: the storm's start function, its event
// hyetograph, the design's single-run and full-storm series, and the storm depths, durations,
// return periods and design-storm depths copied to designs and sites.
#pragma once

class CAttr;
class CSubObj;

/// Start function of ZT_RRAT_STORM_OBJ: the chosen type's pointer editable, the others not.
int FnZtRratStormObj(CAttr* trigger, CSubObj* storm);
/// The event hyetograph and the representative depth and duration of a storm.
int FnZtRratStorm(CAttr* trigger, CSubObj* storm);
/// The single-run and full-storm series of a design.
int FnZtDesignStorm(CAttr* trigger, CSubObj* design);
/// ZT_INFIL_STORM_DEPTH and ZT_INFIL_STORM_DURATION of a design.
int FnZTStormDepth(CAttr* trigger, CSubObj* design);
/// ZT_SITE_STORM_DEPTH and ZT_SITE_STORM_DURATION of a site.
int FnZTSiteStormDepth(CAttr* trigger, CSubObj* site);
/// ZT_INFIL_DESIGN_STORM_RET_PERIOD of a design: the storm's return periods.
int FnZTInfilDesignStormRetPeriod(CAttr* trigger, CSubObj* design);
/// ZT_INFIL_DESIGN_STORM_DEPTH of a design: the storm's design-storm depths.
int FnZTInfilSetupDesignStorms(CAttr* trigger, CSubObj* design);
