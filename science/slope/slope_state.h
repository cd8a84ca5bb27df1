// The process-wide state of the slope science, shared by every slope while the program runs:
// the length-change history of the three layer families, the segment length memory and the
// mark that the climate pointer has filled the storm-sequence source.
// The framework's process reset puts it back, so a core that ends leaves nothing to the next.
#pragma once
#include <array>
#include <string>

class CSubObj;

/// The three layer families of a profile, as the length-change history counts them.
enum class LayerFamily { Man = 0, Soil = 1, Topo = 2 };

/// The five most recently edited layer numbers of one family (1-based, 0 for an empty place),
/// oldest first.
using LayerEditHistory = std::array<int, 5>;

class SlopeState {
public:
    static SlopeState& Get();

    const LayerEditHistory& History(LayerFamily family) const { return m_history[Slot(family)]; }
    /// Appends an edited layer number to the family's history, shifting out the oldest,
    /// unless the newest entry already holds it.
    void RecordLayerEdit(LayerFamily family, int layerNumber);
    /// The segment length the user edited last: "SEG_HYPOT", "SEG_HORIZ", or empty before any.
    const std::string& SegLengthEdited() const { return m_segLengthEdited; }
    void SetSegLengthEdited(const std::string& name) { m_segLengthEdited = name; }
    /// Whether a climate pointer's interlock has filled the storm-sequence source, shared by
    /// every slope; a climate pointer that holds stored data clears it.
    bool ClimateSourceFilled() const { return m_climateSourceFilled; }
    void SetClimateSourceFilled(bool filled) { m_climateSourceFilled = filled; }
    /// Back to the start of the program.
    void Reset();

private:
    static int Slot(LayerFamily family) { return static_cast<int>(family); }
    std::array<LayerEditHistory, 3> m_history{};
    std::string m_segLengthEdited;
    bool m_climateSourceFilled = false;
};
