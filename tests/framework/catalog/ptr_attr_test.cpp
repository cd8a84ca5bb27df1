// Object-pointer attributes: validity of entry texts and the wrong-type refusal, setting the
// same name again, unique pointers that clone, rows that share an object, upward and
// same-file pointers kept out of the bags, shrinking, dropping references, the entry texts
// read from object XML, the shown texts of entry kinds and the walk before a file closes.
#include "framework/catalog/ptr_attr.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/catalog/listing.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/util/disk_file.h"
#include "framework/util/exceptions.h"
#include "framework/util/notify.h"
#include "framework/util/titles.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;
using testenv::PtrCore;

// MAN_PTR is the slope's plain pointer at managements; the others differ from it in a flag,
// a size, a default or the types they join.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <ObR Name="MAN_PTR" Obj="MANAGEMENT" d0="3"/><Flags>ACF_ALLOW_NONE</Flags>
    <ObR Name="CLIMATE_PTR" Obj="CLIMATE"/><Flags>ACF_ALLOW_NONE</Flags>
    <ObR Name="STRICT_PTR" Obj="MANAGEMENT"/><Flags>ACF_NO_NAN</Flags>
    <ObR Name="OPEN_PTR" Obj="MANAGEMENT"/><Flags>ACF_ALLOW_NULL | ACF_ALLOW_CUSTOM | ACF_ALLOW_INTERNAL</Flags>
    <ObR Name="UNIQUE_MAN_PTR" Obj="MANAGEMENT" d0="3"/><Flags>ACF_ALLOW_NONE</Flags>
    <ForceUniquePointers Attr="UNIQUE_MAN_PTR"/>
    <ObR Name="FIVE_MAN_PTR" Obj="MANAGEMENT" d0="5"/><Flags>ACF_ALLOW_NONE</Flags>
    <ObR Name="NONE_MAN_PTR" Obj="MANAGEMENT" Default="#ENTRY_NONE" d0="3"/><Flags>ACF_ALLOW_NONE</Flags>
  </Obj>
  <Obj Name="OPERATION"><ObR Name="OP_MAN_PTR" Obj="MANAGEMENT"/></Obj>
  <Obj Name="MANAGEMENT">
    <ObR Name="SELF_PTR" Obj="MANAGEMENT"/>
    <ObR Name="MAN_CLIMATE_PTR" Obj="CLIMATE"/>
  </Obj>
  <Obj Name="CLIMATE"><ObR Name="CLIMATE_MAN_PTR" Obj="MANAGEMENT"/></Obj>
)";

// The recorded list grows from the start of the catalog, so a single reading says little. Tests
// take one count before a step and one after it and compare the two.
int ChangeNotices() {
    int count = 0;
    for (const auto& entry : PtrCore::told()) count += entry.first == NOTIFY_ATTR_CHANGED;
    return count;
}

// Tests compare stored texts with this exact spelling, while lookups by name accept another case.
const char* const kStorm = "managements\\continuous fallow storm sequence";

// The catalog is declared before the capture, so it is built first and destroyed last. The capture
// is optional so that a test can end it early and get the core's titles back.
struct PtrFixture : ::testing::Test {
    PtrCore catalog{kCatalog};
    std::optional<MessageCapture> capture{std::in_place};  // its host has no titles
    CSubObj* slope = nullptr;
    CSubObj* storm = nullptr;
    CSubObj* corn = nullptr;

    // The three files are stored and opened before each test, so a name such as managements\corn
    // is already that of an open file. The message list is static, so it is emptied last and a
    // test counts only its own messages.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.File("profiles\\a");
        storm = catalog.File(kStorm);
        corn = catalog.File("managements\\corn");
        ASSERT_TRUE(slope && storm && corn);
        MessageCapture::asked.clear();
    }
    // With no object given, the attribute is taken from the slope. GA_CREATE makes it when it is
    // not there yet, and the cast yields null if the catalog made some other kind of attribute
    // under that name.
    CPtrAttr* Attr(const char* name, CSubObj* object = nullptr) {
        return dynamic_cast<CPtrAttr*>((object ? object : slope)->GetAttr(name, GA_CREATE));
    }
};

