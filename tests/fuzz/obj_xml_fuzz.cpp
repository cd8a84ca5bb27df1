// Object XML from other computers: any bytes read into a fresh object of a started core's
// catalog and imported as a file (as object XML, or as a management skeleton when the size is
// odd). A read never changes another open object (its XML and its bag of referring pointers stay as
// they were once the fresh object is gone), and what a successful read leaves writes a text
// that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/obj_xml.h"
#include "framework/core/orvix_core.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "framework/util/message.h"
#include "tests/fuzz/fuzz_temp.h"
#include "tests/support/started_core.h"

namespace {

int Silent(const char*, const char*, const char*, int, unsigned, const char*) { return 0; }

// File types and a sub-object type, with a parameter of every kind; the profiles have a
// folder of their own, apart from the built-in slopes' "profiles".
const char kCatalog[] = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<Catalog Model="EROVAN2" Science="20231213">
  <Objects>
    <Obj Name="PROFILE" Table="fuzz_profiles" Flags="OBJT_ISFILE"/>
    <Obj Name="MANAGEMENT" Table="managements" Flags="OBJT_ISFILE"/>
    <Obj Name="OPERATION" Table="operations" Flags="OBJT_ISFILE"/>
    <Obj Name="VEGETATION" Table="vegetations" Flags="OBJT_ISFILE"/>
    <Sub Name="LAYER" Flags="OBJT_NONE"/>
  </Objects>
  <Obj Name="PROFILE">
    <Str Name="DESC"/>
    <Flt Name="DEPTH" Unit="U_METER" d0="DESC"/>
    <Int Name="ROWS" d0="3"/>
    <Dte Name="SOW_DATE" Unit="U_MMDDYY"/>
    <Bol Name="IRRIGATED"/>
    <Bit Name="BITS"/>
    <Lst Name="TILLAGE" Default="NONE"/>
    <Choices Attr="TILLAGE">"NONE", "MULCH", "CLEAN"</Choices>
    <Pic Name="PHOTO"/>
    <Sta Name="GUI_NOTE"/>
    <ObR Name="NEXT_PTR" Obj="PROFILE" d0="2"/>
    <SbR Name="LAYER_PTR" Default="LAYER"/>
    <Choices Attr="LAYER_PTR">"LAYER"</Choices>
  </Obj>
  <Sub Name="LAYER">
    <Flt Name="LAYER_THICK"/>
  </Sub>
  <Obj Name="MANAGEMENT">
    <Dte Name="OP_DATE" Unit="U_MMDDYY"/>
    <ObR Name="OP_PTR" Obj="OPERATION" d0="OP_DATE"/>
    <ObR Name="VEG_PTR" Obj="VEGETATION" d0="OP_DATE"/>
  </Obj>
</Catalog>
)";

/// The number of attributes in the bag of a file's referring pointers.
int Referrers(CSubObj* file) {
    auto* fileObj = dynamic_cast<CFileObj*>(file);
    return fileObj ? fileObj->Referrers().GetCount() : -1;
}

/// A core started on the catalog with an in-memory database, and one open file that other
/// objects may point at.
struct World {
    COrvixCore core;
    MessageHost host;
    CSubObj* bystander = nullptr;
    std::string bystanderXml;
    int bystanderReferrers = 0;

    World() {
        CatalogSourceTexts().model = kCatalog;
        const bool started = testenv::StartCore(core, FuzzTempFolder("obj-xml-fuzz")) == &core;
        CatalogSourceTexts().Reset();
        if (!started) std::abort();
        host.hook = &Silent;
        MessageSetAppHost(&host);
        auto store = std::make_unique<CMemoryStore>();
        CMemoryStore* memory = store.get();
        core.FileSys().AttachStore(std::move(store), "memory");
        if (!DbSysNewNode(memory, "fuzz_profiles", "fuzz_profiles\\bystander", 0, "<Obj>\n</Obj>\n")) std::abort();
        bystander = core.FileSys().FileOpen("fuzz_profiles\\bystander", FO_REUSE, nullptr);
        if (!bystander) std::abort();
        auto* desc = static_cast<CStrAttr*>(bystander->GetAttr("DESC", GA_CREATE));
        desc->Texts().Add("kept");
        desc->Texts().Add("as it is");
        desc->SetCustom(true);
        CAttr* next = bystander->GetAttr("NEXT_PTR", GA_CREATE | GA_BOUND);
        next->SetStr("fuzz_profiles\\bystander", 0, 0, kVariantInterval, "");
        next->SetCustom(true);
        bystander->GetXMLString(bystanderXml);
        bystanderReferrers = Referrers(bystander);
    }

    void CheckBystander() {
        std::string now;
        if (!bystander->GetXMLString(now) || now != bystanderXml) std::abort();
        if (Referrers(bystander) != bystanderReferrers) std::abort();
        if (!core.LoadingStack().empty()) std::abort();
    }
};

CSubObj* FreshProfile(World& world) {
    auto* object = new CSubObj(&world.core, "PROFILE", nullptr, nullptr, 0, OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    object->SetFilename("fuzz_profiles\\fresh");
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
    return 0;
}
