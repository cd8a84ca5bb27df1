// The report job on the print road: the object check, the template chosen through a
// scripted file dialog with the last choice kept per type, the writer by the template's
// exact extension, and reports written into "Export" as their fixtures.
#include <gtest/gtest.h>

#include "framework/catalog/attr.h"
#include "framework/util/disk_file.h"
#include "gui/templates/report_job.h"
#include "platform/message_box/message_box.h"
#include "tests/gui/templates/report_fixture.h"

namespace {

using reporttest::DialogAnswer;
using reporttest::ReportCore;

// Tests share the scripted host of ReportCore: dialogAnswers feeds the file dialogs and answers
// the message boxes, while dialogsAsked and asked record what was put to the user. A test sets the
// scripts before the call and reads the records after it.
class ReportJob : public ReportCore {
protected:
    // Returns the raw bytes of a checked-in fixture, used both as template text and as the
    // expected report, so the comparison in PrintRoadWritesReportsIntoExport is byte for byte.
    std::string Fixture(const char* name) { return testenv::ReadFile(testenv::SourceDir() + "/tests/fixtures/report/" + name); }
    /// The whole print road: object, scripted template choice, run.
    bool Print(CSubObj* object) {
        // A fresh job for each call, so no object or template path carries over. The && chain
        // fixes the order: a refused object opens no dialog, and a cancelled dialog writes
        // nothing.
        CReportJob job;
        return job.SetObject(object) && job.TemplateExists() && job.Run();
    }
    // Path of a report below the core's "Export" folder; the name must already be in the form the
    // job gives it, with a backslash of the object name written as "&bs;".
    std::string ExportFile(const std::string& name) { return std::string(catalog.core.GetPath("Export")) + "/" + name; }
};

TEST_F(ReportJob, ObjectsThatCannotBeReportedOn) {
    CSubObj* profile = Profile();
    CSubObj* layer = testenv::CatalogCore::Attr(profile, "RPT_LAYER_PTR")->GetObj(0);
    CSubObj* editor = testenv::CatalogCore::Attr(profile, "RPT_EDIT_PTR")->GetObj(0);
    // Taken straight from the catalog and not through a pointer of a file, so it has no owner to
    // name; its case therefore expects "(unknown)" where the profile's layer expects "Profile".
    CSubObj* loose = catalog.Obj("RPT_LAYER");
    ASSERT_TRUE(layer && editor);
    // The keys list the messages expected in order; arg1 and arg2 are the arguments of the first
    // one and are compared only when there is one.
    struct Case {
        const char* name;
        CSubObj* object;
        bool taken;
        std::vector<std::string> keys;
        std::string arg1, arg2;
    } cases[] = {
        {"a file object", profile, true, {}, "", ""},
        {"a modal object", editor, false, {"WRN_PRINT_MODAL_OBJ"}, "Editor", ""},
        {"a sub-object of a file", layer, false, {"WRN_PRINT_NONFILE_OBJ"}, "Layer", "Profile"},
        {"a sub-object of nothing", loose, false, {"WRN_PRINT_NONFILE_OBJ"}, "Layer", "(unknown)"},
        {"no object", nullptr, false, {}, "", ""},
    };
    for (const Case& c : cases) {
        // Emptied for each case so that asked[0] is this case's message and not one left from the
        // case before.
        asked.clear();
        CReportJob job;
        EXPECT_EQ(job.SetObject(c.object), c.taken) << c.name;
        EXPECT_EQ(Keys(), c.keys) << c.name;
        // The file object and the null object raise no message, so asked[0] would be out of range
        // for them.
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].arg1, c.arg1) << c.name;
            EXPECT_EQ(asked[0].arg2, c.arg2) << c.name;
        }
    }
}

