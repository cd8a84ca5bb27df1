// Test support of the hydraulic elements: the stored record of a flow-path object with one
// element per type, its outlet classes and, when given, its efficiencies (percent).
#pragma once
#include <string>
#include <vector>

namespace testenv {

// Builds the stored text of one flow-path object, so that a test can open an object with chosen
// elements without a file on disk. Entry i of types, classes and efficiencies describes the same
// element; the element count comes from types alone and the lengths are not compared here, so
// callers must pass lists of equal length.
inline std::string FlowPathObjectRecord(int science, const std::vector<std::string>& types,
                                        const std::vector<std::string>& classes,
                                        const std::vector<double>& efficiencies = {}) {
    auto texts = [](const std::vector<std::string>& values) {
        std::string data;
        for (const std::string& value : values) data += "'" + value + "' ";
        return data;
    };
    // Three types give the labels '1' '2' '3', while an efficiency of 50 is written as 50.000000.
    std::string labels, numbers;
    for (size_t i = 0; i < types.size(); ++i) labels += "'" + std::to_string(i + 1) + "' ";
    for (double value : efficiencies) numbers += std::to_string(value) + " ";
    const std::string perElement = "</Name><Dims>HYD_ELEMENT_NUM</Dims><Data>";
    std::string record = "<Obj><Type>HYD_ELEMENT_FLOW_PATH</Type><Science>" + std::to_string(science) +
                         "</Science><Int><Name>HYD_ELEMENT_NUM</Name><Dims>" + std::to_string(types.size()) +
                         "</Dims><Data>" + labels + "</Data></Int><Lst><Name>HYD_ELEMENT_TYPE_IN_PATH" + perElement +
                         texts(types) + "</Data></Lst><Lst><Name>HYD_ELEMENT_IN_PATH_IMPOUND_SDR" + perElement +
                         texts(classes) + "</Data></Lst>";
    // Without efficiencies the record has no such parameter at all, rather than an empty one.
    if (!efficiencies.empty())
        record += "<Flt><Name>HYD_ELEMENT_TRAP_EFF" + perElement + numbers + "</Data><Unit>U_PERCENT</Unit></Flt>";
    return record + "</Obj>";
}

}  // namespace testenv
