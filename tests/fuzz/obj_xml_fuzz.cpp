// Object XML from other computers: any bytes read into a fresh object of a test catalog and
// imported as a file (as object XML, or as a management skeleton when the size is odd). A
// read never changes another open object (its XML and its bag of referring pointers stay as
// they were once the fresh object is gone), and what a successful read leaves writes a text
// that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/catalog/float_attr.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/obj_xml.h"
#include "framework/core/orvix_core.h"
#include "tests/framework/catalog/ptr_fixture.h"

namespace {

int Silent(const char*, const char*, const char*, int, unsigned, const char*) { return 0; }

/// The core, the catalog of a few types with a parameter of every kind, and one open file
/// that other objects may point at.
struct World {
    COrvixCore core;
    testenv::PtrCatalog catalog;
    MessageHost host;
    CSubObj* bystander = nullptr;
    std::string bystanderXml;
    int bystanderReferrers = 0;

    World() {
        host.hook = &Silent;
        MessageSetAppHost(&host);
        for (auto [name, table] : {std::pair{"PROFILE", "profiles"}, {"MANAGEMENT", "managements"}}) {
            catalog.Type(name, table);
            core.ObjTypes().AddType(new CObjType(name, "", "", 0, table, OBJT_ISFILE));
        }
        catalog.Type("LAYER", "", 0);
        catalog.Listing("DESC", "PROFILE");
        catalog.Listing("DEPTH", "PROFILE", KIND_FLT).unit = "U_METER";
        catalog.listings["DEPTH"].dim0 = "DESC";
        catalog.Listing("ROWS", "PROFILE", KIND_INT).dim0 = "3";
        catalog.Listing("SOW_DATE", "PROFILE", KIND_DTE).unit = "U_MMDDYY";
        catalog.Listing("IRRIGATED", "PROFILE", KIND_BOL);
        catalog.Listing("BITS", "PROFILE", KIND_BIT);
        testenv::FakeListing& choice = catalog.Listing("TILLAGE", "PROFILE", KIND_LST);
        choice.choices = {"NONE", "MULCH", "CLEAN"};
        choice.defaultText = "NONE";
        catalog.Listing("PHOTO", "PROFILE", KIND_PIC);
        catalog.Listing("GUI_NOTE", "PROFILE", KIND_STA);
        catalog.Pointer("NEXT_PTR", "PROFILE", "PROFILE").dim0 = "2";
        testenv::FakeListing& layers = catalog.Listing("LAYER_PTR", "PROFILE", KIND_SBR);
        layers.pointer = true;
        layers.defaultText = "LAYER";
        layers.choices = {"LAYER"};
        catalog.Listing("LAYER_THICK", "LAYER", KIND_FLT);
        catalog.Listing("OP_DATE", "MANAGEMENT", KIND_DTE).unit = "U_MMDDYY";
        catalog.Pointer("OP_PTR", "MANAGEMENT", "OPERATION").dim0 = "OP_DATE";
        catalog.Pointer("VEG_PTR", "MANAGEMENT", "VEGETATION").dim0 = "OP_DATE";

        bystander = catalog.File("PROFILE", "profiles\\bystander");
        auto* desc = static_cast<CStrAttr*>(bystander->GetAttr("DESC", GA_CREATE));
        desc->Texts().Add("kept");
        desc->Texts().Add("as it is");
        desc->SetCustom(true);
        CAttr* next = bystander->GetAttr("NEXT_PTR", GA_CREATE | GA_BOUND);
        next->SetStr("profiles\\bystander", 0, 0, kVariantInterval, "");
        next->SetCustom(true);
        bystander->GetXMLString(bystanderXml);
        bystanderReferrers = catalog.BagSize(bystander);
    }

    /// Drops what the catalog records of each call, so that memory stays bounded.
    void ForgetCalls() {
        catalog.told.clear();
        catalog.opened.clear();
        catalog.notified.clear();
        catalog.ran.clear();
        catalog.tasks.clear();
        catalog.traces.clear();
        catalog.interlocks.clear();
    }

    void CheckBystander() {
        std::string now;
        if (!bystander->GetXMLString(now) || now != bystanderXml) std::abort();
        if (catalog.BagSize(bystander) != bystanderReferrers) std::abort();
        if (!core.LoadingStack().empty()) std::abort();
    }
};

CSubObj* FreshProfile(World& world) {
    auto* object = new CSubObj(&world.core, "PROFILE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    object->SetFilename("profiles\\fresh");
    return object;
}

/// A successful read writes a text that reads back into another fresh object.
void CheckRoundTrip(World& world, CSubObj* object) {
    std::string first;
    if (!object->GetXMLString(first)) std::abort();
    CSubObj* again = FreshProfile(world);
    if (!again->LoadXML(first, 0x8)) {
        std::fprintf(stderr, "the text written does not read back:\n%s\n", first.c_str());
        std::abort();
    }
    delete again;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World;
    std::string text(reinterpret_cast<const char*>(data), size);

    CSubObj* object = FreshProfile(*world);
    if (object->LoadXML(text, 0x8)) CheckRoundTrip(*world, object);
    delete object;
    world->CheckBystander();

    int flags = OBJXML_IMPORT_UNREGISTERED | (size % 2 ? OBJXML_IMPORT_SKELETON : 0);
    delete ImportObjectXML(std::string_view(text), "fuzz", flags);
    world->CheckBystander();
    world->ForgetCalls();
    return 0;
}
