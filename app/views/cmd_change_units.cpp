// The change-units command.
#include "app/views/cmd_change_units.h"

#include "app/views/visual_base.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/util/notify.h"
#include "framework/util/titles.h"

namespace {

/// Title look-up flags of command titles.
constexpr int kCommandTitle = 0x473;

std::string TitleOf(const std::string& key) {
    std::string text = AppTitle(key, kCommandTitle);
    return text.empty() ? key : text;
}

}  // namespace

CCmdChangeUnits::CCmdChangeUnits(std::string param, std::string oldUnit, std::string newUnit)
    : m_param(std::move(param)), m_oldUnit(std::move(oldUnit)), m_newUnit(std::move(newUnit)) {
    // Built from the member, because the newUnit argument has already been moved from.
    m_title = TitleOf("STR_CHANGE_UNITS_TO") + " " + TitleOf(m_newUnit);
}

// The shared end of Do and Undo. The unit is stored before the notification goes out, so a
// listener that reads the preferences finds the new one. Without preferences the notification is
// still sent.
bool CCmdChangeUnits::Store(const std::string& unit) {
    CPreferences* preferences = CurrentPreferences();
    if (preferences) preferences->SetParamUnit(m_param.c_str(), unit.c_str());
    if (COrvixCore* core = OrvixCore())
        core->Notify(NOTIFY_UNITS_CHANGED, const_cast<char*>(m_param.c_str()));
    return true;
}

bool CCmdChangeUnits::Do() {
    // Whatever the constructor or an earlier Do left is dropped, so a redo returns to the unit in
    // force just before it.
    m_oldUnit.clear();
    if (!m_param.empty()) {
        CPreferences* preferences = CurrentPreferences();
        const char* stripped = StripRemoteNamePrefix(m_param.c_str());
        const CParamPref* param =
            preferences ? preferences->FindParamPref(stripped ? stripped : m_param.c_str()) : nullptr;
        // The template's own unit wins; the catalog listing's unit serves only when the template
        // has none. If neither is found, the old unit stays empty.
        if (param && !param->unit.empty()) {
            m_oldUnit = param->unit;
        } else if (COrvixCore* core = OrvixCore()) {
            if (const CListing* listing = core->AttrCatalog().Find(m_param)) m_oldUnit = listing->unit;
        }
    }
    return Store(m_newUnit);
}

bool CCmdChangeUnits::Undo() {
    return Store(m_oldUnit);
}

// The element is left open: WriteXml and WriteLog add the closing tag themselves, the log only
// under flag 2.
std::string CCmdChangeUnits::Element() const {
    return "<cmd name='ChangeUnits' attr='" + m_param + "'><new s='" + m_newUnit + "'/><old s='" + m_oldUnit +
           "'/>";
}

void CCmdChangeUnits::WriteXml(std::string& out) {
    out += Element() + "</cmd>\n";
}

void CCmdChangeUnits::WriteLog(int flags) {
    if (flags & 1) CommandLogPrint(Element());
    if (flags & 2) CommandLogPrint("</cmd>\n");
}
