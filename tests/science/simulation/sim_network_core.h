// Test support of the simulation's cell network: a core on the built-in catalogs with an
// in-memory database, simulations stored and opened by name, their cells, edits through the
// edit road, and the message boxes the core's callback was asked to show.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/science/management/management_core.h"

namespace testenv {

class SimNetworkCore : public PtrCore {
public:
    explicit SimNetworkCore(const std::string& catalog = std::string(ModelCatalogText())) : PtrCore(catalog) {
        Shown().clear();
        if (Started()) core.SetNotifyCallback(RecordShown);
    }
    static CAttr* Param(CSubObj* object, const char* name) { return object->GetAttr(name, GA_CREATE | GA_BOUND); }
    /// A user's edit through the edit road; true when it was stored.
    static bool Edit(CSubObj* object, const char* name, const std::string& text, int index = 0) {
        return Param(object, name)->DoCmdSetStr(text.c_str(), index, 0, kVariantOwn, "") == 1;
    }
    /// A value stored as a calculation stores it, its readers queued.
    static void Store(CSubObj* object, const char* name, const std::string& text, int index = 0) {
        CAttr* attr = Param(object, name);
        attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr);
        attr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    }
    static std::string Text(CSubObj* object, const char* name, int index = 0) { return Param(object, name)->GetStr(index); }
    static std::vector<int> Ints(CSubObj* object, const char* name) {
        std::vector<int> values;
        CAttr* attr = Param(object, name);
        for (int i = 0; i < attr->GetCount(); ++i)
            values.push_back(static_cast<int>(attr->GetFloat(i, 0, kVariantInterval, nullptr)));
        return values;
    }
    static std::vector<std::string> Texts(CSubObj* object, const char* name) {
        std::vector<std::string> texts;
        CAttr* attr = Param(object, name);
        for (int i = 0; i < attr->GetCount(); ++i) texts.push_back(attr->GetStr(i));
        return texts;
    }
    static CSubObj* Cell(CSubObj* simulation, int i) { return Param(simulation, "SIM_CELL_PTR")->GetObj(i); }
    /// A stored simulation of the name, opened, with the count of cells entered (one is the
    /// default) and the engine run.
    CFileObj* Simulation(const std::string& fullName, int cells) {
        CFileObj* simulation = File(fullName);
        if (simulation) {
            // The object function, as the views run it: opening a stored object does not.
            simulation->RunObjFn();
            if (cells != 1) EXPECT_TRUE(Edit(simulation, "SIM_NUM_CELLS", std::to_string(cells)));
            Run();
        }
        return simulation;
    }
    void Run() { core.Engine().Run(); }
    /// A stored management of one row on the first-operation day, its length in years.
    CFileObj* Management(const std::string& name, int firstDay, int years) {
        CFileObj* management = File("managements\\" + name);
        if (!management) return nullptr;
        ManagementCore::Rows(management, {firstDay}, {""}, {""});
        Param(management, "DURATION_IN_MAN")->SetFloat(years, 0, 0, kVariantInterval, "U_YEARS");
        return management;
    }

    /// What the cell set-up will derive from the simulation and the downhill index, stored as a
    /// calculation stores it: the cell's name and the name of the cell it drains into.
    static void NameCell(CSubObj* simulation, int i, const std::string& downhillName) {
        CSubObj* cell = Cell(simulation, i);
        Store(cell, "CELL_NAME", Text(simulation, "SIM_CELL_NAME", i));
        Store(cell, "CELL_DOWNHILL_CELL_NAME", downhillName);
    }
    /// A simulation of two cells entered through the edit road: a top cell draining into the
    /// cell of the downhill index (counted from 1, 0 for none) and an external cell, both cells'
    /// entries done, the engine run.
    CFileObj* TwoCells(const std::string& fullName, int topDownhill = 2) {
        CFileObj* simulation = Simulation(fullName, 2);
        if (!simulation) return nullptr;
        CSubObj* top = Cell(simulation, 0);
        CSubObj* outlet = Cell(simulation, 1);
        EXPECT_TRUE(Edit(top, "CELL_TYPE", "CELL_TYPE_HILLSLOPE_TOP"));
        if (topDownhill != 0) EXPECT_TRUE(Edit(top, "CELL_DOWNHILL_CELL_INDEX", std::to_string(topDownhill)));
        EXPECT_TRUE(Edit(outlet, "CELL_TYPE", "CELL_TYPE_EXTERNAL"));
        // The cells' names and links first: a change after the mark would take it back.
        Run();
        CellsDone(simulation);
        return simulation;
    }
    /// Every cell of the simulation declared done through the edit road, the engine run: again
    /// after a change of a cell's inputs, which takes the mark back.
    void CellsDone(CSubObj* simulation) {
        CAttr* cells = Param(simulation, "SIM_CELL_PTR");
        for (int i = 0; i < cells->GetCount(); ++i) Edit(Cell(simulation, i), "CELL_ENTRIES_DONE", "Yes");
        Run();
        for (int i = 0; i < cells->GetCount(); ++i) EXPECT_EQ(Text(Cell(simulation, i), "CELL_ENTRIES_DONE"), "Yes") << i;
    }

    /// The texts of the message boxes the core's callback was asked to show.
    static std::vector<std::string>& Shown() {
        static std::vector<std::string> shown;
        return shown;
    }
    static int CountShown(const std::string& part) {
        int count = 0;
        for (const std::string& text : Shown()) count += text.find(part) != std::string::npos;
        return count;
    }

private:
    static int RecordShown(int code, void* data) {
        if (code == NOTIFY_MESSAGE_BOX && data) Shown().push_back(static_cast<NotifyMessageBox*>(data)->text);
        return 0;
    }
};

}  // namespace testenv
