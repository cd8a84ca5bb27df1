// The document model: parsing (entities, bytes, errors, limits), editing and writing.
#include "framework/util/xml_dom.h"

#include "framework/util/exceptions.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Tests the document model itself: parsing bytes into nodes, editing the tree, writing it back and
// managing node memory. Many tests make a round trip, parsing a text, writing the tree and parsing
// or comparing the output, so a loss on either side shows. A failed parse returns false and leaves
// its reason in XmlLastError, which the next success clears. Parents own their children through
// unique_ptr, and the raw pointers used for navigation are valid only while the owner lives.
std::unique_ptr<CXmlDocument> ParseOk(const std::string& text) {
    auto document = std::make_unique<CXmlDocument>();
    EXPECT_TRUE(document->Parse(text.data(), text.size())) << XmlLastError().message << "\n" << text;
    return document;
}

std::string Written(const CXmlNode& node) {
    std::string out;
    XmlWrite(node, out);
    return out;
}

/// The data of the first text child of the document element.
std::string RootText(const std::string& text) {
    // The document is freed when this function returns, which is why the text is handed out as a
    // copy and not as a reference.
    auto document = ParseOk(text);
    CXmlNode* root = document->DocumentElement();
    return root && root->FirstChild() ? root->FirstChild()->Data() : "<none>";
}

}  // namespace

TEST(XmlDom, ParseBuildsTheTree) {
    auto document = ParseOk(
        "<?xml version='1.0'?>\n<!-- head -->\n<Obj a='1' b=\"two\"><Name>x</Name>"
        "<!--note--><Data>1 2</Data>tail</Obj>");
    // The XML declaration makes no node, so the comment is the first child. The line break after
    // it makes none either, and the root follows directly.
    CXmlNode* head = document->FirstChild();
    ASSERT_EQ(head->Type(), XML_COMMENT_NODE);
    EXPECT_EQ(head->Data(), " head ");
    CXmlNode* root = document->DocumentElement();
    ASSERT_EQ(root, head->NextSibling());
    EXPECT_EQ(root->Name(), "Obj");
    EXPECT_EQ(root->Parent(), document.get());
    EXPECT_EQ(root->OwnerDocument(), document.get());
    EXPECT_EQ(document->OwnerDocument(), nullptr);
    ASSERT_EQ(root->Attributes().size(), 2u);
    EXPECT_EQ(*root->GetAttribute("b"), "two");
    EXPECT_EQ(root->GetAttribute("c"), nullptr);

    CXmlNodeList all = root->ChildNodes();
    ASSERT_EQ(all.Length(), 4u);
    EXPECT_EQ(all.Item(0)->Name(), "Name");
    EXPECT_EQ(all.Item(1)->Type(), XML_COMMENT_NODE);
    EXPECT_EQ(all.Item(3)->Type(), XML_TEXT_NODE);
    EXPECT_EQ(all.Item(3)->Data(), "tail");
    // An index past the end gives null instead of failing.
    EXPECT_EQ(all.Item(4), nullptr);
    EXPECT_EQ(all.Item(2)->PreviousSibling(), all.Item(1));
    // With a type filter the positions are counted among matching nodes only: Data is item 2 of
    // the full list but item 1 here.
    CXmlNodeList elements = root->ChildNodes(XML_ELEMENT_NODE);
    EXPECT_EQ(elements.TypeFilter(), XML_ELEMENT_NODE);
    ASSERT_EQ(elements.Length(), 2u);
    EXPECT_EQ(elements.Item(1)->Name(), "Data");
    EXPECT_EQ(elements.Item(1)->FirstChild()->Data(), "1 2");
}

TEST(XmlDom, InternalSubsetEntitiesExpandAndExternalDtdIsNotRead) {
    // The named DTD does not exist; its absence must not matter.
    const std::string catalog =
        "<?xml version='1.0'?>\n<!DOCTYPE Catalog SYSTEM 'catalog.dtd'\n[\n"
        " <!-- button numbers -->\n <!ENTITY ID_DATA_SOIL '301'>\n]>\n"
        "<Catalog><Btn>&ID_DATA_SOIL;</Btn></Catalog>";
    auto document = ParseOk(catalog);
    CXmlNode* root = document->DocumentElement();
    EXPECT_EQ(document->FirstChild(), root) << "comments of the internal subset are no nodes";
    EXPECT_EQ(root->FirstChild()->FirstChild()->Data(), "301");

    const std::string object =
        "<!DOCTYPE Obj\n[\n <!ENTITY und '&#x5F;'><!-- '_' -->\n <!ENTITY per '&#x25;'><!-- '%' -->\n] >\n"
        "\r\n<Obj><Name>SOIL&und;PTR &per;</Name></Obj>";
    // Text and expanded entities have to end up in one text node, since only the first child is
    // read. The space before the closing bracket of the DOCTYPE and the CR LF after it must be
    // accepted.
    EXPECT_EQ(ParseOk(object)->DocumentElement()->FirstChild()->FirstChild()->Data(), "SOIL_PTR %");
}