TEST_F(PtrFixture, ListingOfKindObRMakesPointerAttribute) {
    CPtrAttr* man = Attr("MAN_PTR");
    ASSERT_NE(man, nullptr);
    EXPECT_EQ(man->GetCount(), 0);
    EXPECT_FALSE(man->IsUpward());  // a slope ranks before a management
    EXPECT_EQ(man->TargetFolder(), "managements");
}

// The three attributes differ in their flags, so the same text can pass for one and fail for
// another: the empty text is valid for MAN_PTR and refused by STRICT_PTR, which has ACF_NO_NAN.
TEST_F(PtrFixture, ValidityOfEntryTexts) {
    // The node is only put into the database and not opened, unlike the files of SetUp, so its
    // case below can pass only through the lookup of stored objects.
    ASSERT_NE(DbSysNewNode(&catalog.Store(), "managements", "managements\\stored one", 0, "<Obj>\n</Obj>\n"), nullptr);
    CPtrAttr* man = Attr("MAN_PTR");
    CPtrAttr* strict = Attr("STRICT_PTR");
    CPtrAttr* open = Attr("OPEN_PTR");
    struct Case { CPtrAttr* attr; const char* text; int flags; bool valid; } cases[] = {
        {man, "", 0, true},
        {strict, "", 0, false},
        {man, "#ENTRY_NONE", 0, true},
        {strict, "#ENTRY_NONE", 0, false},
        {open, "#entry_null", 0, true},
        {man, "#ENTRY_NULL", 0, false},
        {open, "#ENTRY_CUSTOM", 0, true},
        {open, "#ENTRY_CUSTOM", 2, false},  // a user may not type a custom entry
        {man, "#ENTRY_INTERNAL", 0, false},
        {open, "#ENTRY_INTERNAL", 0, true},
        {man, "#ENTRY_DEFAULT", 0, true},
        {man, "managements\\#entry_model", 0, true},
        {man, "MANAGEMENTS\\corn", 0, true},         // open, folder in another case
        {man, "managements\\stored one", 0, true},   // in the database
        {man, "managements\\default", 0, true},
        {man, "managements\\missing#2", 0, true},    // a numbered name
        {man, "managements\\missing", 0, false},
    };
    // The third argument carries the flags of the case. For OPEN_PTR, #ENTRY_CUSTOM passes with
    // flags 0 and fails with flags 2, though attribute and text are the same.
    for (const Case& c : cases) EXPECT_EQ(c.attr->IsValidValue(c.text, 0, c.flags), c.valid) << c.text;
    EXPECT_TRUE(MessageCapture::asked.empty());  // names of the right folder are refused silently
}

TEST_F(PtrFixture, NameOfAnotherTypeIsRefusedWithTheWrongTypeMessage) {
    CPtrAttr* climate = Attr("CLIMATE_PTR");
    // The storm file is open and its name is good for a management pointer, so the folder is the
    // sole reason for the refusal here. A refused set returns -1.
    EXPECT_EQ(climate->SetStr(kStorm, 0, 0, 70, ""), -1);
    ASSERT_EQ(MessageCapture::asked.size(), 1u);
    EXPECT_EQ(MessageCapture::asked[0].text,
              "Error: Tried to set a filename with the wrong object type into a parameter:\nfile: '%s'\nattr: '%s'");
    EXPECT_EQ(MessageCapture::asked[0].arg1, kStorm);
    EXPECT_EQ(MessageCapture::asked[0].arg2, "CLIMATE_PTR");
    EXPECT_EQ(MessageCapture::asked[0].options, 0x19);
    EXPECT_EQ(climate->GetCount(), 0);  // nothing stored

    MessageCapture::asked.clear();
    EXPECT_FALSE(climate->IsValidValue(kStorm, 0, 4));  // flag 4: silently
    EXPECT_TRUE(MessageCapture::asked.empty());
    // This text is refused as an entry as well, with the same result of -1.
    EXPECT_EQ(climate->SetStr("#ENTRY_MIXED", 0, 0, 70, ""), -1);
}

