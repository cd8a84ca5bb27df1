// The element network of a design: each routing element's core values, its design index, the
// elements that flow into it (runoff and drain, with their multipliers), its routing values
// and whether it is a treatment area. An element's role comes from the design parameter that
// holds it, never from a name.
#pragma once
#include <string>
#include <vector>

#include "science/stormwater/zt_embedded.h"

class CAttr;
class CSubObj;

/// Where an element hangs in its design.
enum class ZtElemRole { None, Table, Offsite, Downstream };

/// The design parameter that holds the element: the offsite, downstream or table-element list;
/// null when none does. Recorded as the element's holding parameter.
CAttr* ZtRratElemHoldingAttr(CSubObj* element);
/// The role that follows from ZtRratElemHoldingAttr.
ZtElemRole ZtRratElemRole(CSubObj* element);

/// The practice inputs of an element: its area's in the design (a table element), the design's
/// non-standard inputs (offsite and downstream). The design keeps holding them: an element
/// that took them would leave its area without inputs, and the area would make empty ones.
CSubObj* ZtRratElemInputs(CSubObj* element);

/// For the offsite element, records the calculation-done switch of every table element of its
/// design as an input of the running function, so that the offsite element passes its flows
/// on after every area has run; nothing for any other element.
void ZtRecordTableCalcDone(CSubObj* element);


/// The core values of an element: its step count, name, type, unit, area, contributing
/// fraction and timing, special unit and practice. With compute false the outputs
/// are looked up on the element without being created (another element's values). Nonzero
/// when a value changed; 0 and nothing changed for an area not marked changed.
int ZtRratElementCoreVals(CSubObj* element, bool compute);

/// The incoming elements being gathered for one element.
struct ZtIncomingLists {
    std::vector<CSubObj*> runoff, drain;
    std::vector<double> runoffMult, drainMult;
    std::string designIndices;
};
/// The offsite element's share of table element table at area index: its runoff when the
/// discharge number sends it offsite (or downstream in the main design), its drain when its
/// inputs' drain number does (or it has no inputs).
void ZtRratAddIncomingElem(CSubObj* table, CSubObj* design, int areaIndex, ZtIncomingLists& lists, int discharge,
                           bool isMainDesign);

int FnZtRratElementCoreVals(CAttr* trigger, CSubObj* element);
int FnZtRratElemDesignIndex(CAttr* trigger, CSubObj* element);
int FnZtRratElemIncomingElem(CAttr* trigger, CSubObj* element);
int FnZtRratElementRouteVals(CAttr* trigger, CSubObj* element);
int FnZtRratElemIsTreatmentArea(CAttr* trigger, CSubObj* element);