TEST(XmlDom, RefusesEntitiesItCannotResolve) {
    // A recognisable word in a real file: if the parser ever opened the external entity, the word
    // would appear in the written tree.
    std::string secret = testenv::WriteFile("secret.txt", "SECRET");
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM 'file://" + secret + "'>]><a>&x;</a>",
         "external entity"},
        {"declared only in the unread DTD", "<!DOCTYPE a SYSTEM 'a.dtd'><a>&x;</a>", "undefined entity &x;"},
        {"declared nowhere", "<a>&x;</a>", "undefined entity"},
    };
    for (const auto& c : cases) {
        CXmlDocument document;
        EXPECT_FALSE(document.Parse(c.text.data(), c.text.size())) << c.what;
        EXPECT_NE(XmlLastError().message.find(c.message), std::string::npos) << c.what << ": " << XmlLastError().message;
        // The tree is written although parsing failed, because nodes built before the error are
        // kept and could hold the file's content.
        std::string out;
        XmlWrite(document, out);
        EXPECT_EQ(out.find("SECRET"), std::string::npos) << c.what;
    }
}

TEST(XmlDom, EntityExpansionIsBounded) {
    std::string text = "<!DOCTYPE a [<!ENTITY e0 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'>";
    // Each level names the one before it ten times, so e11 would expand to 10 to the power of 11
    // copies of e0 from an input of a few kilobytes.
    for (int i = 1; i < 12; ++i) {
        std::string prev = "&e" + std::to_string(i - 1) + ";";
        std::string value;
        for (int k = 0; k < 10; ++k) value += prev;
        text += "<!ENTITY e" + std::to_string(i) + " '" + value + "'>";
    }
    text += "]><a>&e11;</a>";
    auto start = std::chrono::steady_clock::now();
    CXmlDocument document;
    EXPECT_FALSE(document.Parse(text.data(), text.size()));
    EXPECT_NE(XmlLastError().message.find("amplification"), std::string::npos) << XmlLastError().message;
    // The generous time limit only separates an early stop from a parser that works through the
    // whole expansion.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(XmlDom, BytesAbove0x7FRoundTrip) {
    std::string all;
    // The counter is an int because a char could not count past 0xFF and the loop would not end.
    for (int b = 0x80; b <= 0xFF; ++b) all += static_cast<char>(b);
    std::string refs;
    for (int b = 0x80; b <= 0xFF; ++b) {
        // Six characters such as &#xFF; and the terminating zero need 7 bytes.
        char ref[8];
        std::snprintf(ref, sizeof ref, "&#x%02X;", b);
        refs += ref;
    }
    // The model holds bytes, not characters. Raw input bytes are taken over as they are even when
    // they are no valid UTF-8 and UTF-8 is declared. A reference up to 0xFF gives that single
    // byte, whereas a larger one gives its UTF-8 sequence: 0x263A becomes E2 98 BA.
    struct Case {
        const char* what;
        std::string text;
        std::string bytes;
    } cases[] = {
        {"raw bytes, declared UTF-8", "<?xml version='1.0' encoding='UTF-8'?><a>" + all + "</a>", all},
        {"raw bytes, no declaration", "<a>" + all + "</a>", all},
        {"character references", "<a>" + refs + "</a>", all},
        {"character references, declared ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?><a>" + refs + "</a>",
         all},
        {"UTF-8 text stays its bytes", "<a>\xC3\xA9t\xC3\xA9</a>", "\xC3\xA9t\xC3\xA9"},
        {"references above U+00FF become UTF-8", "<a>&#x263A;</a>", "\xE2\x98\xBA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RootText(c.text), c.bytes) << c.what;
        // The same bytes go in once as an attribute and once as a text node, since the two are
        // escaped by different rules.
        auto document = ParseOk("<a t='" + c.bytes + "'/>");
        document->DocumentElement()->AppendChild(document->CreateTextNode(c.bytes));
        std::string out = Written(*document);
        // The loop variable is unsigned because a signed char would make every high byte negative,
        // and the check would always pass.
        for (unsigned char ch : out) EXPECT_LT(ch, 0x80u) << c.what << ": the writer writes ASCII";
        auto again = ParseOk(out);
        EXPECT_EQ(*again->DocumentElement()->GetAttribute("t"), c.bytes) << c.what;
        EXPECT_EQ(again->DocumentElement()->FirstChild()->Data(), c.bytes) << c.what;
    }
    std::string out = Written(*ParseOk("<a>" + all + "</a>"));
    // The lowest and the highest of these bytes show the written form, one reference per byte with
    // two uppercase hexadecimal digits.
    EXPECT_NE(out.find("&#x80;"), std::string::npos);
    EXPECT_NE(out.find("&#xFF;"), std::string::npos);
}

TEST(XmlDom, ParseErrorsCarryExpatsTextAndKeepWhatWasBuilt) {
    // Lines and columns count from 1. In the first row the closing tag starts at column 8, and the
    // position reported is that of its name, column 10.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"<a><b>x</a>", "mismatched tag at line 1, column 10"},
        {"<a>\n<b>", "no element found at line 2"},
        {"<a x='1' x='2'/>", "duplicate attribute"},
        {"", "no element found"},
        {"<a/><b/>", "junk after document element"},
    };
    for (const auto& c : cases) {
        CXmlDocument document;
        EXPECT_FALSE(document.Parse(c.text, std::strlen(c.text))) << c.text;
        EXPECT_NE(XmlLastError().message.find(c.message), std::string::npos) << c.text << ": " << XmlLastError().message;
        EXPECT_NE(XmlLastError().code, 0);
    }
    CXmlDocument partial;
    const char text[] = "<a><b>kept</b><c></a>";
    // One is subtracted so that the terminating zero is not parsed as part of the document.
    EXPECT_FALSE(partial.Parse(text, sizeof text - 1));
    ASSERT_NE(partial.DocumentElement(), nullptr);
    EXPECT_EQ(partial.DocumentElement()->FirstChild()->FirstChild()->Data(), "kept");

    CXmlDocument fine;
    // Runs right after a failed parse, so a code of 0 proves that the old error was reset.
    EXPECT_TRUE(fine.Parse("<a/>", 4));
    EXPECT_EQ(XmlLastError().code, 0) << "a success clears the last error";
}

