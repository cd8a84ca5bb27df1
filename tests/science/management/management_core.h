// Test support of the management: stored managements written from rows of values, and the
// operations and vegetations their rows name.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "science/management/management.h"
#include "tests/science/management/operation_core.h"

namespace testenv {

/// One stored parameter of a management record.
struct Column {
    const char* tag;
    const char* name;
    std::vector<std::string> items;
    const char* unit = nullptr;
};

class ManagementCore : public OperationCore {
public:
    ManagementCore() { ManagementStateReset(); }
    ~ManagementCore() { ManagementStateReset(); }

    /// A stored management of a science version with the columns given, each row column on
    /// OP_DATE.
    static std::string Record(int science, const std::vector<Column>& columns) {
        std::string xml = "<Obj><Type>MANAGEMENT</Type><Science>" + std::to_string(science) + "</Science>";
        for (const Column& column : columns) {
            const bool quoted = std::string(column.tag) != "Flt" && std::string(column.tag) != "Dte";
            std::string data;
            for (const std::string& item : column.items) data += (quoted ? "'" + item + "'" : item) + " ";
            const bool root = std::string(column.name) == "OP_DATE";
            xml += std::string("<") + column.tag + "><Name>" + column.name + "</Name><Dims>" +
                   (root ? std::to_string(column.items.size()) : std::string("OP_DATE")) + "</Dims><Data>" +
                   data + "</Data>";
            if (column.unit) xml += std::string("<Unit>") + column.unit + "</Unit>";
            xml += std::string("</") + column.tag + ">";
        }
        return xml + "</Obj>";
    }
    CFileObj* Management(const std::string& name, int science, const std::vector<Column>& columns) {
        return File("managements\\" + name, Record(science, columns).c_str());
    }
    /// A stored vegetation with its unit mass (lb) and reference yield (units per acre).
    CFileObj* Vegetation(const std::string& name, double unitMass, double yield) {
        CFileObj* vegetation = File("vegetations\\" + name);
        if (vegetation) {
            Set(vegetation, "VEG_MASS_PER_HARV_UNIT", unitMass, "U_POUND");
            Set(vegetation, "VEG_NUM_HARV_UNITS", yield, "U_NUM_P_ACRE");
        }
        return vegetation;
    }
    static std::vector<std::string> Texts(CSubObj* object, const char* name) {
        std::vector<std::string> texts;
        CAttr* attr = Param(object, name);
        for (int i = 0; i < attr->GetCount(); ++i) texts.push_back(attr->GetStr(i));
        return texts;
    }
    static std::vector<double> Values(CSubObj* object, const char* name, const char* unit) {
        std::vector<double> values;
        CAttr* attr = Param(object, name);
        for (int i = 0; i < attr->GetCount(); ++i)
            values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
    static std::vector<int> Ints(CSubObj* object, const char* name) {
        std::vector<int> values;
        CAttr* attr = Param(object, name);
        for (int i = 0; i < attr->GetCount(); ++i)
            values.push_back(static_cast<int>(attr->GetFloat(i, 0, kVariantInterval, nullptr)));
        return values;
    }
};

/// A test with an empty stored management open and no message asked yet.
struct ManagementTest : ::testing::Test {
    ManagementCore catalog;
    CFileObj* management = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        management = catalog.File("managements\\rows");
        ASSERT_NE(management, nullptr);
        MessageCapture::asked.clear();
    }
};

}  // namespace testenv
