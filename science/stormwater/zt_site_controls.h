// The controls of a site's designs, the site-limitations computation and the site's summary of
// its main designs.
#pragma once

class CAttr;
class CSubObj;

/// The marker of the changed main design after the site's control changed (every design).
inline constexpr int kZtSiteControlChanged = -999;

/// The adjustment fraction of the targets for a full-capture depth (in) against a first-flush
/// depth (in) and the controls' ratio limit: an S-shaped ramp from 0 at depth 0 to 1 at
/// limit x first flush; 1 for a first flush not above zero.
double ZtLimitationsAdjustFraction(double fullCaptureDepth, double firstFlushDepth, double ratioLimit);

void InterlockZTSiteControlObj(CAttr* attr, CSubObj* site);
void InterlockZTSiteDesignObj(CAttr* attr, CSubObj* site);
int FnZTSiteDesignCntrlObjPtr(CAttr* trigger, CSubObj* site);
int FnDesignLocationInputs(CAttr* trigger, CSubObj* design);
int FnZTLimitationsDesign(CAttr* trigger, CSubObj* design);
int FnZTSiteLimitationsMaxCaptureDepth(CAttr* trigger, CSubObj* site);
int FnZTSiteDesignResults(CAttr* trigger, CSubObj* site);
