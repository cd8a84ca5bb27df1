// Test support for the catalog tests: empties the process's catalogs after each test and
// captures messages through a message host whose title table the test can fill.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"

class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        messages().clear();
        m_host.titles = &titles;
        m_host.hook = [](const char* text, const char* arg1, const char* arg2, int, unsigned, const char*) {
            messages().push_back(std::string(text ? text : "") + "|" + (arg1 ? arg1 : "") + "|" + (arg2 ? arg2 : ""));
            return 0;
        };
        MessageSetAppHost(&m_host);
    }
    void TearDown() override {
        MessageSetAppHost(nullptr);
        AttrCatalog().Clear();
        FnCatalog().Clear();
        ObjTypes().Clear();
        ObjTypeServices() = CObjTypeServices();
    }

    static std::vector<std::string>& messages() {
        static std::vector<std::string> list;
        return list;
    }

    /// A listing of a kind, initialised and entered in the catalog.
    CListing* AddListing(int kind, const std::string& name, const std::string& type = "SLOPE",
                         const std::string& unit = "U_NONE", const std::string& fn = "",
                         const std::string& d0 = "1", const std::string& d1 = "1") {
        CListing* listing = ListingMake(kind);
        listing->Init(name, type, unit, fn, d0, d1);
        return AttrCatalog().Add(listing);
    }

    CTitleTables titles;

private:
    MessageHost m_host;
};
