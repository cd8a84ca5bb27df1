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

/// The management text of a new break at a position with its index in the list.
using ManNameAt = std::function<std::string(double position, int index)>;

/// Clears unmatched starts and ends of one pair of kind bits: walking from the last break to
/// the second, an end bit without a start above it (before another end) and a start bit
/// without an end below it (before another start) are cleared; a break left without bits goes.
void ManBreakFlagPairTidy(ManBreakList& list, int startBit, int endBit);
/// ManBreakFlagPairTidy for the seven pairs, barrier sets first and management layers last.
void ManFlagsToArrays(ManBreakList& list);
/// The nearest break carrying the partner bit of the first span bit that break i carries, in
/// the direction of its span; -1 when none does or the break carries no span bit.
int ManBreakSpanPartner(const std::vector<int>& kinds, int i);
/// The MAN_PTR text of the first layer whose span (end of the previous layer, own end] holds
/// the position; past the last layer, the last layer's; empty without layers.
std::string ManPtrAtPosition(CAttr* manHoriz, CAttr* manPtr, double position);
/// Inserts one span from start to end (feet) of the pair of bits into the list, on a slope of
/// the length; spanIndex numbers barrier sets for the straddle question. Nothing for a span
/// outside the slope or shorter than 0.001 ft.
void ManBreakSpanInsert(ManBreakList& list, int startBit, int endBit, CSubObj* slope, double start,
                        double end, double slopeLength, int spanIndex, const ManNameAt& nameAt);
