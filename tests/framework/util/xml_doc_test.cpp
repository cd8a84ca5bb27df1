// The XML document helpers: loading, writing, child helpers, text readers and searching.
#include "framework/util/xml_doc.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// Exercises the helper layer over the XML document model: loading from text, resource or file,
// saving, reading child text, editing children and searching. Most tests parse a short literal,
// walk to a node by its position and compare either a helper's answer or the saved text of the
// whole tree. The helpers accept null arguments and report them by -2 or a null result instead of
// failing. Text they return lives in a scratch string of the calling thread and is valid only
// until the next read there.
std::unique_ptr<CXmlDocument> Load(const std::string& text) {
    auto document = std::make_unique<CXmlDocument>();
    EXPECT_EQ(XML_ParseBuffer(document.get(), text.c_str(), -1), 0) << XML_ErrorText();
    return document;
}

std::string Saved(const CXmlNode* node) {
    // Has to start empty, because saving appends to the string.
    std::string out;
    EXPECT_EQ(XML_SaveToString(node, out), 0);
    return out;
}

// Gives null a printable form, so that expected and actual values can be compared as strings;
// building a std::string from a null pointer is not allowed.
std::string OrNull(const char* text) { return text ? text : "<null>"; }

}  // namespace

TEST(XmlDoc, LoadFromTextResourceAndFile) {
    std::string good = testenv::WriteFile("good.xml", "<a><b>file</b></a>");
    std::string bad = testenv::WriteFile("bad.xml", "<a><b>file</a>");
    std::string missing = testenv::Root() + "/missing.xml";
    // Written with a forward slash and mixed case but opened below with backslashes and other
    // case, so the load succeeds only if the path is matched regardless of both.
    testenv::WriteFile("Sub/Good.xml", "<a><b>backslash</b></a>");
    std::string backslashPath = testenv::Root() + "\\sub\\GOOD.xml";
    // An array rather than a pointer, so that sizeof gives the length; the terminating zero is
    // subtracted where the length is passed.
    const char text[] = "<?xml version='1.0'?><a><b>text</b></a>";
    // A length of -1 means the text ends at its zero byte. The length 30 cuts the text after
    // "tex", which leaves both elements open. Result -1 stands for a parse or file error with a
    // message, -2 for a source that is null, empty or an unknown resource, where no message is
    // set.
    struct Case {
        const char* source;
        int length;
        int result;
        const char* firstText;  ///< of the first grandchild; null when none is expected
        const char* error;      ///< part of XML_ErrorText
    } cases[] = {
        {text, -1, 0, "text", "(unknown)"},
        {text, static_cast<int>(sizeof text - 1), 0, "text", "(unknown)"},
        {text, 30, -1, nullptr, "no element found"},
        {"res://*/test/entities.xml", -1, 0, "301", "(unknown)"},
        {"res://*/TEST/Entities.XML", -1, 0, "301", "(unknown)"},
        {"res://*/test/none.xml", -1, -2, nullptr, "(unknown)"},
        {"res://*/", -1, -2, nullptr, "(unknown)"},
        {good.c_str(), -1, 0, "file", "(unknown)"},
        {backslashPath.c_str(), -1, 0, "backslash", "(unknown)"},
        {bad.c_str(), -1, -1, nullptr, "mismatched tag"},
        {missing.c_str(), -1, -1, nullptr, "No such file or directory: uri="},
        {"", -1, -2, nullptr, "(unknown)"},
        {nullptr, -1, -2, nullptr, "(unknown)"},
    };
    for (const auto& c : cases) {
        std::string what = c.source ? std::string(c.source) + " " + std::to_string(c.length) : "null";
        CXmlDocument document;
        // Plants an old error, so a load that neither sets nor clears the error text is caught by
        // the check for "(unknown)".
        XmlSetError(99, "stale");
        EXPECT_EQ(XML_Load(&document, c.source, c.length), c.result) << what;
        EXPECT_NE(std::strstr(XML_ErrorText(), c.error), nullptr) << what << ": " << XML_ErrorText();
        CXmlNode* root = document.DocumentElement();
        // Rows that fail skip the tree check, since a failed parse can leave a partly built tree
        // behind.
        if (c.firstText) {
            ASSERT_NE(root, nullptr) << what;
            EXPECT_EQ(OrNull(XML_GetChildText(root->FirstChild())), c.firstText) << what;
        }
    }
    EXPECT_EQ(XML_Load(nullptr, text, -1), -2);
    EXPECT_EQ(XML_ParseBuffer(nullptr, text, -1), -2);
}

