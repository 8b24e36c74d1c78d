// A light reader of parsed XML documents: child elements by name and position, element text,
// attributes, and the readable text of an element with mixed content.
//
// CoreXMLDocument parses bytes and owns the whole tree; CoreXMLTree is a non-owning handle on one
// node of it (copying copies the reference) and is valid while its document lives. Strings handed
// out as CFStringRef belong to the document as well (not retained; valid while it lives), except
// where a reader says it gives a new string, which the caller releases. Every reader also has a
// UTF-8 form. Names passed as C strings are UTF-8 and are compared without regard to case
// ("Entry", "ENTRY" and "entry" match alike). Every failed expectation writes one verify report
// and yields 0, false, null or an empty handle; nothing throws. A document is used by one thread
// at a time; it may be built on one thread and handed to another.
#pragma once

#include "CoreFoundation/CFString.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Node kinds, numbered as the platform's XML tree numbers them.
enum CFXMLNodeTypeCode : int32_t {
    kCFXMLNodeTypeAny = 0, // in child searches: any kind
    kCFXMLNodeTypeDocument = 1,
    kCFXMLNodeTypeElement = 2,
    kCFXMLNodeTypeAttribute = 3,
    kCFXMLNodeTypeProcessingInstruction = 4,
    kCFXMLNodeTypeComment = 5,
    kCFXMLNodeTypeText = 6,
    kCFXMLNodeTypeCDATASection = 7,
    kCFXMLNodeTypeDocumentFragment = 8,
    kCFXMLNodeTypeEntity = 9,
    kCFXMLNodeTypeEntityReference = 10,
    kCFXMLNodeTypeDocumentType = 11,
    kCFXMLNodeTypeWhitespace = 12,
    kCFXMLNodeTypeNotation = 13,
    kCFXMLNodeTypeElementTypeDeclaration = 14,
    kCFXMLNodeTypeAttributeListDeclaration = 15,
};

struct CoreXMLNode;
using CoreXMLTreeRef = const CoreXMLNode*;

// A parsed document. The tree keeps, in document order:
// - elements, whose string is the tag name;
// - text (6), split at every named entity reference, which becomes its own node (10) whose
//   string is the entity's name without "&" and ";"; character references (&#233;, &#xE9;) are
//   part of the text. Text made only of white space between markup is a white-space node (12);
// - CDATA sections (their content), comments (their text), processing instructions and the XML
//   declaration (the target, "xml" for the declaration), the document type (its name).
// Attribute values have the five predefined entities and character references replaced; other
// references are kept as written. Text that is not valid UTF-8 is read with U+FFFD in place of
// each bad sequence.
//
// Documents that are not well-formed are refused: markup errors, anything but comments,
// instructions and white space outside the root element, an XML declaration anywhere but at the
// very start, a duplicated attribute, '<' in an attribute value, an '&' that does not begin a
// reference, a character reference to a character XML does not allow (&#0;), and control
// characters other than tab, line feed and carriage return. Names of entity references need no
// declaration: they are kept as entity-reference nodes.
//
// The tree points into one copy of the bytes and makes its strings only when they are read, so
// a document costs about twice its size while it lives.
//
// What a document may hold; beyond any of these it is refused, so that outside input can neither
// exhaust memory nor the stack of the readers, which recurse through the nesting.
struct CoreXMLLimits {
    size_t maxBytes = 32u << 20;
    int maxDepth = 256;
    // Every node counts, each entity reference and each text between them included (even while
    // they are still one run, see the readers).
    size_t maxNodes = 2u << 20;
};

class CoreXMLDocument {
public:
    using Limits = CoreXMLLimits;

    ~CoreXMLDocument();
    CoreXMLDocument(const CoreXMLDocument&) = delete;
    CoreXMLDocument& operator=(const CoreXMLDocument&) = delete;

    // Parses a whole document (UTF-8, or UTF-16/32 with a byte-order mark). `skipWhitespace`
    // leaves out the white-space nodes. Gives null when the bytes are not well-formed XML with
    // one root element or go beyond the limits, with the reason in `whyRefused` when given, else
    // in a log line.
    static std::unique_ptr<CoreXMLDocument> CreateFromData(const void* data, size_t size,
                                                           bool skipWhitespace,
                                                           const Limits& limits = Limits(),
                                                           std::string* whyRefused = nullptr);

    // The document node (type 1): its children are the declaration, the root element and the
    // comments and instructions around it.
    CoreXMLTreeRef Root() const;

    // The nodes and the parsed buffer (internal to the readers).
    struct Storage;

private:
    CoreXMLDocument();

    std::unique_ptr<Storage> mStorage;
};

