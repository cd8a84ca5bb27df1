// The process-wide state of the hydrology science: the answers given to the question whether
// a profile's water balance should run for a climate without a usable latitude, remembered
// per climate and latitude so that a recalculation does not ask again, and the last source
// soil and management texts that the storm-sequence source checks accepted.
// The framework's process reset puts it back, so a core that ends leaves nothing to the next.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>

class HydrologyState {
public:
    static HydrologyState& Get();

    /// The answer given for the climate (its full name) at that latitude; none when not asked.
    std::optional<int> LatitudeAnswer(const std::string& climate, double latitude) const;
    void RememberLatitudeAnswer(const std::string& climate, double latitude, int answer);
    /// The source text last accepted by the storm-sequence source check of the soil (false) or
    /// the management (true); shared by every single-storm object, empty at the start.
    std::string& StormSourceText(bool management) { return management ? m_stormSourceMan : m_stormSourceSoil; }
    /// Back to the start of the program.
    void Reset();

private:
    std::map<std::pair<std::string, double>, int> m_latitudeAnswers;
    std::string m_stormSourceSoil;
    std::string m_stormSourceMan;
};
