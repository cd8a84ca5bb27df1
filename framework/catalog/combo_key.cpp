// The key text of a combination object from its eighteen cell parameters.
#include "framework/catalog/combo_key.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/sub_obj.h"

namespace {

/// The parameters of a combination's key text, by key in alphabetical order.
struct ComboKeyParam {
    const char* key;
    const char* param;
};
// The keys don't all follow from swapping the prefix (COMBO_CURRENT_SOIL_PTR takes
// CELL_INITIAL_SOIL_PTR), so each pair is written out. The order here is the order in which
// ComboKeyText hands the items on, the first one separately.
constexpr ComboKeyParam kComboKeyParams[] = {
    {"COMBO_CELL_NAME", "CELL_NAME"},
    {"COMBO_CHANNEL_TYPE", "CELL_CHANNEL_TYPE"},
    {"COMBO_CLIMATE_PTR", "CELL_CLIMATE_PTR"},
    {"COMBO_CURRENT_SOIL_PTR", "CELL_INITIAL_SOIL_PTR"},
    {"COMBO_INITIAL_CHANNEL_STEEP", "CELL_INITIAL_CHANNEL_STEEP"},
    {"COMBO_INITIAL_ROCK_COVER", "CELL_INITIAL_ROCK_COVER"},
    {"COMBO_INITIAL_ROW_GRADE", "CELL_INITIAL_ROW_GRADE"},
    {"COMBO_INITIAL_STEEP", "CELL_COMBO_INIT_STEEP"},
    {"COMBO_INITIAL_TRAP_EFFICIENCY", "CELL_INITIAL_TRAP_EFFICIENCY"},
    {"COMBO_INITIAL_WIDTH", "CELL_INITIAL_WIDTH"},
    {"COMBO_LENGTH", "CELL_COMBO_LENGTH"},
    {"COMBO_MAN_INSTANCE_OBJ_PTR", "CELL_MAN_INSTANCE_FILE_PTR"},
    {"COMBO_MAN_SET_INDEX", "CELL_MAN_SET_INDEX"},
    {"COMBO_MAN_SET_PTR", "CELL_MAN_SET_PTR"},
    {"COMBO_SCI_WIND_EROSION", "CELL_SCI_WIND_EROSION"},
    {"COMBO_SIM_CNTRL_PTR", "CELL_SIM_CNTRL_PTR"},
    {"COMBO_TYPE", "CELL_COMBO_TYPE"},
    {"COMBO_WELL_DRAINED", "CELL_WELL_DRAINED"},
};
// Matched by text against the table's param column, so this must stay spelled as it is there.
constexpr const char* kComboTypeParam = "CELL_COMBO_TYPE";
constexpr const char* kComboTypeDefault = "COMBO_TYPE_HILLSLOPE";

}  // namespace

std::string ComboKeyText(CSubObj* object, int record) {
    if (!object) return {};
    std::vector<std::string> items;
    for (const ComboKeyParam& entry : kComboKeyParams) {
        bool isType = std::strcmp(entry.param, kComboTypeParam) == 0;
        // The type goes through GetParamEx even when record is non-zero, which keeps it from being
        // recorded as an input.
        CAttr* attr = record && !isType ? GetParam(entry.param, object) : GetParamEx(entry.param, object, GA_CREATE | GA_BOUND);
        // A parameter without an attribute still yields an item, with empty text; only an empty
        // type gets a default.
        std::string value = attr ? attr->GetStr(0) : std::string();
        if (isType && value.empty()) value = kComboTypeDefault;
        items.push_back(ComboKeyValue(entry.key, value.c_str()));
    }
    // These pointers point into the strings of items, so they are gathered only once items has
    // stopped growing; a later push_back could move the strings. The null marks the end of the
    // list.
    std::vector<const char*> more;
    for (size_t i = 1; i < items.size(); ++i) more.push_back(items[i].c_str());
    more.push_back(nullptr);
    return ComboNameBuildChecked(items[0].c_str(), more.data(), [](std::string_view) { return true; });
}
