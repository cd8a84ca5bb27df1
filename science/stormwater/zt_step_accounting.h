// The step accounting of an element run: the split of a step's rain, the water a layer holds
// by the column positions, the treatment fraction of a step, the step's volumes and tracer
// volumes, the per-layer and per-column tables, the outputs of elements that pass flows on, and
// the peak rate of a per-step volume. Values of a run collect in CZtStepSeries and are written
// once per output (one change told per array); depths in inches, volumes in cubic feet.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "science/stormwater/zt_incoming.h"
#include "science/stormwater/zt_routing_records.h"

class CAttr;

/// The per-step values of one element run, one row per output of the handle table (and one
/// row per layer or column for the tables), written once per output by Write.
class CZtStepSeries {
public:
    /// Empties every series and sizes the per-step rows to steps.
    void Start(int steps, int layers);
    int Steps() const { return m_steps; }
    /// The value of a per-step output at a step; an index outside raises the invalid-argument
    /// failure, an unknown name too.
    void Set(std::string_view name, int step, double value);
    double Get(std::string_view name, int step) const;
    /// A per-step table by layer (STAR_ELEM_TIME_LAYER_*) or by column number (STAR_ELEM_WCZ_*);
    /// the column tables grow with the column numbers.
    void SetTable(std::string_view name, int step, int entry, double value);
    double GetTable(std::string_view name, int step, int entry) const;
    int TableEntries(std::string_view name) const;
    /// Every series that was set, written to the handle of its name: a value that is not
    /// finite is stored as the no value, never handed to the attribute. The OR of the stores.
    int Write(const CStarElemTimeAreaAffectedsObj& affecteds) const;

private:
    struct Series {
        std::string name;
        std::vector<double> values;              ///< per step
        std::vector<std::vector<double>> table;  ///< per entry, per step
    };
    Series& Find(std::string_view name);
    const Series* Lookup(std::string_view name) const;
    void CheckStep(int step) const;

    int m_steps = 0;
    int m_layers = 0;
    std::vector<Series> m_series;
};

/// The running state of the rain of an element run.
struct ZtRainState {
    double cumRain = 0;           ///< q, inches
    double firstFlushTotal = 0;   ///< the running first-flush total (ft3)
    double hotspot = 0;           ///< the last hotspot share (ft3)
};
/// One step's rain split (ft3); rained is false when the element took no rain.
struct ZtRainSplit {
    double rain = 0, intercept = 0, net = 0, firstFlush = 0, firstInch = 0, hotspot = 0;
    bool rained = false;
};
/// Splits the step's rain depth p (inches) of the element: interception first, the first-flush
/// share (timing scale e1, capped in total at cap), first-inch and hotspot shares of the target
/// depth m; writes rainfall and interception of the step.
ZtRainSplit PartitionRainfall(CZtStepSeries& series, const CElementValsObj& elem, ZtRainState& state, int step,
                              double p, double m, double e1, double cap);

/// The water depth (inches) in layer j that the column positions imply, by measure "ELEM_",
/// "SCM_" or "ALL_" followed by "TOTAL", "FC" or "MIN".
double LayerWaterDepth(const CElementValsObj& elem, int j, std::string_view measure);

/// The combined treatment fraction of water of treated fraction o entering an element whose
/// own fraction is h: without treatment before (o not above tiny) h; h of 1 takes the limit
/// o(1 - o)/2 (1 when o is 1 too); else min(o, h, t').
double ZtCombinedTreatment(double o, double h);
/// The step's treatment fraction from the incoming elements' outflows (volume, fraction per
/// incoming element); surfFrac and subFrac receive the surface and subsurface fractions.
int WriteTreatmentFrac(CZtStepSeries& series, const CElementValsObj& elem, const CStarElemIncomingValsObj& incoming,
                       const std::vector<double>& volumes, const std::vector<double>& fractions, int step,
                       double& surfFrac, double& subFrac);

/// The water amounts of a step the routing collects (inches over the footprint).
struct ZtStepWater {
    double netRain = 0;        ///< ft3
    double runon = 0;          ///< inches
    double runonUnfit = 0;     ///< inches
    double surfaceExcess = 0;  ///< inches
    double discharge = 0, reuse = 0, deepInfil = 0;
    int outletLayer = -1, reuseLayer = -1;
    std::vector<double> layerFlow;   ///< per layer
    std::vector<double> startWater;  ///< per layer, at the start of the step
};