// SetStr answers 1 when the entry changed, 0 when it already held that name and -1 when the text
// is refused. The comparison ignores case, so the upper-case spelling also counts as no change.
TEST_F(PtrFixture, SettingTheSameNameAgainChangesNothing) {
    CPtrAttr* man = Attr("MAN_PTR");
    EXPECT_EQ(man->SetStr(kStorm, 0, 0, 70, ""), 1);
    EXPECT_EQ(man->GetObj(0), storm);
    EXPECT_EQ(man->GetState(), 1);
    // The first set has already sent its notices, so the count is taken here, after it.
    const int notices = ChangeNotices();
    EXPECT_EQ(man->SetStr(kStorm, 0, 0, 70, ""), 0);
    EXPECT_EQ(man->SetStr("MANAGEMENTS\\CONTINUOUS FALLOW STORM SEQUENCE", 0, 0, 70, ""), 0);
    EXPECT_EQ(ChangeNotices(), notices);  // the views are left alone
    // The entry keeps the spelling of the first set; the upper-case text was compared but not
    // stored.
    EXPECT_EQ(man->GetStr(0), kStorm);
    // Three sets of the same name leave one bag count, because the two that changed nothing did
    // not add the attribute again.
    EXPECT_EQ(catalog.BagCount(storm, man), 1u);
}

// An index at or past the count falls back to entry 0, a negative one gives null, and so does any
// index while there are no entries. With two entries, index 1 gives corn, while 2 and 99 both give
// storm.
TEST_F(PtrFixture, LoadedObjectOfAnIndexBeyondTheEntriesIsTheFirst) {
    CPtrAttr* man = Attr("MAN_PTR");
    EXPECT_EQ(man->GetLoadedObj(0), nullptr) << "no entries";
    EXPECT_EQ(man->GetLoadedObj(7), nullptr);
    ASSERT_EQ(man->SetStr(kStorm, 0, 0, 70, ""), 1);
    ASSERT_EQ(man->SetStr("managements\\corn", 1, 0, 70, ""), 1);
    EXPECT_EQ(man->GetLoadedObj(1), corn);
    EXPECT_EQ(man->GetLoadedObj(man->GetCount()), storm);
    EXPECT_EQ(man->GetLoadedObj(99), storm);
    EXPECT_EQ(man->GetLoadedObj(-2), nullptr);
}

// A mapped name is neither open nor stored, so a set refuses it before any file is opened; an
// entry read with that name opens the file the map gives and takes that file's name.
TEST_F(PtrFixture, FileWithAnotherFullNameGivesItsName) {
    // The first half goes through SetStr, which refuses the mapped name. The second half puts the
    // same name straight into the entry texts, which skips that check.
    CPtrAttr* man = Attr("MAN_PTR");
    catalog.core.Titles().SetTitle("App.Files.BadFileMapEnabled", "1", TITLE_SESSION);
    ASSERT_TRUE(catalog.core.FileSys().MapBadFile("managements\\old corn", "managements\\corn"));
    EXPECT_EQ(man->SetStr("managements\\old corn", 0, 0, 70, ""), -1);
    EXPECT_EQ(man->GetCount(), 0);
    EXPECT_TRUE(MessageCapture::asked.empty()) << "the folder is right: refused without a message";

    man->Texts().Add("managements\\old corn");  // read from object XML: unresolved
    // A text added by hand gets no object slot, so the object array is sized to match: one slot
    // for each text, null until resolved.
    man->EntryObjs().SetSize(1);
    // GetObj has to come before the GetStr check, since resolving the entry is what replaces the
    // old name with the opened file's own name and adds the attribute to its bag.
    EXPECT_EQ(man->GetObj(0), corn);
    EXPECT_EQ(man->GetStr(0), "managements\\corn");
    EXPECT_EQ(catalog.BagCount(corn, man), 1u);
}

// A file's bag holds the attributes that refer to it. Each new target must remove the attribute
// from the old bag and add it to the new one: storm goes from 1 to 0 as corn gets its count.
TEST_F(PtrFixture, ChangingTheTargetMovesTheAttributeBetweenBags) {
    CPtrAttr* man = Attr("MAN_PTR");
    ASSERT_EQ(man->SetStr(kStorm, 0, 0, 70, ""), 1);
    EXPECT_EQ(catalog.BagSize(storm), 1);
    ASSERT_EQ(man->SetStr("managements\\corn", 0, 0, 70, ""), 1);
    EXPECT_EQ(catalog.BagSize(storm), 0);  // storm is top-level again
    EXPECT_EQ(catalog.BagCount(corn, man), 1u);
    // MAN_PTR has ACF_ALLOW_NONE, so this is a valid change and returns 1. It names no file, so
    // corn loses its reference and no bag gains one.
    EXPECT_EQ(man->SetStr("#ENTRY_NONE", 0, 0, 70, ""), 1);
    EXPECT_EQ(catalog.BagSize(corn), 0);
    EXPECT_EQ(man->GetObj(0), nullptr);
    EXPECT_FALSE(catalog.Engine().IsLocked()) << "the update lock is lowered again";
}