TEST(XmlDom, LoadFileReportsTheFileError) {
    CXmlDocument document;
    std::string missing = testenv::Root() + "/none.xml";
    EXPECT_FALSE(document.LoadFile(missing));
    // For a file that cannot be opened the code is the errno value, and the message ends with the
    // path.
    EXPECT_EQ(XmlLastError().code, ENOENT);
    EXPECT_EQ(XmlLastError().message, "No such file or directory: uri=" + missing);
    std::string path = testenv::WriteFile("bom.xml", "\xEF\xBB\xBF<a>b</a>");
    // The document whose load has just failed is used again. The three bytes of the byte order
    // mark must be skipped and not end up as text before the root.
    EXPECT_TRUE(document.LoadFile(path)) << XmlLastError().message;
    EXPECT_EQ(document.DocumentElement()->FirstChild()->Data(), "b");
}

TEST(XmlDom, WriterEscapesWhatMarkupNeeds) {
    // Quotes need escaping only inside an attribute. A raw CR would be read back as a line feed,
    // so it is written as a reference everywhere. Line feed and tab are turned into spaces when an
    // attribute is read, so there they become references too, while in text they stay.
    struct Case {
        const char* data;
        const char* asText;
        const char* asAttribute;
    } cases[] = {
        {"a&b<c>d", "a&amp;b&lt;c&gt;d", "a&amp;b&lt;c&gt;d"},
        {"say \"hi\" it's", "say \"hi\" it's", "say &quot;hi&quot; it's"},
        {"l1\r\nl2\tx", "l1&#xD;\nl2\tx", "l1&#xD;&#xA;l2&#x9;x"},
        {"]]>", "]]&gt;", "]]&gt;"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        CXmlDocument document;
        CXmlNode* e = document.AppendChild(document.CreateElement("e"));
        e->SetAttribute("v", c.data);
        e->AppendChild(document.CreateTextNode(c.data));
        EXPECT_EQ(Written(*e), std::string("<e v=\"") + c.asAttribute + "\">" + c.asText + "</e>") << c.data;
        auto again = ParseOk(Written(document));
        EXPECT_EQ(*again->DocumentElement()->GetAttribute("v"), c.data);
        // An empty text node writes nothing, so reading it back gives an element without children;
        // hence the test for null.
        CXmlNode* text = again->DocumentElement()->FirstChild();
        EXPECT_EQ(text ? text->Data() : "", c.data);
    }
}

TEST(XmlDom, WritesDocumentsAndSubtrees) {
    auto document = ParseOk("<!--c--><Obj><Sub></Sub><Sub/><!-- x --><Name>n</Name></Obj>");
    // A declaration comes first and each node at the top level ends with a line break. Inside the
    // root no white space is added, as it would become text on the next parse. The short form of
    // an empty element is written out as two tags.
    EXPECT_EQ(Written(*document),
              "<?xml version=\"1.0\"?>\n<!--c-->\n<Obj><Sub></Sub><Sub></Sub><!-- x --><Name>n</Name></Obj>\n");
    CXmlNode* name = document->DocumentElement()->LastChild();
    EXPECT_EQ(Written(*name), "<Name>n</Name>") << "a subtree is written alone, without its siblings";
    EXPECT_EQ(Written(*name->FirstChild()), "n");
}

TEST(XmlDom, EditingKeepsTheTreeSound) {
    CXmlDocument document;
    CXmlNode* root = document.AppendChild(document.CreateElement("root"));
    CXmlNode* a = root->AppendChild(document.CreateElement("a"));
    CXmlNode* b = root->AppendChild(document.CreateElement("b"));
    CXmlNode* c = root->AppendChild(document.CreateElement("c"));

    // Removing a child hands its ownership to the caller. While taken holds it, the raw pointer b
    // stays valid.
    std::unique_ptr<CXmlNode> taken = root->RemoveChild(b);
    ASSERT_EQ(taken.get(), b);
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(a->NextSibling(), c);
    EXPECT_EQ(c->PreviousSibling(), a);
    // Asking to remove a node that is no child of this one gives null and does not throw.
    EXPECT_EQ(root->RemoveChild(b), nullptr) << "not a child any more";
    EXPECT_EQ(a->RemoveChild(c), nullptr) << "not a child of that node";

    // A detached subtree moved into another document joins that document.
    CXmlNode* inner = b->AppendChild(document.CreateElement("inner"));
    CXmlDocument other;
    CXmlNode* otherRoot = other.AppendChild(other.CreateElement("r"));
    otherRoot->AppendChild(std::move(taken));
    EXPECT_EQ(b->OwnerDocument(), &other);
    EXPECT_EQ(inner->OwnerDocument(), &other);

    // A node cannot become its own ancestor, a document no child, text no parent.
    std::unique_ptr<CXmlNode> subtree = otherRoot->RemoveChild(b);
    // The node inner lies inside the subtree being appended, so accepting it would close a cycle
    // in which nodes own each other. Neither b nor inner is used after this call.
    EXPECT_THROW(inner->AppendChild(std::move(subtree)), CInvalidArgException);
    EXPECT_THROW(root->AppendChild(std::make_unique<CXmlDocument>()), CInvalidArgException);
    CXmlNode* text = root->AppendChild(document.CreateTextNode("t"));
    EXPECT_THROW(text->AppendChild(document.CreateElement("x")), CInvalidArgException);
    EXPECT_THROW(root->AppendChild(nullptr), CInvalidArgException);

    // Setting k twice must replace its value. Had a second entry been stored, one would be left
    // after the removal and the size would be 2.
    root->SetAttribute("k", "1");
    root->SetAttribute("k", "2");
    root->SetAttribute("j", "3");
    root->RemoveAttribute("k");
    ASSERT_EQ(root->Attributes().size(), 1u);
    EXPECT_EQ(root->Attributes()[0].first, "j");

    root->RemoveChildren();
    // Both ends of the child list have to be reset, otherwise a later append would link behind a
    // node that is gone.
    EXPECT_EQ(root->FirstChild(), nullptr);
    EXPECT_EQ(root->LastChild(), nullptr);
}

TEST(XmlDom, DeepNestingNeedsNoDeepStack) {
    // At this depth one call frame per level could exhaust the stack. Parsing, writing and, at the
    // end of the test, freeing the document therefore have to work without recursion.
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<d>";
    text += "x";
    for (int i = 0; i < depth; ++i) text += "</d>";
    auto document = ParseOk(text);
    std::string out = Written(*document->DocumentElement());
    EXPECT_EQ(out, text);
}

TEST(XmlDom, NodesOutliveTheThreadThatMadeThemAndMayBeFreedOnAnother) {
    std::string text = "<r>";
    for (int i = 0; i < 3000; ++i) text += "<p n=\"" + std::to_string(i) + "\">v</p>";  // several slabs
    text += "</r>";
    std::unique_ptr<CXmlDocument> madeElsewhere;
    // The thread that made the nodes has ended before they are read, so their memory must not
    // belong to that thread.
    std::thread([&] { madeElsewhere = ParseOk(text); }).join();
    EXPECT_EQ(Written(*madeElsewhere->DocumentElement()), text);
    madeElsewhere.reset();

    auto madeHere = ParseOk(text);
    // The root is taken out first, so freeing the document on the other thread must leave this
    // subtree and its memory alone.
    std::unique_ptr<CXmlNode> detached = madeHere->RemoveChild(madeHere->DocumentElement());
    std::thread([&] { madeHere.reset(); }).join();
    EXPECT_EQ(Written(*detached), text);  // a detached node does not depend on its document
    std::thread([&] { detached.reset(); }).join();
    EXPECT_EQ(Written(*ParseOk(text)->DocumentElement()), text);  // freed slabs serve the next document
}

TEST(XmlDom, EachKindOfNodeHasItsNameAndData) {
    auto document = ParseOk("<r>t<!--c--></r>");
    CXmlNode* root = document->DocumentElement();
    CXmlNode* text = root->FirstChild();
    CXmlNode* comment = text->NextSibling();
    // Name and Data are valid for every kind of node: kinds without a tag give a fixed name with a
    // hash sign, and kinds without text give empty data.
    const struct {
        const CXmlNode* node;
        const char* name;
        const char* data;
    } cases[] = {{document.get(), "#document", ""}, {root, "r", ""}, {text, "#text", "t"}, {comment, "#comment", "c"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.node->Name(), c.name);
        EXPECT_EQ(c.node->Data(), c.data) << c.name;
    }
    text->SetData("u");
    comment->SetData("d");
    EXPECT_EQ(Written(*root), "<r>u<!--d--></r>");
    // Only text and comment nodes accept data. Elements and documents refuse it with an exception.
    EXPECT_THROW(root->SetData("x"), CInvalidArgException);
    EXPECT_THROW(document->SetData("x"), CInvalidArgException);
    EXPECT_EQ(root->Name(), "r") << "a refused data leaves the tag alone";
}

TEST(XmlDom, FreeingOneDocumentLeavesNodesOfAnotherInTheSameSlabs) {
    // Nodes of two documents made by turns share slabs; freeing one document, and then
    // parsing enough to take every free slab, must not touch the other.
    CXmlDocument kept;
    auto freed = std::make_unique<CXmlDocument>();
    CXmlNode* keptRoot = kept.AppendChild(kept.CreateElement("k"));
    CXmlNode* freedRoot = freed->AppendChild(freed->CreateElement("f"));
    std::string expected = "<k>";
    // The strict alternation mixes nodes of both documents throughout the memory blocks, instead
    // of giving each document blocks of its own.
    for (int i = 0; i < 4000; ++i) {
        const std::string n = std::to_string(i);
        keptRoot->AppendChild(kept.CreateElement("e" + n))->AppendChild(kept.CreateTextNode("v" + n));
        freedRoot->AppendChild(freed->CreateElement("g" + n))->AppendChild(freed->CreateTextNode("w" + n));
        expected += "<e" + n + ">v" + n + "</e" + n + ">";
    }
    expected += "</k>";
    // Frees a single node on its own before the rest goes with the document, so both ways of
    // giving memory back are used.
    freedRoot->FirstChild()->RemoveChildren();
    freed.reset();
    std::string filler = "<r>";
    // Makes 40,000 nodes, far more than the roughly 8,000 just freed, so the freed memory is
    // really taken again.
    for (int i = 0; i < 20000; ++i) filler += "<p>x</p>";
    filler += "</r>";
    auto reuse = ParseOk(filler);
    // The kept tree is compared only now, after the reuse; a block returned too early would show
    // as overwritten names or text.
    EXPECT_EQ(Written(*keptRoot), expected);
}