/// The surface and footprint factors of the element.
double ZtSurfaceFactor(const CElementValsObj& elem);
double ZtFootprintFactor(const CElementValsObj& elem);

/// The step's storage and flow volumes; firstDeep receives the first deep layer. The deep
/// infiltration volume.
double WriteStepVolumes(CZtStepSeries& series, const CElementValsObj& elem, const ZtStepWater& water, int step,
                        int& firstDeep);

/// The incoming tracer volumes of a step (ft3).
struct ZtIncomingTracers {
    double total = 0, firstFlush = 0, firstInch = 0, hotspot = 0;
};
/// The running tracer state of a run.
struct ZtTracerState {
    double capture = 0;       ///< inches over the footprint, this step
    double captureTotal = 0;  ///< ft3, the run
};
/// Mixes the three tracers layer by layer and writes the tracer volumes of the step.
/// designStarted: treatment applies; settle: the first-flush water held moves to the capture.
void MixTracersAndStore(CZtStepSeries& series, CElementValsObj& elem, const ZtStepWater& water,
                        const ZtRainSplit& rain, const ZtIncomingTracers& incoming, ZtTracerState& tracers,
                        double surfFrac, double subFrac, bool designStarted, bool settle, int step, int firstDeep);

/// Closes a step: at the last step of a limitations design no layer keeps water above field
/// capacity; otherwise the extra deep-percolation time (hours) is set from the field-capacity
/// water and the deep infiltration. Then the volumes and tracers.
void FinishStep(CZtStepSeries& series, CElementValsObj& elem, ZtStepWater& water, const ZtRainSplit& rain,
                const ZtIncomingTracers& incoming, ZtTracerState& tracers, double surfFrac, double subFrac,
                bool designStarted, bool lastStep, bool settle, double stepHours, int step, double& extraPercTime);

/// The step's cumulative capture, the per-layer water and (once the design run started) the
/// column tables at each column's number.
void WriteStepLayerOutputs(CZtStepSeries& series, CElementValsObj& elem, const CStarElemIncomingValsObj& incoming,
                           double captureTotal, bool designStarted, int step, double& firstPassTotal);

/// The column heights (bottom - top) of the columns numbered below maxCount; columns numbered
/// from maxCount on are not shown.
void FillColumnHeights(CZtStepSeries& series, int maxCount);
/// The once-per-run outputs: first-pass capture, last display index, the extra deep-percolation
/// time (at most 1000 h) and the column outputs of the columns numbered below maxCount.
int WriteColumnOutputs(CZtStepSeries& series, const CStarElemTimeAreaAffectedsObj& affecteds,
                       const CElemWCValsObj& cols, double firstPassTotal, int lastDisplay, double extraPercTime,
                       bool designRan);

/// Zeroes a step that is not simulated (surface infiltration and cumulative capture kept).
void ClearStep(CZtStepSeries& series, int step);

/// What an element that passes flows on (offsite, downstream, included) gives besides its
/// per-step series.
struct ZtPassThrough {
    double cnVal = 0;  ///< -1.0e8 without incoming elements
    double firstPassCapture = 0, potStorage = 0;
};
/// The per-step outputs of an element that does not simulate water: the incoming elements'
/// flows times their multipliers (each at least 0, surface infiltration not clamped) over the
/// series' steps. passesInflow: a downstream or included element, whose inflows are the
/// incoming inflows (else the incoming outflows); combined: treatMethod 1.
ZtPassThrough ZtRratElemPassThroughFlows(CZtStepSeries& series, const CStarElemIncomingValsObj& incoming,
                                         double incomingCn, bool passesInflow, bool combined, double areaFactor);

/// The peak flow rate (ft3/s) of per-step volumes (ft3) over step times (hours) from first to
/// last (last out of range: the last step); the first step lasts its own time.
double ZtPeakStepRate(const std::vector<double>& volumes, const std::vector<double>& hours, int first, int last);
/// The same of a per-step volume parameter and a time parameter, converted to ft3 and hours.
double ZtPeakStepRate(CAttr* values, CAttr* times, int first, int last);
