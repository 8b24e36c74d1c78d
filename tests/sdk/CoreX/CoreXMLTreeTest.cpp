/*
 * Exercises an XML tree reader from raw bytes to readable text: which documents parse, which nodes
 * they yield, and how names, attributes and text are looked up. Tests parse a literal into a
 * document, wrap its root in a CoreXMLTree and step down with GetElement, keeping the document in
 * a local while trees and strings taken from it are in use. Failures are checked on two sides, the
 * returned value with its cleared output and the text caught by a log capture. A capture is made
 * just before the calls it judges, since earlier ones may log as well.
 */
#include "CoreX/CoreXMLTree.h"

#include "LogCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Null means the document was refused, so callers test the pointer before they ask for Root(). The
// size is passed along because the bytes may hold zeros or be empty.
std::unique_ptr<CoreXMLDocument> Parse(const std::string& xml, bool skipWhitespace = true)
{
    return CoreXMLDocument::CreateFromData(xml.data(), xml.size(), skipWhitespace);
}

using LogWatch = TessamoTest::LogCapture;

std::string UTF8(CFStringRef string)
{
    return CFStandIn::StringToUTF8(string);
}

// The readable text of the first <content> element of a small document.
std::string ContentText(const std::string& inner, bool recursive = true, bool skipWs = true)
{
    const auto document = Parse("<entry><content>" + inner + "</content></entry>", skipWs);
    // The marker equals no expected text, so a refused document shows up as a plain mismatch
    // instead of a null dereference.
    if (!document)
        return "<not parsed>";
    const CoreXMLTree content =
        CoreXMLTree(document->Root()).GetElement("entry").GetElement("content");
    std::string text;
    EXPECT_TRUE(content.GetEntityText(recursive, text));
    return text;
}

