// The process-wide state of the hydrology science: the answers given to the question whether
// a profile's water balance should run for a climate without a usable latitude, remembered
// per climate and latitude so that a recalculation does not ask again, and the last source
// soil and management texts that the storm-sequence source checks accepted, and the summation
// grids of the gamma distributions of event runoff, built once for each shape and scale.
// The framework's process reset puts it back, so a core that ends leaves nothing to the next.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// The summation grid of a gamma distribution: its points in order and the running sums of
/// their weights, each the sum of the weights up to its point added from the first on.
struct GammaGrid {
    std::vector<double> points;
    std::vector<double> runningSums;
};

class HydrologyState {
public:
    static HydrologyState& Get();

    /// The answer given for the climate (its full name) at that latitude; none when not asked.
    std::optional<int> LatitudeAnswer(const std::string& climate, double latitude) const;
    void RememberLatitudeAnswer(const std::string& climate, double latitude, int answer);
    /// The source text last accepted by the storm-sequence source check of the soil (false) or
    /// the management (true); shared by every single-storm object, empty at the start.
    std::string& StormSourceText(bool management) { return management ? m_stormSourceMan : m_stormSourceSoil; }
    /// The grid of the shape and scale; empty until one is remembered.
    const GammaGrid* FindGammaGrid(double shape, double scale) const;
    const GammaGrid& RememberGammaGrid(double shape, double scale, GammaGrid grid);
    /// Back to the start of the program.
    void Reset();

private:
    std::map<std::pair<std::string, double>, int> m_latitudeAnswers;
    std::string m_stormSourceSoil;
    std::string m_stormSourceMan;
    std::map<std::pair<double, double>, GammaGrid> m_gammaGrids;
};