TEST_F(ReportJob, WriterByExactExtension) {
    CSubObj* profile = Profile();
    // A null kind stands for no writer. The match is on case as well as letters: "a.pro.txt" has a
    // writer and "a.pro.TXT" has none. The dot in "/x.txt/a" belongs to a folder, so that path has
    // no extension.
    struct Case {
        const char* path;
        const char* kind;
    } cases[] = {
        {"/x/a.pro.txt", "Text"}, {"/x/a.pro.utf8", "UTF-8"}, {"/x/a.pro.TXT", nullptr},
        {"/x/a.pro.DOT", nullptr}, {"/x.txt/a", nullptr}, {"/x/a", nullptr},
    };
    for (const Case& c : cases) {
        CReportJob job;
        CReportBase* writer = job.WriterFor(c.path);
        // EXPECT_STREQ takes two null pointers as equal, so the cases without a writer need no
        // separate branch.
        EXPECT_STREQ(writer ? writer->KindName() : nullptr, c.kind) << c.path;
    }
    asked.clear();
    CReportJob job;
    ASSERT_TRUE(job.SetObject(profile));
    // Setting the path directly skips the dialog, so Run itself has to meet the unknown extension.
    // The object was accepted before, which leaves the extension as the reason for the failure.
    job.SetTemplatePath(Template("capital.pro.DOT", "x\n"));
    EXPECT_FALSE(job.Run());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].key, "Printing:\nThe report format extension (%s) is not recognized.\nNo report will be generated.");
    // The message shows the extension as written in the path, in capitals and without its dot.
    EXPECT_EQ(asked[0].arg1, "DOT");
    EXPECT_EQ(asked[0].type, MB_ICONSTOP);
}

TEST_F(ReportJob, NoTemplatesOfTheTypeAsks) {
    CSubObj* profile = Profile();
    // A template of another type lies in the folder, so the test shows that "sol" templates do not
    // count for a profile, whose templates carry "pro".
    Template("other.sol.txt", "x\n");
    CReportJob job;
    ASSERT_TRUE(job.SetObject(profile));
    // No ends the step before a file dialog is opened, which the empty dialogsAsked below
    // confirms.
    answers = {IDNO};
    EXPECT_FALSE(job.TemplateExists());
    EXPECT_EQ(Keys(), std::vector<std::string>{"QST_PRINT_NO_DOT"});
    EXPECT_EQ(asked[0].arg1, "Profile");
    EXPECT_TRUE(dialogsAsked.empty());
    // Yes goes on to the dialog. No dialogAnswers are scripted, so the dialog is recorded but
    // cancelled, and TemplateExists still returns false.
    answers = {IDYES};
    EXPECT_FALSE(job.TemplateExists()) << "a host without dialogs cancels";
    ASSERT_EQ(dialogsAsked.size(), 1u);
    EXPECT_EQ(dialogsAsked[0].filterIndex, 1) << "all files when the type has no templates";
}

TEST_F(ReportJob, DialogChoiceIsKeptForTheType) {
    CSubObj* profile = Profile();
    // The mixed case in "Field.PRO.txt" is deliberate: it is still a "pro" template for the count
    // that chooses the first filter.
    const std::string text = Template("Field.PRO.txt", Fixture("field.pro.txt"));
    const std::string utf8 = Template("field.pro.utf8", Fixture("field.pro.utf8"));
    // Both remembered values are emptied first, so the first dialog must fall back to the
    // "Printing" folder, an empty file name and the default filter.
    catalog.core.RegistryWrite("LastReport\\SLOPE", "");
    catalog.core.RegistryWrite("LastReport\\SLOPE:Type", "");
    CReportJob job;
    ASSERT_TRUE(job.SetObject(profile));
    // The answer accepts the UTF-8 template through filter 5. Filters count from 1 in the order of
    // the list below, so 5 is the UTF-8 pair, and that is what makes "UTF-8" the remembered type.
    dialogAnswers = {DialogAnswer{1, utf8, 5}};
    ASSERT_TRUE(job.TemplateExists());
    ASSERT_EQ(dialogsAsked.size(), 1u);
    const reporttest::DialogAsked& first = dialogsAsked[0];
    EXPECT_EQ(first.filter,
              "All Files (*.*)|*.*|All Report Templates (*.pro.*)|*.pro.*|"
              "Word Report Templates (*.pro.dotx)|*.pro.dotx|Text Report Templates (*.pro.txt)|*.pro.txt|UTF-8 Report Templates (*.pro.utf8)|*.pro.utf8||");
    EXPECT_EQ(first.filterIndex, 3) << "templates of the type are counted ignoring case";
    EXPECT_EQ(first.folder, catalog.core.GetPath("Printing"));
    EXPECT_EQ(first.file, "");
    EXPECT_EQ(first.flags, 0x180Eu);
    EXPECT_EQ(first.title, "STR_TITLE_PRINT_TEMPLATE_OPEN");
    EXPECT_EQ(catalog.core.RegistryRead("LastReport\\SLOPE"), utf8);
    EXPECT_EQ(catalog.core.RegistryRead("LastReport\\SLOPE:Type"), "UTF-8");
    EXPECT_EQ(job.TemplatePath(), utf8);

    // The next dialog starts where the last choice was, on its writer's filter; a choice
    // through the all-files filter keeps the writer remembered.
    dialogAnswers = {DialogAnswer{1, text, 1}};
    // The same job asks again. Filter 1 names no writer, so the path changes to the text template
    // while the remembered type stays "UTF-8".
    ASSERT_TRUE(job.TemplateExists());
    EXPECT_EQ(dialogsAsked[1].file, "field.pro.utf8");
    EXPECT_EQ(dialogsAsked[1].filterIndex, 5);
    EXPECT_EQ(catalog.core.RegistryRead("LastReport\\SLOPE"), text);
    EXPECT_EQ(catalog.core.RegistryRead("LastReport\\SLOPE:Type"), "UTF-8");
}