TEST(CoreXMLTreeReadableText, MixedContentReadsAsText)
{
    struct Case {
        const char* inner;
        const char* text;
    };
    // References are decoded once: "&amp;lt;" becomes "&lt;" and not "<". A name outside the known
    // set leaves just its letters, so "&nbsp;" reads "nbsp". Line-break elements give "\r\n" and
    // drop their own content, while "\r\n" or a lone "\r" in the source becomes "\n". Paragraphs
    // are joined with nothing between them.
    const std::vector<Case> cases = {
        {"a<br/>b", "a\r\nb"},
        {"a<BR/>b", "a\r\nb"},
        {"a<Hr>ignored</Hr>b", "a\r\nb"},
        {"&amp;lt;", "&lt;"},
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"&lt;&gt;&quot;&amp;&apos;&LT;", "<>\"&'<"},
        {"it&rsquo;s &lsquo;x", "it\xE2\x80\x99s \xE2\x80\x98x"},
        {"&nbsp;&copy;", "nbspcopy"},
        {"&#233;&#xE9;&#xe9;", "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"x<![CDATA[<raw> & ]]>y", "x<raw> & y"},
        {"a<!--note-->b", "anoteb"},
        {"<p>one<br/>two</p><p>three</p>", "one\r\ntwothree"},
        {"<b>x</b>", "x"},
        {"a=1;&lt;br /&gt;b=2;", "a=1;<br />b=2;"},
        {"a=1;\r\nb=2;\rc=3;", "a=1;\nb=2;\nc=3;"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        EXPECT_EQ(ContentText(c.inner), c.text);
    }
}

TEST(CoreXMLTreeReadableText, RecursionWhiteSpaceAndEmptyElements)
{
    // Without recursion, text inside child elements is left out, and here there is no other text.
    EXPECT_EQ(ContentText("<b>x</b>", false), "");
    // The blank between the two elements is a node of its own. It survives only if the parser was
    // told to keep white space, which is why the next line yields "xy".
    EXPECT_EQ(ContentText("<b>x</b> <i>y</i>", true, false), "x y");
    EXPECT_EQ(ContentText("<b>x</b> <i>y</i>", true, true), "xy");

    const LogWatch log;
    // An element with no children that is not a line break adds no text, but it is logged with its
    // type, 2 for an element, and its name.
    EXPECT_EQ(ContentText("a<img src='p.png'/>b"), "ab");
    EXPECT_NE(log.Text().find("CoreXMLTree:CoreXMLTree::GetElementEntityText unknown element "
                              "with zero children tree_ref:"),
              std::string::npos);
    EXPECT_NE(log.Text().find("node_type:2 children:0\nnode_value:img\n"), std::string::npos);
}

TEST(CoreXMLTreeElements, ElementTextJoinsTextAndEntityRuns)
{
    struct Case {
        const char* entry;
        bool found;
        const char* text;
        bool logged;
    };
    // The value is the leading run of text, CDATA and references. The first node of another kind
    // ends it and is logged: "first<!--c-->second" gives "first", and "a<b>bold</b>c" gives "a".
    // An element that exists but is empty is not found and is logged, while an absent one is not
    // found in silence.
    const std::vector<Case> cases = {
        {"<title>Alpha</title>", true, "Alpha", false},
        {"<title>Tom &amp; Jerry</title>", true, "Tom & Jerry", false},
        {"<title>&amp; Co &#233;</title>", true, "& Co \xC3\xA9", false},
        {"<title><![CDATA[x & y]]></title>", true, "x & y", false},
        {"<title>first<!--c-->second</title>", true, "first", true},
        {"<title>a<b>bold</b>c</title>", true, "a", true},
        {"<title/>", false, "", true},
        {"<summary>no title</summary>", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const auto document = Parse(std::string("<entry>") + c.entry + "</entry>");
        ASSERT_TRUE(document);
        const CoreXMLTree entry = CoreXMLTree(document->Root()).GetElement("entry");
        const LogWatch log;
        // The old content shows that the output is overwritten on failure too, and does not keep
        // an earlier value.
        std::string text = "stale";
        EXPECT_EQ(entry.GetElementChildTextValue("title", 0, text), c.found);
        EXPECT_EQ(text, c.text);
        // Compared both ways, so an unexpected report fails the case just as a missing one does.
        EXPECT_EQ(log.Text().find("VERIFY FAILED") != std::string::npos, c.logged);
    }
}

TEST(CoreXMLTreeElements, NamesMatchWithoutRegardToCase)
{
    const auto document = Parse("<?xml version='1.0'?><FEED><Entry><Title>A</Title></Entry>"
                                "<ENTRY/><entry/><other/></FEED>");
    ASSERT_TRUE(document);
    const CoreXMLTree root(document->Root());
    const CoreXMLTree feed = root.GetElement("feed");
    ASSERT_TRUE(feed.IsValid());
    // Entry, ENTRY and entry all match, which makes 3. A null name matches every child element, so
    // "other" brings the count to 4.
    EXPECT_EQ(feed.GetElementCount("entry"), 3u);
    EXPECT_EQ(feed.GetElementCount(nullptr), 4u);
    EXPECT_TRUE(feed.HasElement("eNtRy", 2));
    EXPECT_TRUE(feed.GetElement("entry", 1).IsNodeTypeValue(kCFXMLNodeTypeElement, "ENTRY"));

    std::string value;
    // The value of an element is its name as the document spells it, "Title", and not the text "A"
    // inside it.
    EXPECT_TRUE(feed.GetElement("entry").GetElementValue("title", 0, value));
    EXPECT_EQ(value, "Title");

    const LogWatch log;
    // Probing past the last match is a normal question: an invalid tree or false comes back and
    // nothing is logged.
    EXPECT_FALSE(feed.GetElement("entry", 5).IsValid());
    EXPECT_FALSE(feed.HasElement("entry", 3));
    EXPECT_EQ(log.Text(), "");

    // A name that is not UTF-8 matches nothing (it is reported), never everything.
    EXPECT_EQ(feed.GetElementCount("\xFF"), 0u);
    EXPECT_NE(log.Text().find("VERIFY FAILED"), std::string::npos);
}

TEST(CoreXMLTreeElements, MissingElementsAreReportedWhereTheReaderExpectsThem)
{
    const auto document = Parse("<entry/>");
    ASSERT_TRUE(document);
    const CoreXMLTree entry = CoreXMLTree(document->Root()).GetElement("entry");
    const LogWatch log;
    std::string text = "stale";
    // Unlike GetElement, which quietly returns an invalid tree, this call counts a missing element
    // as an error. It logs the failed check and empties the output.
    EXPECT_FALSE(entry.GetElementValue("title", 0, text));
    EXPECT_EQ(text, "");
    EXPECT_NE(log.Text().find(" code : element.IsValid()"), std::string::npos);
    EXPECT_FALSE(entry.GetElementEntityText("content", 0, text));

    // A default-made tree wraps no node, and each question still gets a harmless answer. Its type
    // reads as "any", yet IsNodeType refuses even that type, so an invalid tree matches no type
    // test.
    const CoreXMLTree empty;
    EXPECT_EQ(empty.GetNodeType(), kCFXMLNodeTypeAny);
    EXPECT_FALSE(empty.IsNodeType(kCFXMLNodeTypeAny));
    EXPECT_EQ(empty.GetChildCount(), 0u);
    EXPECT_FALSE(empty.GetElement("x").IsValid());
    EXPECT_FALSE(empty.GetNodeValue(text));
    EXPECT_EQ(empty.GetEntityText(true), nullptr);
    EXPECT_NE(log.Text().find(" code : IsValid()"), std::string::npos);
}

TEST(CoreXMLTreeNodes, KindsAndStringsInDocumentOrder)
{
    const auto document = Parse("<?xml version='1.0'?>\n<!DOCTYPE feed [<!ENTITY e 'x'>]>\n"
                                "<!--top--><?style sheet?><feed>a &amp; b<![CDATA[c]]> <i/>"
                                "</feed>",
                                false);
    ASSERT_TRUE(document);
    struct Node {
        CFXMLNodeTypeCode type;
        const char* string;
    };
    // A failed ASSERT leaves only this lambda, not the test around it. The count is compared first
    // so that the loop does not ask for children that are not there.
    const auto expectChildren = [](const CoreXMLTree& parent, const std::vector<Node>& expected) {
        ASSERT_EQ(parent.GetChildCount(), expected.size());
        for (uint32_t i = 0; i < expected.size(); ++i) {
            const CoreXMLTree child = parent.GetChild(i);
            std::string value;
            EXPECT_EQ(child.GetNodeType(), expected[i].type) << i;
            EXPECT_TRUE(child.GetNodeValue(value));
            EXPECT_EQ(value, expected[i].string) << i;
        }
    };
    const CoreXMLTree root(document->Root());
    EXPECT_EQ(root.GetNodeType(), kCFXMLNodeTypeDocument);
    // The line breaks between the top-level nodes do not appear as children, although this parse
    // keeps white space. Inside the root element the blank after the CDATA section does become a
    // node.
    expectChildren(root, {{kCFXMLNodeTypeProcessingInstruction, "xml"},
                          {kCFXMLNodeTypeDocumentType, "feed"},
                          {kCFXMLNodeTypeComment, "top"},
                          {kCFXMLNodeTypeProcessingInstruction, "style"},
                          {kCFXMLNodeTypeElement, "feed"}});
    const CoreXMLTree feed = root.GetElement("feed");
    expectChildren(feed, {{kCFXMLNodeTypeText, "a "},
                          {kCFXMLNodeTypeEntityReference, "amp"},
                          {kCFXMLNodeTypeText, " b"},
                          {kCFXMLNodeTypeCDATASection, "c"},
                          {kCFXMLNodeTypeWhitespace, " "},
                          {kCFXMLNodeTypeElement, "i"}});
    // Only "a " and " b" count as text; the CDATA section and the blank have types of their own.
    EXPECT_EQ(feed.GetChildCount(kCFXMLNodeTypeText), 2u);
    std::string text = "stale";
    // With a type given, the index counts only nodes of that type, so 1 means " b", the third
    // child. Entity text is gathered from a node's children, and a text node has none, hence
    // success with an empty string.
    EXPECT_TRUE(feed.GetChild(1, kCFXMLNodeTypeText).GetEntityText(true, text));
    EXPECT_EQ(text, "");
    // Node values are compared without regard to case, as element names are.
    EXPECT_TRUE(feed.GetChild(0, kCFXMLNodeTypeEntityReference).IsNodeValue("AMP"));

    std::string value;
    EXPECT_FALSE(root.GetNodeValue(value)) << "the document node has no string";
}

TEST(CoreXMLTreeNodes, TypeNames)
{
    // The named codes end at 15, so 0, 16 and -1 test just outside both ends. The negative one
    // matters because a check of the upper end alone would let it through.
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "unknown node type"},
        {1, "document"},
        {2, "element"},
        {4, "processing instruction"},
        {6, "text"},
        {7, "CDATA section"},
        {10, "entity reference"},
        {12, "whitespace"},
        {15, "attribute list declaration"},
        {16, "unknown node type"},
        {-1, "unknown node type"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_STREQ(CoreXMLTree::NodeTypeDescription(static_cast<CFXMLNodeTypeCode>(code)), name);
}

TEST(CoreXMLTreeAttributes, ReadByIndexAndByName)
{
    // In an attribute, "&amp;" and numeric references are decoded, but an unknown name stays as
    // written: "&nbsp;" keeps its ampersand and semicolon here, while in element text only its
    // letters remain.
    const auto document =
        Parse("<feed><link rel='alternate' href=\"a?b=1&amp;c=2\" title='&#233;&nbsp;x'/></feed>");
    ASSERT_TRUE(document);
    const CoreXMLTree link = CoreXMLTree(document->Root()).GetElement("feed").GetElement("link");
    // An element written in the empty-element form has its attributes like any other.
    ASSERT_EQ(link.GetAttributeCount(), 3u);

    std::string name;
    std::string value;
    // Attributes are numbered from 0 in the order they are written: rel, href, title.
    EXPECT_TRUE(link.GetAttribute(1, name, value));
    EXPECT_EQ(name, "href");
    EXPECT_EQ(value, "a?b=1&c=2");
    EXPECT_TRUE(link.GetAttribute("title", value));
    EXPECT_EQ(value, "\xC3\xA9&nbsp;x");
    EXPECT_TRUE(link.HasAttribute("rel"));
    EXPECT_FALSE(link.HasAttribute("REL")) << "attribute names are exact";

    const LogWatch log;
    // Index 3 is one past the end. Joining the two outputs checks in one go that both were
    // emptied.
    EXPECT_FALSE(link.GetAttribute(3, name, value));
    EXPECT_EQ(name + value, "");
    EXPECT_NE(log.Text().find(" code : in_attribute_n < count"), std::string::npos);
    EXPECT_FALSE(link.GetAttribute("missing", value));
    EXPECT_FALSE(link.GetAttribute(nullptr, value));

    const CoreXMLTree text = CoreXMLTree(document->Root()).GetElement("feed");
    // The link's three attributes are not children, so its child count is 0.
    EXPECT_EQ(text.GetChild(0, kCFXMLNodeTypeElement).GetChildCount(), 0u);
    EXPECT_EQ(CoreXMLTree(document->Root()).GetAttributeCount(), 0u) << "not an element";
}

// Builds elements one inside the other, so the depth equals the argument: 2 gives
// "<a><a></a></a>".
std::string Nested(int depth)
{
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml;
}

// Puts all copies side by side under one root, which raises the node count while the depth stays
// low.
std::string Repeated(const char* inner, size_t count)
{
    std::string xml = "<a>";
    for (size_t i = 0; i < count; ++i)
        xml += inner;
    return xml + "</a>";
}

TEST(CoreXMLTreeDocument, RefusesWhatItCannotReadSafely)
{
    // Taken from the default limits, so the cases at and just past the limit move along if the
    // default changes.
    const int depth = CoreXMLDocument::Limits().maxDepth;
    struct Case {
        const char* name;
        std::string xml;
        bool parsed;
    };
    // The last depth is far past the limit: a parser that recursed before checking the depth could
    // run out of stack on it.
    const std::vector<Case> cases = {
        {"not XML", "this is not a feed", false},
        {"unclosed", "<feed><entry></feed>", false},
        {"empty", "", false},
        {"no root element", "<?xml version='1.0'?><!--only a comment-->", false},
        {"two roots", "<a/><b/>", false},
        {"nested to the limit", Nested(depth), true},
        {"nested one deeper", Nested(depth + 1), false},
        {"nested far deeper", Nested(200000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogWatch log;
        const auto document = Parse(c.xml);
        EXPECT_EQ(document != nullptr, c.parsed);
        if (!c.parsed) {
            // A refusal has to leave its reason in the log under the document's own prefix, not
            // just a null pointer.
            EXPECT_NE(log.Text().find("CoreXMLDocument: "), std::string::npos);
        }
    }

    std::string huge(CoreXMLDocument::Limits().maxBytes + 1, ' ');
    // Overwrites three of the blanks instead of inserting, so the length stays one byte over the
    // limit.
    huge.replace(0, 3, "<a>");
    EXPECT_EQ(Parse(huge), nullptr);
}

TEST(CoreXMLTreeDocument, RefusesDocumentsThatAreNotWellFormed)
{
    struct Case {
        const char* name;
        std::string xml;
        bool parsed;
    };
    // Several rows come in pairs that mark where a rule ends. A byte-order mark may stand before
    // the declaration, but a blank may not. Tab, line feed and carriage return pass, while other
    // control characters fail, whether written raw or as a reference. The repeated attribute has
    // another one between its two uses, so comparing neighbours alone would miss it.
    const std::vector<Case> cases = {
        {"text after the root", "<a/>trailing", false},
        {"text before the root", "lead<a/>", false},
        {"white space, comments and instructions around the root",
         "\xEF\xBB\xBF<?xml version='1.0'?>\n<!--c--><a/>\n<!--d--><?pi x?>\n", true},
        {"bare ampersand in text", "<a>fish & chips</a>", false},
        {"ampersand without a semicolon", "<a>&amp</a>", false},
        {"bare ampersand in an attribute", "<a t='x & y'/>", false},
        {"undeclared named references are kept", "<a t='&nbsp;'>&nbsp;&rsquo;</a>", true},
        {"'<' in an attribute value", "<a t='x < y'/>", false},
        {"escaped '<' in an attribute value", "<a t='x &lt; y'/>", true},
        {"duplicated attribute", "<a t='1' u='2' t='3'/>", false},
        {"control character in text", "<a>x\x01y</a>", false},
        {"control character in an attribute", "<a t='\x1F'/>", false},
        {"control character in a comment", "<a><!--\x0B--></a>", false},
        {"control character in CDATA", "<a><![CDATA[\x0C]]></a>", false},
        {"tab, line feed and carriage return", "<a t='\t'>\r\n\t</a>", true},
        {"reference to character 0", "<a>&#0;</a>", false},
        {"reference to character 0 in an attribute", "<a t='&#x0;'/>", false},
        {"reference to a surrogate", "<a>&#xD800;</a>", false},
        {"reference to a control character", "<a>&#1;</a>", false},
        {"declaration after a comment", "<!--c--><?xml version='1.0'?><a/>", false},
        {"declaration after white space", " <?xml version='1.0'?><a/>", false},
        {"declaration inside the root", "<a><?xml version='1.0'?></a>", false},
        {"document type after the root", "<a/><!DOCTYPE a>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogWatch log;
        const auto document = Parse(c.xml);
        EXPECT_EQ(document != nullptr, c.parsed);
        if (!c.parsed) {
            EXPECT_NE(log.Text().find("CoreXMLDocument: "), std::string::npos);
        }
    }
}

TEST(CoreXMLTreeDocument, TextWithReferencesReadsTheSameBeforeAndAfterItIsWalked)
{
    const auto document = Parse("<feed><entry><content>a=1;&lt;br /&gt;&#233;b=2;&amp;</content>"
                                "<title>x</title></entry></feed>");
    ASSERT_TRUE(document);
    const CoreXMLTree entry = CoreXMLTree(document->Root()).GetElement("feed").GetElement("entry");
    const CoreXMLTree content = entry.GetElement("content");
    std::string before;
    // This read has to come before any GetChildCount or GetChild on the content element, because
    // the test compares the text before and after its children are walked.
    EXPECT_TRUE(content.GetEntityText(true, before));
    EXPECT_EQ(before, "a=1;<br />\xC3\xA9"
                      "b=2;&");
    std::string joined;
    // The child text value and the entity text agree here, as the content holds nothing but text
    // and references.
    EXPECT_TRUE(entry.GetElementChildTextValue("content", 0, joined));
    EXPECT_EQ(joined, before);

    // Walking the children one by one shows the texts and references.
    const std::vector<std::pair<CFXMLNodeTypeCode, std::string>> expected = {
        {kCFXMLNodeTypeText, "a=1;"},
        {kCFXMLNodeTypeEntityReference, "lt"},
        {kCFXMLNodeTypeText, "br /"},
        {kCFXMLNodeTypeEntityReference, "gt"},
        {kCFXMLNodeTypeText, "\xC3\xA9"
                             "b=2;"},
        {kCFXMLNodeTypeEntityReference, "amp"},
    };
    // Named references get a node each, but the numeric "&#233;" is folded into the text after it,
    // which makes six children and not seven.
    ASSERT_EQ(content.GetChildCount(), expected.size());
    for (uint32_t i = 0; i < expected.size(); ++i) {
        std::string value;
        EXPECT_EQ(content.GetChild(i).GetNodeType(), expected[i].first) << i;
        EXPECT_TRUE(content.GetChild(i).GetNodeValue(value));
        EXPECT_EQ(value, expected[i].second) << i;
    }
    std::string after;
    EXPECT_TRUE(content.GetEntityText(true, after));
    EXPECT_EQ(after, before);
    // Walking the children of one element must leave its sibling in place.
    EXPECT_EQ(entry.GetElementCount("title"), 1u);
}

TEST(CoreXMLTreeDocument, EachLimitHoldsAtItsBoundary)
{
    CoreXMLDocument::Limits limits;
    limits.maxBytes = 64;
    limits.maxDepth = 3;
    limits.maxNodes = 10; // the document node and nine more
    struct Case {
        const char* name;
        std::string xml;
        bool parsed;
    };
    // Each row aims at one limit and stays within the others. The tags take 7 bytes, so 57 letters
    // make 64 and 58 make 65. With the document node and the root counted, 8 empty elements make
    // 10 nodes and 9 make 11. References inside a text count towards the limit as well, so nine of
    // them are also refused.
    const std::vector<Case> cases = {
        {"64 bytes", "<a>" + std::string(57, 'x') + "</a>", true},
        {"65 bytes", "<a>" + std::string(58, 'x') + "</a>", false},
        {"3 deep", Nested(3), true},
        {"4 deep", Nested(4), false},
        {"10 nodes", Repeated("<b/>", 8), true},
        {"11 nodes", Repeated("<b/>", 9), false},
        {"11 nodes of references in one text", Repeated("&e;", 9), false},
        {"11 nodes in text and references", Repeated("x&e;", 5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document =
            CoreXMLDocument::CreateFromData(c.xml.data(), c.xml.size(), true, limits);
        EXPECT_EQ(document != nullptr, c.parsed);
    }
}

TEST(CoreXMLTreeDocument, EncodingsAndBadBytes)
{
    // UTF-16 little-endian with a byte-order mark.
    std::string utf16 = "\xFF\xFE";
    // Writes the low byte of each unit first, as the mark promises: U+00E9 becomes E9 00. The zero
    // bytes are why the length is passed on and not measured from the text.
    for (char16_t unit : std::u16string(u"<f>\u00E9</f>")) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    const auto wide = CoreXMLDocument::CreateFromData(utf16.data(), utf16.size(), true);
    ASSERT_TRUE(wide);
    std::string text;
    EXPECT_TRUE(CoreXMLTree(wide->Root()).GetElementChildTextValue("f", 0, text));
    EXPECT_EQ(text, "\xC3\xA9");

    // Bytes that are not UTF-8 read as U+FFFD, so every string handed out is UTF-8.
    const auto bad = Parse("<f a='\xC0\xAF'>x\xFFy</f>");
    ASSERT_TRUE(bad);
    const CoreXMLTree f = CoreXMLTree(bad->Root()).GetElement("f");
    EXPECT_TRUE(f.GetEntityText(true, text));
    EXPECT_EQ(text, "x\xEF\xBF\xBDy");
    EXPECT_TRUE(f.GetAttribute("a", text));
    EXPECT_EQ(text, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(CoreXMLTreeStrings, CoreFoundationFacesAnswerAsTheUTF8Ones)
{
    // The literal is split after the escape because a hex escape takes in all hex digits that
    // follow, and the "b" and "e" of the name would be read as part of it.
    const auto document = Parse("<feed><\xC3\x9C"
                                "ber/><entry><title>Tom &amp; Jerry</title>"
                                "<content>a<br/>b &rsquo;</content>"
                                "<link href='x'/></entry></feed>");
    ASSERT_TRUE(document);
    const CoreXMLTree feed = CoreXMLTree(document->Root()).GetElement("feed");
    const CoreXMLTree entry = feed.GetElement("entry");

    // Names fold case beyond ASCII.
    EXPECT_TRUE(feed.HasElement("\xC3\xBC"
                                "BER"));

    // Strings of the tree: not retained, alive with the document.
    const CFStringRef title = entry.GetElementChildTextValue("title", 0);
    EXPECT_EQ(UTF8(title), "Tom & Jerry");
    // Comparing pointers shows that the text joined from "Tom ", the reference and " Jerry" is
    // kept, and not built anew on each call.
    EXPECT_EQ(entry.GetElementChildTextValue("title", 0), title) << "the same string each time";
    EXPECT_EQ(entry.GetElementChildTextValue("summary", 0), nullptr);
    EXPECT_EQ(UTF8(entry.GetElementValue("TITLE", 0)), "title");
    EXPECT_TRUE(entry.GetElement("title").IsNodeTypeValue(kCFXMLNodeTypeElement, CFSTR("Title")));

    // New strings: the caller releases them.
    const CFStringRef content = entry.GetElementEntityText("content", 0);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(UTF8(content), "a\r\nb \xE2\x80\x99");
    // A count of 1 means the caller holds the sole reference, so the single release below is
    // enough.
    EXPECT_EQ(CFGetRetainCount(content), 1);
    CFRelease(content);
    EXPECT_EQ(entry.GetElementEntityText("missing", 0), nullptr);

    const CoreXMLTree link = entry.GetElement("link");
    CFStringRef value = nullptr;
    EXPECT_TRUE(link.GetAttribute(CFSTR("href"), value));
    EXPECT_EQ(UTF8(value), "x");
    EXPECT_TRUE(link.HasAttribute(CFSTR("href")));
    EXPECT_FALSE(link.HasAttribute(CFSTR("HREF")));
    CFStringRef name = nullptr;
    EXPECT_TRUE(link.GetAttribute(0, name, value));
    EXPECT_EQ(UTF8(name) + "=" + UTF8(value), "href=x");
    // The link has one attribute, so index 1 is past the end, and the name left from the call
    // before is reset to null.
    EXPECT_FALSE(link.GetAttribute(1, name, value));
    EXPECT_EQ(name, nullptr);

    const LogWatch log;
    EXPECT_EQ(CoreXMLTree(document->Root()).GetNodeValue(), nullptr);
    // The cast picks the CFStringRef overload, since a bare nullptr would fit the C string one
    // too.
    EXPECT_FALSE(entry.IsNodeValue(static_cast<CFStringRef>(nullptr)));
    EXPECT_NE(log.Text().find(" code : in_node_value != nullptr"), std::string::npos);

    std::string text = "stale";
    // A null string is an error and not an empty text: the call fails, logs the check and still
    // clears the output.
    EXPECT_FALSE(CoreXMLTree::std_stringFromCFStringRef(nullptr, text));
    EXPECT_EQ(text, "");
    EXPECT_NE(log.Text().find(" code : inStringRef"), std::string::npos);
    EXPECT_TRUE(CoreXMLTree::std_stringFromCFStringRef(CFSTR("gr\xC3\xBCn"), text));
    EXPECT_EQ(text, "gr\xC3\xBCn");
}

} // namespace