TEST_F(PtrFixture, AStoredTextOfAnotherNameLetsGoOfTheObjectItHadOpened) {
    CPtrAttr* man = Attr("MAN_PTR");
    ASSERT_EQ(man->SetStr(kStorm, 0, 0, 70, ""), 1);
    ASSERT_EQ(man->GetObj(0), storm);
    // StoreStr returns 1 for a different text and 0 for an equal one. The bags are checked only
    // after GetObj, so the test does not fix whether the old object is let go on storing or on the
    // next resolve.
    EXPECT_EQ(man->StoreStr("managements\\corn", 0), 1);
    EXPECT_EQ(man->GetObj(0), corn) << "the entry opens the object its new text names";
    EXPECT_EQ(catalog.BagSize(storm), 0);
    EXPECT_EQ(catalog.BagCount(corn, man), 1u);
    EXPECT_EQ(man->StoreStr("managements\\corn", 0), 0);
    EXPECT_EQ(man->GetObj(0), corn) << "the same text keeps it";
}

// The bag counts entries and not attributes: two rows of one attribute at the same file count as
// 2, and removing one row must take away exactly one.
TEST_F(PtrFixture, InsertedRowSharesTheObject) {
    CPtrAttr* man = Attr("MAN_PTR");
    ASSERT_EQ(man->SetStr(kStorm, 0, 0, 70, ""), 1);
    man->InsertValue(1, 0);
    EXPECT_EQ(man->GetCount(), 2);
    EXPECT_EQ(man->GetStr(1), kStorm);
    // The slot is read directly, because GetObj would resolve an empty one and hide whether the
    // insert itself had shared the object.
    EXPECT_EQ(man->EntryObjs()[1], storm);
    EXPECT_EQ(catalog.BagCount(storm, man), 2u);
    man->RemoveValue(0, 0);
    EXPECT_EQ(catalog.BagCount(storm, man), 1u);
    man->RemoveValue(0, 0);  // the last entry stays
    EXPECT_EQ(man->GetCount(), 1);
    EXPECT_EQ(catalog.BagCount(storm, man), 1u);
}

// ForceUniquePointers lets one entry hold the object itself. Entry 0 gets storm, and a later entry
// that asks for the same name gets a clone under a numbered name.
TEST_F(PtrFixture, UniquePointersClone) {
    CPtrAttr* man = Attr("UNIQUE_MAN_PTR");
    ASSERT_EQ(man->SetStr(kStorm, 0, 0, 70, ""), 1);
    EXPECT_EQ(man->GetObj(0), storm);
    ASSERT_EQ(man->SetStr(kStorm, 2, 0, 70, ""), 1);
    CSubObj* clone = man->GetObj(2);
    // The clone is dereferenced below, so a null has to end the test here.
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, storm);
    EXPECT_TRUE(EntryNameIsNumbered(clone->GetFilename().c_str()));
    EXPECT_EQ(clone->GetFilename(), "managements\\temp\\continuous fallow storm sequence#2") << "a temporary clone";
    EXPECT_EQ(man->GetStr(2), kStorm);  // the entry keeps the requested text
    EXPECT_EQ(catalog.core.FileSys().FindOpenFile(clone->GetFilename().c_str()), clone) << "an open file of its own";

    man->InsertValue(1, 0);  // a row copies its source under the next numbered name
    // An inserted row differs from a set entry: its text is the name of its own clone, where entry
    // 2 kept the requested name and only its object is the clone.
    std::string inserted = man->GetStr(1);
    EXPECT_TRUE(EntryNameIsNumbered(inserted.c_str()));
    EXPECT_NE(inserted, clone->GetFilename());
    ASSERT_NE(man->EntryObjs()[1], nullptr);
    EXPECT_NE(man->EntryObjs()[1], storm);
    EXPECT_EQ(man->EntryObjs()[1]->GetFilename(), inserted);
    // Only entry 0 still refers to storm itself. The other rows refer to their clones and must not
    // raise its count.
    EXPECT_EQ(catalog.BagCount(storm, man), 1u);
}

