// The nodes behind CoreXMLTree handles, and the helpers the parser and the readers share.
// Internal to CoreX.
//
// A node points into the parsed buffer, which the document keeps: nothing is copied or decoded
// while parsing. Strings are made when a reader asks for them: UTF-8 texts on every call, the
// CoreFoundation strings once (then kept by the document). Character data that holds named
// entity references is one "run" node until a reader walks that element's children one by one;
// only then is it split into its text and entity-reference nodes. Readers of whole texts
// (element text, readable text) read runs directly, so a feed is read without ever splitting.
#pragma once

#include "CoreX/CoreXMLTree.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

// How the `raw` text of a text node reads.
enum class CoreXMLTextForm : uint8_t {
    Plain,  // as written (only invalid UTF-8 is replaced)
    Decode, // holds character references
    Run,    // holds named entity references: not yet split (type is text)
};

struct CoreXMLNode {
    CFXMLNodeTypeCode type = kCFXMLNodeTypeAny;
    CoreXMLTextForm form = CoreXMLTextForm::Plain;
    bool hasString = false;
    // Elements: some child is a run not yet split.
    mutable bool hasRuns = false;
    uint32_t rawSize = 0;
    // In the document's buffer: the tag name, the text as written, the entity's name, the
    // comment, CDATA or instruction target; or a literal.
    const char* raw = nullptr;
    mutable const CoreXMLNode* firstChild = nullptr;
    mutable const CoreXMLNode* nextSibling = nullptr;
    // Elements: the parsed element, whose attributes are read on request.
    pugi::xml_node_struct* source = nullptr;
    CoreXMLDocument::Storage* storage = nullptr;
    // The node's string as a CoreFoundation string, made on first request.
    mutable CFStringRef cfString = nullptr;

    std::string_view Raw() const { return {raw, rawSize}; }
};

struct CoreXMLDocument::Storage {
    Storage();
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // A deque keeps every node at its address while the tree grows (and when runs are split).
    std::deque<CoreXMLNode> nodes;
    // The parsed document (pugi::xml_document), owner of the buffer the nodes point into.
    struct Parsed;
    std::unique_ptr<Parsed> parsed;
    // CoreFoundation strings made on request: element texts and attributes.
    std::unordered_map<const CoreXMLNode*, CFStringRef> cfTexts;
    std::unordered_map<const CoreXMLNode*, std::vector<std::pair<CFStringRef, CFStringRef>>>
        cfAttributes;
};

namespace CoreX::XMLDetail {

// `text` with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string ValidUTF8(std::string_view text);
// Appends `text` to `out` that way.
void AppendValidUTF8(std::string_view text, std::string& out);
// Appends one code point (at most U+10FFFF) as UTF-8.
void AppendUTF8(uint32_t code, std::string& out);
// True when the two UTF-8 names are equal without regard to case.
bool EqualNoCase(std::string_view a, std::string_view b);
// What an entity reference reads as in readable text: lt, gt, quot, amp, apos, rsquo, lsquo (any
// case) as their characters, any other as its name.
std::string_view EntityText(std::string_view name);
// "#233" or "#xE9" as a character XML allows, appended; false for anything else.
bool DecodeCharacterReference(std::string_view body, std::string& out);
// The body of the reference "&...;" that starts at `at`, or empty when there is none.
std::string_view ReferenceAt(std::string_view raw, size_t at);

// An attribute value as written: predefined entities and character references replaced, other
// references kept, invalid UTF-8 replaced.
std::string AttributeValue(std::string_view raw);
// The node's string as UTF-8 (nodes without one give "").
std::string NodeString(const CoreXMLNode& node);
// Appends the text of a text node (any form): character references decoded, named entity
// references as EntityText().
void AppendText(const CoreXMLNode& node, std::string& out);
// The children of an element one by one: splits its runs first.
const CoreXMLNode* FirstChild(const CoreXMLNode& node);
// The number of runs of text among the element's children (text, entity references and CDATA
// sections next to each other make one run); `first` receives the first run, joined.
int TextRuns(const CoreXMLNode& element, std::string& first);

} // namespace CoreX::XMLDetail
