// The management break list of a slope: positions from the top with their kind bits and the
// management text of the layer that ends at each, kept as three parallel arrays and stored in
// MAN_NEW_USE_BREAK, MAN_NEW_USE_TYPE and MAN_NEW_USE_MAN_NAME_HAND_ENTER; the tidy of the kind
// pairs, span partners, the management at a position and the insertion of one span.
#pragma once
#include <functional>
#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// Kind bits of a break: spans start with the first bit of a pair and end with the second.
enum ManBreakKind : int {
    BREAK_LAYER_START = 1,
    BREAK_LAYER_END = 2,
    BREAK_OTHER_START = 4,
    BREAK_OTHER_END = 8,
    BREAK_FILTER_START = 16,
    BREAK_FILTER_END = 32,
    BREAK_BUFFER_START = 64,
    BREAK_BUFFER_END = 128,
    BREAK_ROTATION_START = 256,
    BREAK_ROTATION_END = 512,
    BREAK_OTHER_MIDDLE = 1024,
    BREAK_BARRIER_SET_START = 2048,
    BREAK_BARRIER_SET_END = 4096,
};

/// The break list, ordered from the top of the slope down.
struct ManBreakList {
    std::vector<double> positions;  ///< feet from the top
    std::vector<int> kinds;         ///< ManBreakKind bits
    std::vector<std::string> names;

    int Size() const { return static_cast<int>(positions.size()); }
    void Insert(int at, double position, int kind, const std::string& name);
    void Append(double position, int kind, const std::string& name) { Insert(Size(), position, kind, name); }
    void Remove(int at);
};

/// The list as the slope stores it (positions as stored, kinds truncated to integers).
ManBreakList ManBreaksRead(CSubObj* slope);
/// Stores the list: the break dimension resized under the engine update lock when its length
/// differs, then every position, kind and name; each parameter whose values changed queues
/// its readers. 1 when anything changed.
int ManBreaksStore(CSubObj* slope, const ManBreakList& list);

/// The display text of an internal management for a break at a position with its index in
/// the list (what ManOpVegDateText gives on the slope).
using ManDisplayText = std::function<std::string(double position, int index)>;

/// Clears unmatched starts and ends of one pair of kind bits: walking from the last break to
/// the second, an end bit without a start above it (before another end) and a start bit
/// without an end below it (before another start) are cleared; a break left without bits goes.
void ManBreakFlagPairTidy(ManBreakList& list, int startBit, int endBit);
/// ManBreakFlagPairTidy for the seven pairs, barrier sets first and management layers last.
void ManFlagsToArrays(ManBreakList& list);
/// The nearest break carrying the partner bit of the first span bit that break i carries, in
/// the direction of its span; -1 when none does or the break carries no span bit. partnerBit,
/// when given, receives the bit looked for.
int ManBreakSpanPartner(const std::vector<int>& kinds, int i, int* partnerBit = nullptr);
/// The MAN_PTR text of the first layer whose span (end of the previous layer, own end] holds
/// the position; past the last layer, the last layer's; empty without layers.
std::string ManPtrAtPosition(CAttr* manHoriz, CAttr* manPtr, double position);
/// The management text of a break at a position with its index: the management of the layer
/// there, or the display text of an internal one.
std::string ManBreakName(CSubObj* slope, double position, int index, const ManDisplayText& display);
/// Inserts one span from start to end (feet) of the pair of bits into the list, on a slope of
/// the length; spanIndex numbers barrier sets for the straddle question. Nothing for a span
/// outside the slope or shorter than 0.001 ft.
void ManBreakSpanInsert(ManBreakList& list, int startBit, int endBit, CSubObj* slope, double start,
                        double end, double slopeLength, int spanIndex, const ManDisplayText& display);

// Bringing the list into line with the management layers (the layer ends are the cumulative
// MAN_HORIZ); broken is raised when a span had to be broken up or a break of a span dropped.

/// Removes, from the last break up to the second, each break that ends no layer (within
/// 0.1 ft), and with it the partner bit of its span partner (the partner going when it is left
/// without bits); the number of breaks removed.
int ManBreaksDropUnmatched(ManBreakList& list, CAttr* manHoriz, bool& broken);
/// Inserts a break at each layer end that no break but the first lies at (within 0.1 ft); a
/// span the new break cuts turns into plain layer breaks. The number of breaks inserted;
/// throws CInvalidArgException for an empty list.
int ManBreaksAddLayerEnds(ManBreakList& list, CSubObj* slope, const ManDisplayText& display, bool& broken);
/// Sorts out a list whose positions are not ascending (rebuilt from the strip system, read as
/// widths, or rebuilt from the layers), then merges breaks within 0.1 ft of each other (the
/// lower one taking the bits of the upper one). 1 when the positions were not ascending.
int ManBreaksRepair(ManBreakList& list, CSubObj* slope, const ManDisplayText& display);
/// Adds the missing layer ends and drops the breaks that end no layer (each once more while
/// the list is still too short or too long), repairs the list and names the breaks without a
/// name or with an internal one. 1 when breaks were added or dropped.
int ManBreaksSyncLayers(ManBreakList& list, CSubObj* slope, const ManDisplayText& display, bool& broken);