TEST_F(ReportJob, HeadlessHostGivesNoReport) {
    CSubObj* profile = Profile();
    // A template of the type is present, so the missing dialog is what stops the job and not an
    // empty folder.
    Template("field.pro.txt", Fixture("field.pro.txt"));
    catalog.core.SetNotifyCallback(HeadlessNotify);
    EXPECT_FALSE(Print(profile));
    EXPECT_TRUE(dialogsAsked.empty());
    const std::string exportFolder = catalog.core.GetPath("Export");
    // The command prints nothing when the folder is missing or empty; ls -A also lists dot files,
    // so a hidden leftover would show up in the output.
    EXPECT_EQ(testenv::Run("test ! -d '" + exportFolder + "' || ls -A '" + exportFolder + "'").output, "");
}

TEST_F(ReportJob, PrintRoadWritesReportsIntoExport) {
    // The backslash in the name matters: it cannot stay in a file name, and the outputs below
    // expect it as "&bs;".
    CSubObj* profile = Profile("profiles\\North field");
    // The accented letters are given as UTF-8 bytes, so the result does not depend on the encoding
    // of the source; the text and the UTF-8 writer have separate expected fixtures for them.
    testenv::CatalogCore::Attr(profile, "RPT_NAME")->StoreStr("Champ d\xC3\xA9j\xC3\xA0 labour\xC3\xA9", 0);
    // Stores into the second value, since indexes start at 0, so the values of RPT_A are not all
    // alike in the report.
    testenv::CatalogCore::Attr(profile, "RPT_A")->StoreStr("40", 1);
    struct Case {
        const char* templ;
        int filter;
        const char* output;
        const char* expected;
    } cases[] = {
        {"field.pro.txt", 3, "profiles&bs;North field.pro.txt", "field.report.txt"},
        {"field.pro.utf8", 4, "profiles&bs;North field.pro.utf8", "field.report.utf8"},
    };
    for (const Case& c : cases) {
        dialogAnswers = {DialogAnswer{1, Template(c.templ, Fixture(c.templ)), c.filter}};
        asked.clear();
        EXPECT_TRUE(Print(profile)) << c.templ;
        // A successful run is also a silent one: no message may be raised on the way.
        EXPECT_EQ(Keys(), std::vector<std::string>{}) << c.templ;
        EXPECT_EQ(testenv::ReadFile(ExportFile(c.output)), Fixture(c.expected)) << c.templ;
    }
}

TEST_F(ReportJob, FailedStepsSayWhich) {
    CSubObj* profile = Profile();
    // The first template fails while it is opened, because its bytes are no UTF-8 and the question
    // is answered No. The second is plain ASCII, opens, and fails only at its type key during
    // printing.
    struct Case {
        const char* name;
        std::string templ;
        std::vector<int> answers;
        std::string message;
    } cases[] = {
        {"a refused UTF-8 template", "caf\xE9\n", {IDNO}, "ERR_PRINT_REPORT_OPEN_FILE"},
        {"a refused type key", "##SOIL:TemplateObjectType##\n", {IDNO}, "ERR_PRINT_REPORT_PRINT"},
    };
    for (const Case& c : cases) {
        asked.clear();
        answers = c.answers;
        CReportJob job;
        ASSERT_TRUE(job.SetObject(profile));
        job.SetTemplatePath(Template("t.pro.utf8", c.templ));
        EXPECT_FALSE(job.Run()) << c.name;
        ASSERT_FALSE(asked.empty()) << c.name;
        // The last message is the one compared, because the question answered No comes before the
        // error that names the failed step.
        EXPECT_EQ(asked.back().key, c.message) << c.name;
        EXPECT_EQ(asked.back().arg1, "STR_EROVAN2_ERROR") << c.name;
    }
}

}  // namespace
