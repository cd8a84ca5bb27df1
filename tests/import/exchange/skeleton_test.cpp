// The management skeleton writer: the lines it writes from a management's object XML, the
// texts it encodes, the duration, the defaults of missing parameters, the irrigation block,
// what it refuses, and lists of unequal length.
#include "import/exchange/skeleton.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/util/exceptions.h"
#include "framework/util/mem_file.h"
#include "tests/support/message_capture.h"

namespace {

// Feeds small object XML texts to WriteManagementSkeleton and compares what it writes. Param makes
// one parameter element, Skeleton wraps the parameters in an Obj element and returns the written
// text, and Operations cuts out the part most cases compare. Input the writer refuses gives false,
// while lists that run short or cannot be split into tokens throw. Param puts its data in as it
// stands, so a case has to write its own entities.
std::string Param(const char* tag, const char* name, const char* data) {
    return std::string("<") + tag + "><Name>" + name + "</Name><Data>" + data + "</Data></" + tag + ">";
}

/// The skeleton of an Obj element holding the parameters; "<refused>" when it is refused.
std::string Skeleton(const std::string& params, const char* fullName = "managements\\corn") {
    RMemFile out;
    // The file starts with text in it, so comparing the whole output also proves that the writer
    // replaces old contents and does not append.
    out.WriteString("old contents");
    std::string xml = "<Obj>" + params + "</Obj>";
    // A refusal returns the marker followed by whatever the file still holds, so plain "<refused>"
    // means refused with the file emptied.
    if (!WriteManagementSkeleton(xml.c_str(), &out, fullName)) return "<refused>" + out.GetString();
    return out.GetString();
}

/// The lines between the operations' start and end tags.
std::string Operations(const std::string& skeleton) {
    size_t begin = skeleton.find("\t<operations>\n");
    size_t end = skeleton.find("\t</operations>\n");
    if (begin == std::string::npos || end == std::string::npos) return "<none>";
    // Skips the start tag line: one tab, the 12 characters of "<operations>" and the line break
    // make 14. The number must change with the searched text.
    begin += 14;
    return skeleton.substr(begin, end - begin);
}

TEST(ManagementSkeleton, WholeSkeletonOfAManagement) {
    // The lists are matched by position, so the second operation takes the empty vegetation '' and
    // gets no veg line. There is no duration parameter here; the 2 comes from the dates, the last
    // of which is 10/1/2.
    std::string params = Param("Str", "OP_PTR", "'tillage\\plow' 'harvest'") +
                         Param("Str", "VEG_PTR", "'corn' ''") + Param("Dte", "OP_DATE", "4/15/1 10/1/2");
    // Only the first folder is taken off the full name; "Folder\Sub\Corn" keeps the rest.
    EXPECT_EQ(Skeleton(params, "managements\\Folder\\Sub\\Corn"),
              "<?xml version='1.0'?>\n<management ver='1.1' prog='EROVAN2'>\n\t<name>Folder\\Sub\\Corn</name>\n"
              "\t<duration>2</duration>\n\t<operations>\n"
              "\t\t<op>\n\t\t\t<date>4/15/1</date>\n\t\t\t<name>tillage\\plow</name>\n"
              "\t\t\t<veg><name>corn</name></veg>\n\t\t</op>\n"
              "\t\t<op>\n\t\t\t<date>10/1/2</date>\n\t\t\t<name>harvest</name>\n\t\t</op>\n"
              "\t</operations>\n</management>\n");
    EXPECT_NE(Skeleton("", "plain").find("\t<name>plain</name>\n"), std::string::npos) << "no backslash: whole name";
}

TEST(ManagementSkeleton, TextsAreEncodedAndStoreEntitiesReplaced) {
    // The operation names arrive already encoded and must come out encoded once, not as
    // "&amp;amp;". The management's name arrives as plain text and is encoded on writing. The
    // entities "&und;" and "&per;" end up as the plain characters _ and %.
    std::string params = Param("Str", "OP_PTR", "'a &amp; &lt;b&gt;' 'x&und;y 5&per;'") + Param("Dte", "OP_DATE", "1/1/1 2/1/1");
    std::string skeleton = Skeleton(params, "managements\\R&D <1>");
    EXPECT_NE(skeleton.find("\t<name>R&amp;D &lt;1&gt;</name>\n"), std::string::npos) << skeleton;
    EXPECT_NE(skeleton.find("\t\t\t<name>a &amp; &lt;b&gt;</name>\n"), std::string::npos) << skeleton;
    EXPECT_NE(skeleton.find("\t\t\t<name>x_y 5%</name>\n"), std::string::npos) << skeleton;
}

TEST(ManagementSkeleton, DurationAndDefaults) {
    // A duration of 4 is taken as given; 0 falls back to the dates, giving 3 for the list ending
    // in 6/1/3 and 1 without dates. A missing OP_PTR gives a single operation named default, even
    // with three dates, but an empty OP_PTR gives none. A missing VEG_PTR gives the default
    // vegetation to the first operation only. Parameters inside Sub are not read, so 'nested' does
    // not appear. An irrigation end date without a start date writes no block.
    struct Case { std::string params; const char* duration; const char* operations; } cases[] = {
        {Param("Flt", "DURATION_IN_MAN", "4") + Param("Str", "OP_PTR", "'a'") + Param("Dte", "OP_DATE", "1/1/1"), "4",
         "\t\t<op>\n\t\t\t<date>1/1/1</date>\n\t\t\t<name>a</name>\n\t\t\t<veg><name>default</name></veg>\n\t\t</op>\n"},
        {Param("Flt", "DURATION_IN_MAN", "0"), "1",
         "\t\t<op>\n\t\t\t<date>1/1/0</date>\n\t\t\t<name>default</name>\n\t\t\t<veg><name>default</name></veg>\n"
         "\t\t</op>\n"},
        {Param("Flt", "DURATION_IN_MAN", "0") + Param("Dte", "OP_DATE", "3/1/1 5/1/2 6/1/3"), "3",
         "\t\t<op>\n\t\t\t<date>3/1/1</date>\n\t\t\t<name>default</name>\n\t\t\t<veg><name>default</name></veg>\n"
         "\t\t</op>\n"},
        {Param("Str", "OP_PTR", "'a' 'b'") + Param("Dte", "OP_DATE", "1/1/1 1/2/1"), "1",
         "\t\t<op>\n\t\t\t<date>1/1/1</date>\n\t\t\t<name>a</name>\n\t\t\t<veg><name>default</name></veg>\n\t\t</op>\n"
         "\t\t<op>\n\t\t\t<date>1/2/1</date>\n\t\t\t<name>b</name>\n\t\t</op>\n"},
        {Param("Str", "OP_PTR", "'a'") + Param("Dte", "OP_DATE", "1/1/1") + Param("Str", "VEG_PTR", "''") +
             "<Sub>" + Param("Str", "OP_PTR", "'nested'") + "</Sub>",
         "1", "\t\t<op>\n\t\t\t<date>1/1/1</date>\n\t\t\t<name>a</name>\n\t\t</op>\n"},
        {Param("Str", "OP_PTR", "") + Param("Dte", "MAN_IRRIG_END_DATE", "7/1/1"), "1", ""},
        {Param("Str", "OP_PTR", "") + Param("Dte", "MAN_IRRIG_START_DATE", "6/1/1 7/1/1") +
             Param("Dte", "MAN_IRRIG_END_DATE", "6/15/1 7/15/1"),
         "1",
         "\t<irrigation_dates>\n\t\t<irrig_start_date>6/1/1</irrig_start_date>\n"
         "\t\t<irrig_end_date>6/15/1</irrig_end_date>\n\t\t<irrig_start_date>7/1/1</irrig_start_date>\n"
         "\t\t<irrig_end_date>7/15/1</irrig_end_date>\n\t</irrigation_dates>\n"},
    };
    for (const Case& c : cases) {
        std::string skeleton = Skeleton(c.params);
        EXPECT_NE(skeleton.find(std::string("\t<duration>") + c.duration + "</duration>\n"), std::string::npos)
            << c.params << "\n" << skeleton;
        // The block is compared whole, so an operation too many fails as well as a wrong one.
        EXPECT_EQ(Operations(skeleton), c.operations) << c.params;
    }
}

TEST(ManagementSkeleton, RefusedTextsAndNames) {
    // An empty text, an empty name and a null text are refused before the file is touched, so its
    // old contents stay.
    RMemFile untouched;
    untouched.WriteString("keep");
    EXPECT_FALSE(WriteManagementSkeleton("", &untouched, "managements\\x"));
    EXPECT_FALSE(WriteManagementSkeleton("<Obj/>", &untouched, ""));
    EXPECT_FALSE(WriteManagementSkeleton(nullptr, &untouched, "managements\\x"));
    EXPECT_EQ(untouched.GetString(), "keep");

    // Here the refusal comes from the XML itself: another object type, another root element, an
    // element never closed. By then the file has been emptied, so a caller cannot count on the old
    // contents after false.
    struct Case { const char* xml; } cases[] = {{"<Obj><Type>SOIL</Type></Obj>"}, {"<Sub></Sub>"}, {"<Obj>"}};
    for (const Case& c : cases) {
        RMemFile out;
        out.WriteString("old");
        EXPECT_FALSE(WriteManagementSkeleton(c.xml, &out, "managements\\x")) << c.xml;
        EXPECT_EQ(out.GetString(), "") << c.xml;
    }
    // A type of MANAGEMENT and an empty type are both accepted, unlike SOIL above.
    EXPECT_NE(Skeleton("<Type>MANAGEMENT</Type>"), "<refused>");
    EXPECT_NE(Skeleton("<Type></Type>"), "<refused>");
}

TEST(ManagementSkeleton, ShortListsFailAfterTheLinesWritten) {
    testenv::MessageCapture messages;
    // Lines are written as the lists are read. With three operations and two dates, the third
    // "<op>" is already out when its date is found missing; with two irrigation starts and one
    // end, the second start is. The partial text stays in the file after the exception.
    struct Case { std::string params; const char* lastLine; } cases[] = {
        {Param("Str", "OP_PTR", "'a' 'b' 'c'") + Param("Dte", "OP_DATE", "1/1/1 2/1/1"), "\t\t</op>\n\t\t<op>\n"},
        {Param("Str", "OP_PTR", "") + Param("Dte", "MAN_IRRIG_START_DATE", "6/1/1 7/1/1") +
             Param("Dte", "MAN_IRRIG_END_DATE", "6/15/1"),
         "<irrig_start_date>7/1/1</irrig_start_date>\n"},
    };
    for (const Case& c : cases) {
        RMemFile out;
        std::string xml = "<Obj>" + c.params + "</Obj>";
        EXPECT_THROW(WriteManagementSkeleton(xml.c_str(), &out, "managements\\x"), CInvalidArgException) << c.params;
        std::string written = out.GetString();
        // Compares only the tail, as many characters as lastLine has; the written text must be at
        // least that long.
        EXPECT_EQ(written.substr(written.size() - std::string(c.lastLine).size()), c.lastLine) << written;
    }
    RMemFile out;
    // A quote that never closes ends in an exception too, not in a false return.
    std::string badToken = "<Obj>" + Param("Str", "OP_PTR", "'open") + "</Obj>";
    EXPECT_THROW(WriteManagementSkeleton(badToken.c_str(), &out, "managements\\x"), CE2Exception);
}

}  // namespace