// A file with an empty bag counts as top-level. A reference back from an operation, or from the
// management to itself, must therefore resolve as usual without entering the bag.
TEST_F(PtrFixture, UpwardAndSameFilePointersStayOutOfBags) {
    CSubObj* operation = catalog.File("operations\\plow");
    CPtrAttr* back = Attr("OP_MAN_PTR", operation);
    ASSERT_TRUE(back->IsUpward());
    ASSERT_EQ(back->SetStr(kStorm, 0, 0, 70, ""), 1);
    EXPECT_EQ(back->GetObj(0), storm);
    EXPECT_EQ(catalog.BagSize(storm), 0);  // the management stays top-level
    // Leaving the bag alone does not change the comparison of names: the folder in upper case is
    // still the same name and gives 0.
    EXPECT_EQ(back->SetStr("MANAGEMENTS\\continuous fallow storm sequence", 0, 0, 70, ""), 0);

    // The attribute belongs to storm and points at storm, so a bag entry here would make the file
    // its own referrer.
    CPtrAttr* self = Attr("SELF_PTR", storm);
    ASSERT_EQ(self->SetStr(kStorm, 0, 0, 70, ""), 1);
    EXPECT_EQ(self->GetObj(0), storm);
    EXPECT_EQ(catalog.BagSize(storm), 0);
}

