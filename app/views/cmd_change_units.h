// Changing the unit a parameter is shown in as an undoable command: the template's unit of the
// parameter, the old one found again at every Do.
#pragma once
#include <string>

#include "framework/core/command.h"

class CCmdChangeUnits : public CCommand {
public:
    /// The name of the parameter's catalog listing, the old unit (found at Do) and the new one.
    CCmdChangeUnits(std::string param, std::string oldUnit, std::string newUnit);

    const char* GetName() override { return "ChangeUnits"; }
    const char* GetTitle() override { return m_title.c_str(); }
    /// The old unit back in the template.
    bool Undo() override;
    /// Finds the unit in force, then stores the new one.
    bool Do() override;
    bool RefersTo(CEntity*) override { return false; }
    void WriteXml(std::string& out) override;
    void WriteLog(int flags) override;
    bool CheckUndo() override { return true; }
    bool CheckDo() override { return true; }

    const std::string& OldUnit() const { return m_oldUnit; }

private:
    bool Store(const std::string& unit);
    std::string Element() const;

    std::string m_param;
    std::string m_oldUnit;
    std::string m_newUnit;
    std::string m_title;
};