class CoreXMLTree {
public:
    CoreXMLTree() = default;
    CoreXMLTree(CoreXMLTreeRef tree) : mTree(tree) {}
    CoreXMLTree& operator=(CoreXMLTreeRef tree)
    {
        mTree = tree;
        return *this;
    }

    bool IsValid() const { return mTree != nullptr; }
    CoreXMLTreeRef GetTreeRef() const { return mTree; }

    // The node's kind, or 0 for an empty handle.
    CFXMLNodeTypeCode GetNodeType() const;
    bool IsNodeType(CFXMLNodeTypeCode type) const;
    // The node's string: an element's tag name, a text's text, an entity reference's name. Null
    // (logged) for an empty handle or a node without a string (the document).
    CFStringRef GetNodeValue() const;
    bool GetNodeValue(std::string& value) const;
    // The node's string equals `value`, ignoring case. A null `value` logs and gives false.
    bool IsNodeValue(CFStringRef in_node_value) const;
    bool IsNodeValue(const char* in_node_value) const;
    bool IsNodeTypeValue(CFXMLNodeTypeCode type, CFStringRef value) const;
    bool IsNodeTypeValue(CFXMLNodeTypeCode type, const char* value) const;

    static const char* NodeTypeDescription(CFXMLNodeTypeCode type);
    // Logs the handle, its node, kind and child count, then its string.
    void DebugDump(const char* label) const;

    // Direct children of kind `type` (any when 0) and name `name` (any when null). A name that is
    // not valid UTF-8 is logged and matches nothing.
    uint32_t GetChildCount(CFXMLNodeTypeCode type = kCFXMLNodeTypeAny,
                           const char* name = nullptr) const;
    // The index-th (from 0) such child in document order; empty when there are not that many.
    CoreXMLTree GetChild(uint32_t index, CFXMLNodeTypeCode type = kCFXMLNodeTypeAny,
                         const char* name = nullptr) const;

    // The next element after this node among its parent's children, in document order (empty at
    // the last); walks n children in n steps where GetElement(name, i) takes n * n.
    CoreXMLTree GetNextElement() const;

    uint32_t GetElementCount(const char* name) const;
    CoreXMLTree GetElement(const char* name, uint32_t index = 0) const;
    bool HasElement(const char* name, uint32_t index = 0) const;

    // The text of the named element: its first run of text, entity references and CDATA, joined,
    // with the entity references read as in GetEntityText() ("Tom &amp; Jerry" reads whole).
    // Null when the element is missing or holds no text; logged when it holds other than one run.
    CFStringRef GetElementChildTextValue(const char* name, uint32_t index) const;
    bool GetElementChildTextValue(const char* name, uint32_t index, std::string& text) const;
    // The element's tag name (which is `name` as the document spells it); logged when missing.
    CFStringRef GetElementValue(const char* name, uint32_t index) const;
    bool GetElementValue(const char* name, uint32_t index, std::string& value) const;
    // A new string with the readable text of the named element (GetEntityText(true)), which the
    // caller releases; null, logged, when the element is missing.
    CFStringRef GetElementEntityText(const char* name, uint32_t index) const;
    bool GetElementEntityText(const char* name, uint32_t index, std::string& text) const;

    // A new string (the caller releases it) with the readable text of this node's children, in
    // document order: text as it is; "br" and "hr" elements (any case) as CR LF; entity
    // references lt, gt, quot, amp, apos, rsquo and lsquo as their characters and any other by
    // its name; CDATA, white space, comments and instructions by their strings; other elements by
    // their own readable text when `recursive` (an element without children is logged and adds
    // nothing), else nothing. Null, logged, for an empty handle.
    CFStringRef GetEntityText(bool recursive) const;
    bool GetEntityText(bool recursive, std::string& text) const;

    // Attributes, for element nodes only (another node logs and has none).
    uint32_t GetAttributeCount() const;
    // The value of the named attribute (exact name). False when it is missing (logged).
    bool GetAttribute(CFStringRef name, CFStringRef& value) const;
    bool GetAttribute(const char* name, std::string& value) const;
    bool HasAttribute(CFStringRef name) const;
    bool HasAttribute(const char* name) const;
    // The index-th attribute in document order; outputs cleared first. False, logged, when the
    // index is not below the count.
    bool GetAttribute(uint32_t index, CFStringRef& name, CFStringRef& value) const;
    bool GetAttribute(uint32_t index, std::string& name, std::string& value) const;

    // The string as UTF-8; the output is cleared first. False, logged, for a null string.
    static bool std_stringFromCFStringRef(CFStringRef inStringRef, std::string& out);

private:
    CoreXMLTreeRef mTree = nullptr;
};
