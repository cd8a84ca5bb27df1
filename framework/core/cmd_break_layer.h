// The undoable layer break of a slope profile: a break inserted into a layer (the layer split
// in two at a position) or removed (the layer merged with the next), its row changes recorded as
// commands of its own so that one undo takes them back with the positions.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "framework/core/command.h"

class CAttr;

class CCmdBreakLayer : public CMultiCommand {
public:
    /// Removing the break after the layer row at the index passes remove 1 and positions 0;
    /// splitting that row passes remove 0, the new break's cumulative position first and the
    /// row's present end second.
    CCmdBreakLayer(int remove, CAttr* positions, CAttr* layer, int index, double first, double second);

    const char* GetName() override { return m_remove ? "BreakRemove" : "BreakInsert"; }
    const char* GetTitle() override { return m_remove ? "Remove Break" : "Insert Break"; }
    /// Inserts or removes the layer row (recorded in this command's own list) and stores the
    /// positions around it.
    bool Do() override;
    /// Takes the recorded row change back and puts the positions back.
    bool Undo() override;
    bool UsesAttr(CAttr* attr) override;
    bool RefersTo(CEntity* entity) override;
    void WriteXml(std::string& out) override;
    void WriteLog(int flags) override;
    bool CheckUndo() override { return true; }
    bool CheckDo() override { return true; }

    double FirstPosition() const { return m_first; }
    double SecondPosition() const { return m_second; }

private:
    bool RemoveBreak();
    bool InsertBreak();
    /// The positions' interlock run with their interval form in force, then their readers queued.
    void SettlePositions();
    std::string OpeningPart() const;

    int m_remove;
    CAttr* m_positions;
    CAttr* m_layer;
    double m_first;
    double m_second;
    int m_index;
};