TEST(XmlDoc, SaveToStringAppends) {
    auto document = Load("<a><b x=\"1\">t</b></a>");
    std::string out = "kept|";
    EXPECT_EQ(XML_SaveToString(document->DocumentElement(), out), 0);
    EXPECT_EQ(XML_SaveToString(document->DocumentElement()->FirstChild(), out), 0);
    EXPECT_EQ(out, "kept|<a><b x=\"1\">t</b></a><b x=\"1\">t</b>");
    // A null node is refused before anything is appended, so the string keeps its earlier content.
    EXPECT_EQ(XML_SaveToString(nullptr, out), -2);
    EXPECT_EQ(out, "kept|<a><b x=\"1\">t</b></a><b x=\"1\">t</b>");

    // A saved document loads back as text.
    std::string saved = Saved(document.get());
    CXmlDocument again;
    // The text goes through the same parameter that also takes paths and resource names, so the
    // loader has to recognise it as markup.
    EXPECT_EQ(XML_Load(&again, saved.c_str(), -1), 0);
    EXPECT_EQ(Saved(again.DocumentElement()), "<a><b x=\"1\">t</b></a>");
}

TEST(XmlDoc, TextReaders) {
    auto document = Load(
        "<r><Name>KORVEL_GROWTH KORVEL</Name><Mixed><e>in</e>after</Mixed><Empty></Empty>"
        "<Data>a<!--c-->b</Data><Num> -42x</Num><Num>7</Num><Bad>x</Bad></r>");
    CXmlNode* r = document->DocumentElement();
    CXmlNode* mixed = r->FirstChild()->NextSibling();
    EXPECT_EQ(XML_GetChildText(mixed), nullptr) << "first child is an element";
    EXPECT_EQ(XML_GetChildText(XML_FindElement(r, "Empty", 1)), nullptr);
    // The node passed here is the text "in" itself, one level below e.
    EXPECT_EQ(XML_GetChildText(mixed->FirstChild()->FirstChild()), nullptr) << "not an element";
    EXPECT_EQ(XML_GetChildText(nullptr), nullptr);

    // The Name row shows that both KORVEL words are replaced in the returned text, including the
    // one that is part of a longer word. Data yields just "a", because the comment splits its text
    // into two nodes. Of the two Num children the first is read, with its leading space.
    struct ByName {
        const char* name;
        const char* text;
    } byName[] = {
        {"Name", "MODVEG_GROWTH MODVEG"}, {"Mixed", nullptr}, {"Data", "a"}, {"Num", " -42x"}, {"None", nullptr},
    };
    for (const auto& c : byName) {
        const char* got = XML_GetChildTextByName(r, c.name);
        EXPECT_EQ(OrNull(got), OrNull(c.text)) << c.name;
    }

    CXmlNode* data = XML_FindElement(r, "Data", 1);
    // The index counts children of every kind: the comment between the two texts takes index 1 and
    // gives null, as do indexes outside the range.
    struct At {
        int index;
        const char* text;
    } at[] = {{0, "a"}, {1, nullptr}, {2, "b"}, {3, nullptr}, {-1, nullptr}};
    for (const auto& c : at) EXPECT_EQ(OrNull(XML_GetChildTextAt(data, c.index)), OrNull(c.text)) << c.index;
    EXPECT_EQ(OrNull(XML_GetChildTextAt(mixed, 1)), "after");
    EXPECT_EQ(XML_GetChildTextAt(mixed, 0), nullptr);

    // The number is read up to the first character that does not fit. A missing child, an empty
    // one and one without digits all give 0, so the caller cannot tell them from a real zero.
    EXPECT_EQ(XML_GetChildInt(r, "Num"), -42);
    EXPECT_EQ(XML_GetChildInt(r, "Bad"), 0);
    EXPECT_EQ(XML_GetChildInt(r, "None"), 0);
    EXPECT_EQ(XML_GetChildInt(r, "Empty"), 0);

    // The text lives in the thread's scratch string until the next read on that thread.
    const char* first = XML_GetChildTextByName(r, "Data");
    std::string other;
    // The result is copied into a string inside the thread, because that thread's scratch does not
    // outlast it. The read here must not disturb the text that first points to.
    std::thread([&] { other = OrNull(XML_GetChildTextByName(r, "Name")); }).join();
    EXPECT_STREQ(first, "a");
    EXPECT_EQ(other, "MODVEG_GROWTH MODVEG");
    EXPECT_EQ(r->FirstChild()->FirstChild()->Data(), "KORVEL_GROWTH KORVEL") << "the node keeps its data";
}