// Five entries with five different files show which ones are released: after shrinking to 3, m0 to
// m2 keep one bag count each, and m3 and m4 have none.
TEST_F(PtrFixture, ShrinkingClearsFromTheEndAndKeepsTheRest) {
    CPtrAttr* man = Attr("FIVE_MAN_PTR");
    CSubObj* files[5];
    for (int i = 0; i < 5; ++i) {
        files[i] = catalog.File("managements\\m" + std::to_string(i));
        ASSERT_NE(files[i], nullptr);
        ASSERT_EQ(man->SetStr(files[i]->GetFilename().c_str(), i, 0, 70, ""), 1);
    }
    // SetDimsText gives the new size and AdjustToSize applies it to the entries, so the two calls
    // belong together in this order.
    man->SetDimsText("3");
    man->AdjustToSize(true);
    EXPECT_EQ(man->GetCount(), 3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(catalog.BagCount(files[i], man), i < 3 ? 1u : 0u) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(man->GetObj(i), files[i]);

    man->SetDimsText("4");  // growing fills with the last object
    // Going from 3 to 4 entries, the new entry 3 takes files[2], the object of the last old entry.
    // It is a reference of its own, so that file's count rises from 1 to 2.
    man->AdjustToSize(true);
    EXPECT_EQ(man->EntryObjs()[3], files[2]);
    EXPECT_EQ(catalog.BagCount(files[2], man), 2u);
}

// The storm bag holds three references from two files: MAN_PTR of the slope twice and MAN_PTR of
// the other profile once. A drop that stopped after one per attribute would leave a pointer
// behind.
TEST_F(PtrFixture, DropReferencesClearsEveryEntryOfTheFile) {
    CPtrAttr* man = Attr("MAN_PTR");
    CSubObj* other = catalog.File("profiles\\b");
    CPtrAttr* man2 = Attr("MAN_PTR", other);
    ASSERT_EQ(man->SetStr(kStorm, 0, 0, 70, ""), 1);
    ASSERT_EQ(man->SetStr(kStorm, 1, 0, 70, ""), 1);
    ASSERT_EQ(man2->SetStr(kStorm, 0, 0, 70, ""), 1);
    EXPECT_EQ(catalog.BagCount(storm, man), 2u);
    DropReferences(storm);
    EXPECT_EQ(catalog.BagSize(storm), 0);
    // The slots are read directly, since GetObj would open the file again from the text and the
    // cleared pointer would not be seen.
    EXPECT_EQ(man->EntryObjs()[0], nullptr);
    EXPECT_EQ(man->EntryObjs()[1], nullptr);
    EXPECT_EQ(man2->EntryObjs()[0], nullptr);
    EXPECT_EQ(man->GetStr(1), kStorm);  // the text stays; the next GetObj opens again
    EXPECT_EQ(man->GetObj(1), storm);
}

TEST_F(PtrFixture, StoredFormsOfEntryKinds) {
    CPtrAttr* man = Attr("MAN_PTR");
    // An empty list is read first; the count of 6 after the second read shows that it left no
    // entry behind.
    man->ReadEntries(CStringArray{}, "MANAGEMENT");
    CStringArray items;
    for (const char* item : {"continuous fallow storm sequence", "NaN", "#entry_internal",
                             "OP_PROCESS_FLATTEN_RES:INTERNAL", "KORVEL_X", "#ENTRY_NONE"})
        items.Add(item);
    man->ReadEntries(items, "MANAGEMENT");
    ASSERT_EQ(man->GetCount(), 6);
    // A bare name gets the folder of the type, NaN becomes the empty text, the special entries
    // stay as they were written, and the prefix KORVEL_ is read as MODVEG_ before the folder is
    // added.
    const char* expected[] = {kStorm, "", "#entry_internal", "OP_PROCESS_FLATTEN_RES:INTERNAL",
                              "managements\\MODVEG_X", "#ENTRY_NONE"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(man->GetStr(i), expected[i]) << i;
    EXPECT_TRUE(man->IsCustom());
    EXPECT_EQ(man->EntryObjs()[0], nullptr);  // resolved on demand
    // The written form drops the folder and adds quotes. An underscore is written as an entity,
    // and an index past the last entry, here 6 of 6, gives an empty quoted text.
    EXPECT_EQ(man->GetValueText(0), "'continuous fallow storm sequence'");
    EXPECT_EQ(man->GetValueText(5), "'#ENTRY&und;NONE'");  // decoded by the document's entities
    EXPECT_EQ(man->GetValueText(6), "''");

    // Both kinds are stored with the folder in front. GetStr removes it from #ENTRY_NONE but
    // leaves it on #ENTRY_DEFAULT.
    man->Texts()[1] = "managements\\#ENTRY_NONE";
    man->Texts()[2] = "managements\\#ENTRY_DEFAULT";
    EXPECT_EQ(man->GetStr(1), "#ENTRY_NONE");
    EXPECT_EQ(man->GetStr(2), "managements\\#ENTRY_DEFAULT");
    man->GetListing()->defaultText = "a&b_c";  // the listing adds the folder
    // Entry 2 holds the default kind, so the listing's default text is written in its place,
    // without the folder and with both the ampersand and the underscore as entities.
    EXPECT_EQ(man->GetValueText(2), "'a&amp;b&und;c'");
}

TEST_F(PtrFixture, ShownTextsOfEntryKinds) {
    CPtrAttr* man = Attr("MAN_PTR");
    // The capture must end before the titles are set, because its host has none and the shown
    // texts are looked up there.
    capture.reset();
    catalog.core.Titles().SetTitle("MAN_PTR:#ENTRY_NONE", "(no management)", TITLE_SESSION);
    catalog.core.Titles().SetTitle("MAN_PTR:#ENTRY_DEFAULT", "(default)", TITLE_SESSION);
    // Titles are found under the attribute name, a colon and the bare kind, so the folder in front
    // of the entry does not matter.
    EXPECT_EQ(man->ValueToText("managements\\#ENTRY_NONE", 0), "(no management)");
    // The way back is not alike for both kinds: the none title gives the bare kind, and the
    // default title gives the kind with the folder.
    EXPECT_EQ(man->TextToValue("(no management)"), "#ENTRY_NONE");
    EXPECT_EQ(man->TextToValue("(default)"), "managements\\#ENTRY_DEFAULT");
    EXPECT_EQ(man->TextToValue("corn*"), "managements\\corn");
    EXPECT_EQ(man->TextToValue("managements\\corn"), "managements\\corn");
    EXPECT_EQ(man->ValueToText("managements\\corn", 0), "corn");
    // The star marks an open file with changes. TextToValue removes it again, so a shown text can
    // be turned back into the name it came from.
    corn->SetModified(1);
    EXPECT_EQ(man->ValueToText("managements\\corn", 0), "corn*");
}

TEST_F(PtrFixture, DefaultsAndCopies) {
    CPtrAttr* man = Attr("NONE_MAN_PTR");
    // Binding creates the entries from the listing: d0 gives three, and each takes the listing's
    // Default text.
    man->Bind();
    ASSERT_EQ(man->GetCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(man->GetStr(i), "#ENTRY_NONE");
    ASSERT_EQ(man->SetStr(kStorm, 1, 0, 70, ""), 1);
    CSubObj* other = catalog.File("profiles\\b");
    CPtrAttr* copy = Attr("NONE_MAN_PTR", other);
    // The copy takes the texts and leaves the object slots empty. It joins the storm bag only when
    // GetObj(1) resolves its entry, which brings the size to 2.
    copy->CopyFrom(man, false);
    EXPECT_EQ(copy->GetCount(), 3);
    EXPECT_EQ(copy->EntryObjs()[1], nullptr);  // resolved again from the text
    EXPECT_EQ(copy->GetObj(1), storm);
    EXPECT_EQ(catalog.BagSize(storm), 2);
    // This attribute has no owner and is never bound, so it has no entries although its listing
    // has a default. Copying it empties the target and releases its references.
    CPtrAttr empty(&catalog.core, "NONE_MAN_PTR", nullptr);
    copy->CopyFrom(&empty, false);  // a pointer stored with no entries
    EXPECT_EQ(copy->GetCount(), 0);
    EXPECT_EQ(catalog.BagSize(storm), 1) << "the copy's entries left the bag";
    // An attribute without entries is a valid source only if it is a pointer. This text attribute
    // also has none, and copying it throws, as a null source does.
    CStrAttr text(&catalog.core, "DESC", nullptr);
    EXPECT_THROW(copy->CopyFrom(&text, false), CInvalidArgException) << "no entries and no pointer";
    EXPECT_THROW(copy->CopyFrom(nullptr, false), CInvalidArgException);
}

// The references run from the slope to storm, from storm to dry and from dry back to storm. The
// walk must follow them through the files and still end, with each file listed once.
TEST_F(PtrFixture, WalkBeforeClosingResolvesEveryReferencedFileOnce) {
    CSubObj* dry = catalog.File("climates\\dry");
    CPtrAttr* man = Attr("MAN_PTR");
    man->Texts().Add(kStorm);  // read from object XML: unresolved until walked
    man->Texts().Add("#ENTRY_NONE");
    man->Texts().Add("managements\\corn");
    // One slot for each of the three texts, all null, so an object found in a slot later was
    // opened by the walk.
    man->EntryObjs().SetSize(3);
    ASSERT_EQ(Attr("MAN_CLIMATE_PTR", storm)->SetStr("climates\\dry", 0, 0, 70, ""), 1);
    ASSERT_EQ(Attr("CLIMATE_MAN_PTR", dry)->SetStr(kStorm, 0, 0, 70, ""), 1);  // a cycle back

    CStringArray visited;
    // The first argument names the file that is closing. The walk skips it, so corn is neither
    // listed nor opened, and the #ENTRY_NONE entry adds no file.
    slope->CollectRefFiles("managements\\corn", visited);
    ASSERT_EQ(visited.GetSize(), 2);
    EXPECT_EQ(visited[0], kStorm);
    EXPECT_EQ(visited[1], "climates\\dry");
    EXPECT_EQ(man->EntryObjs()[0], storm) << "opened while walking";
    EXPECT_EQ(man->EntryObjs()[2], nullptr) << "the closing file is not walked";
}

TEST(PtrNames, ParseIndexedNameAndObjFileName) {
    // The number in brackets becomes the index and the rest stays the name, with its colon part.
    // NaN gives -100000000, and a text without brackets gives 0.
    struct Case { const char* text; int index; const char* name; } cases[] = {
        {"PTR:INTERNAL[3]", 3, "PTR:INTERNAL"},
        {"PTR[NaN]", -100000000, "PTR"},
        {"PLAIN", 0, "PLAIN"},
    };
    for (const Case& c : cases) {
        // The start value 7 is not the expected index of any case, so a parse that left the index
        // untouched would fail.
        int index = 7;
        std::string name;
        ParseIndexedName(c.text, index, name);
        EXPECT_EQ(index, c.index) << c.text;
        EXPECT_EQ(name, c.name);
    }
    CSubObj file(nullptr, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
    file.SetFilename("profiles\\x");
    // The inner object has no file name of its own. The name is found through its owner, and a
    // null object gives an empty text.
    CSubObj inner(nullptr, "SEG", &file, nullptr, 0, OBJC_NO_START_FN);
    EXPECT_EQ(ObjFileName(&inner), "profiles\\x");
    EXPECT_EQ(ObjFileName(nullptr), "");
}

}  // namespace