TEST(XmlDoc, ChildHelpers) {
    auto document = Load("<r><a>1</a><b/><a>2</a><c><x/></c><d>old</d></r>");
    CXmlNode* r = document->DocumentElement();
    EXPECT_EQ(XML_CountChildren(r, "a"), 2);
    EXPECT_EQ(XML_CountChildren(r, "x"), 0) << "children only";
    auto list = XML_ListChildren(r, "a");
    ASSERT_EQ(list->Length(), 2u);
    EXPECT_EQ(list->TypeFilter(), XML_ELEMENT_NODE);
    EXPECT_EQ(OrNull(XML_GetChildText(list->Item(1))), "2");
    EXPECT_EQ(XML_ListChildren(r, "zz")->Length(), 0u);
    EXPECT_EQ(XML_ListChildren(nullptr, "a"), nullptr);
    EXPECT_EQ(XML_ListChildren(r, nullptr), nullptr);

    // With several children of that name the first is returned and nothing is added.
    EXPECT_EQ(XML_GetOrAddChild(r, "a"), list->Item(0));
    CXmlNode* added = XML_GetOrAddChild(r, "e");
    EXPECT_EQ(r->LastChild(), added);
    EXPECT_EQ(added->OwnerDocument(), document.get());

    XML_SetChildText(r, "d", "new");      // replaces the text of the first text child
    XML_SetChildText(r, "c", "after x");  // only element children: a text node is appended
    XML_SetChildText(r, "f", "made");     // a new child
    // Stores the number as decimal text in a child named Var, which is made here.
    XML_SetVar(r, -17);
    EXPECT_EQ(XML_SetChildText(nullptr, "d", "t"), nullptr);
    EXPECT_EQ(XML_SetChildText(r, "d", nullptr), nullptr);
    // Compares the result of all the edits at once. Childless elements are written with a start
    // and an end tag, and e, added without text, comes before f and Var in the order of creation.
    EXPECT_EQ(Saved(r), "<r><a>1</a><b></b><a>2</a><c><x></x>after x</c><d>new</d><e></e>"
                        "<f>made</f><Var>-17</Var></r>");
    EXPECT_EQ(XML_GetChildText(XML_FindElement(r, "c", 1)), nullptr) << "its first child is still x";

    CXmlDocument fresh;
    // The document itself can be the parent; on an empty one the new child becomes the document
    // element.
    CXmlNode* root = XML_GetOrAddChild(&fresh, "Obj");
    EXPECT_EQ(fresh.DocumentElement(), root);

    XML_RemoveChildren(r);
    EXPECT_EQ(r->FirstChild(), nullptr);
    // Has no result to check; it only must not crash.
    XML_RemoveChildren(nullptr);
}

TEST(XmlDoc, FindElementFlags) {
    // Document order: s(start) > s1 > t ; s2 ; then s's siblings n1 > t ; n2 ; then up.
    auto document = Load(
        "<top><t id='before'/><mid><t id='self'><t id='child'/></t><t id='sibling'><t id='nephew'/></t></mid>"
        "<t id='uncle'/></top>");
    CXmlNode* mid = XML_FindElement(document->DocumentElement(), "mid", 1);
    CXmlNode* start = mid->FirstChild();
    // Bit 0x2 skips the start node, 0x1 lets the search enter its children and 0x4 lets it climb
    // to the parents' later siblings. Without 0x2 the start node matches at once, so the other
    // bits make no difference. With 0x2 alone the child is passed over and the next sibling is
    // found.
    struct Case {
        int flags;
        const char* id;
    } cases[] = {
        {0x0, "self"}, {0x1, "self"}, {0x2, "sibling"}, {0x3, "child"},
        {0x4, "self"}, {0x5, "self"}, {0x6, "sibling"}, {0x7, "child"},
    };
    for (const auto& c : cases) {
        CXmlNode* found = XML_FindElement(start, "t", c.flags);
        ASSERT_NE(found, nullptr) << c.flags;
        EXPECT_EQ(*found->GetAttribute("id"), c.id) << c.flags;
    }
    // From the last t of mid: without 0x4 nothing follows; with it the search goes upwards.
    CXmlNode* last = mid->LastChild()->FirstChild();
    EXPECT_EQ(XML_FindElement(last, "t", 0x2), nullptr);
    // From nephew the search climbs to sibling, which has no later sibling, then to mid, whose
    // next sibling is uncle.
    EXPECT_EQ(*XML_FindElement(last, "t", 0x6)->GetAttribute("id"), "uncle");
    EXPECT_EQ(XML_FindElement(mid->NextSibling(), "t", 0x6), nullptr) << "never the start node itself";
    // The element with id "before" is not found either: the search runs forward only and does not
    // wrap around.
    EXPECT_EQ(XML_FindElement(mid->NextSibling(), "t", 0x7), nullptr);
    EXPECT_EQ(XML_FindElement(nullptr, "t", 7), nullptr);
    EXPECT_EQ(XML_FindElement(start, nullptr, 7), nullptr);
}

TEST(XmlDoc, FindUnusedUser) {
    auto document = Load(
        "<users><user name='EnterName' used='1'/><group><user name='Other'/>"
        "<user name='EnterName' used='0' id='a'/></group><user name='EnterName' id='b'/></users>");
    CXmlNode* users = document->DocumentElement();
    // The first EnterName is skipped because used is 1, and Other because of its name. A used
    // value of 0 and a missing attribute both count as unused.
    CXmlNode* a = XML_FindUnusedUser(users);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(*a->GetAttribute("id"), "a");
    // Passing the last hit as the start continues behind it, so repeated calls walk through all
    // free entries. Here the search has to leave the group to reach b.
    CXmlNode* b = XML_FindUnusedUser(a);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(*b->GetAttribute("id"), "b");
    EXPECT_EQ(XML_FindUnusedUser(b), nullptr);
    EXPECT_EQ(XML_FindUnusedUser(nullptr), nullptr);
}
