/*
 * Turns XML bytes into a tree of CoreXMLNode records, refusing input that is malformed or over the
 * limits. CreateFromData lets pugixml parse first, then applies document-level rules the parser
 * leaves out, then has TreeBuilder walk the result recursively, linking nodes by first child and
 * next sibling. Node text is not copied: it points into the parsed document, which sits in the
 * same Storage and must live as long as the nodes. References stay undecoded here; they are
 * checked, counted and marked on the node.
 */
#include "CoreX/CoreXMLTree.h"

#include "CoreX/CoreMachDebug.h"
#include "CoreX/CoreXMLTreeNode.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <deque>
#include <string_view>

struct CoreXMLDocument::Storage::Parsed {
    pugi::xml_document document;
};

CoreXMLDocument::Storage::Storage() : parsed(std::make_unique<Parsed>()) {}

// Releases once per cache entry, so a string stored under two keys needs one reference for each.
CoreXMLDocument::Storage::~Storage()
{
    for (const CoreXMLNode& node : nodes)
        CFRelease(node.cfString);
    for (const auto& [node, text] : cfTexts)
        CFRelease(text);
    for (const auto& [node, attributes] : cfAttributes) {
        for (const auto& [name, value] : attributes) {
            CFRelease(name);
            CFRelease(value);
        }
    }
}

namespace {

// Where a refusal goes: the caller's string when it gave one, else the debug log.
void Report(std::string* whyRefused, const std::string& why)
{
    if (whyRefused != nullptr)
        *whyRefused = why;
    else
        CoreMachDebugLog("CoreXMLDocument: %s\n", why.c_str());
}

using CoreX::XMLDetail::DecodeCharacterReference;
using CoreX::XMLDetail::ReferenceAt;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsBlank(std::string_view text)
{
    for (char c : text) {
        if (!IsSpace(c))
            return false;
    }
    return true;
}

// Control characters XML does not allow (all but tab, line feed and carriage return).
bool HasForbiddenControl(std::string_view text)
{
    bool found = false;
    for (char c : text) {
        // Without the cast a UTF-8 byte such as 0xC3 would be -61 where char is signed, fall below
        // 0x20 and be refused.
        const auto byte = static_cast<unsigned char>(c);
        found |= byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
    }
    return found;
}

// What the references of character data or an attribute value are.
struct References {
    bool ok = true;
    bool characters = false; // some character reference
    size_t named = 0;        // named entity references
    size_t pieces = 0;       // texts and references once split
};

// Stops at the first bad '&', so the counts are partial when ok is false. Named references split
// the text; character references stay within it. For "a &amp; b", the '&' at 2 adds two pieces
// (the text before it and the reference), textStart moves to 7, and the remaining " b" makes
// three.
References ScanReferences(std::string_view raw)
{
    References found;
    std::string scratch;
    size_t textStart = 0;
    for (size_t at = raw.find('&'); at != std::string_view::npos; at = raw.find('&', at)) {
        const std::string_view body = ReferenceAt(raw, at);
        if (body.empty()) {
            found.ok = false;
            return found;
        }
        if (body[0] == '#') {
            scratch.clear();
            if (!DecodeCharacterReference(body, scratch)) {
                found.ok = false;
                return found;
            }
            found.characters = true;
        } else {
            // A reference that starts where the last one ended has no text before it, so
            // "&lt;&gt;" makes two pieces, not four.
            found.pieces += at > textStart ? 2 : 1;
            ++found.named;
            textStart = at + body.size() + 2;
        }
        at += body.size() + 2;
    }
    if (textStart < raw.size())
        ++found.pieces;
    return found;
}

class TreeBuilder {
public:
    TreeBuilder(CoreXMLDocument::Storage& storage, bool skipWhitespace,
                const CoreXMLDocument::Limits& limits, std::string* whyRefused)
        : mStorage(storage), mSkipWhitespace(skipWhitespace), mLimits(limits),
          mWhyRefused(whyRefused)
    {
    }

    // Builds the children of `source` under `target`; false, logged, when the document is not
    // well-formed or goes beyond the limits.
    bool Build(const pugi::xml_node& source, CoreXMLNode& target, int depth)
    {
        const CoreXMLNode* last = nullptr;
        for (pugi::xml_node child = source.first_child(); child; child = child.next_sibling()) {
            CoreXMLNode* node = nullptr;
            switch (child.type()) {
            case pugi::node_element:
                // The root element is tested at depth 0, so a maxDepth of 1 allows the root and no
                // element inside it. The test also bounds the recursion of Build.
                if (depth >= mLimits.maxDepth)
                    return Refuse("elements nest deeper than " + std::to_string(mLimits.maxDepth));
                if (!CheckAttributes(child))
                    return false;
                node = Add(kCFXMLNodeTypeElement, child.name());
                // A pugi::xml_node can be made again from this pointer, which is valid as long as
                // the parsed document is.
                node->source = child.internal_object();
                break;
            case pugi::node_pcdata: {
                const std::string_view text = child.value();
                if (HasForbiddenControl(text))
                    return Refuse("a control character in text");
                // Tested on undecoded text, so "&#32;" inside an element is not blank and becomes
                // a text node.
                if (IsBlank(text)) {
                    // White space around the root element is not part of the tree.
                    if (mSkipWhitespace || text.empty() || depth == 0)
                        continue;
                    node = Add(kCFXMLNodeTypeWhitespace, text);
                    break;
                }
                if (depth == 0)
                    return Refuse("text outside the root element");
                const References references = ScanReferences(text);
                if (!references.ok)
                    return Refuse("an '&' that begins no reference, or a character reference to "
                                  "a character XML does not allow");
                node = Add(kCFXMLNodeTypeText, text);
                // A text with named references stays one node here, and hasRuns tells the parent
                // that a child has yet to be split. Of the three pieces of "a &amp; b", one is
                // this node and two go to mPending. This case comes first because a run may hold
                // character references as well.
                if (references.named > 0) {
                    node->form = CoreXMLTextForm::Run;
                    target.hasRuns = true;
                    // Counted as the nodes they become when split.
                    mPending += references.pieces - 1;
                } else if (references.characters) {
                    node->form = CoreXMLTextForm::Decode;
                }
                break;
            }
            case pugi::node_cdata:
                if (HasForbiddenControl(child.value()))
                    return Refuse("a control character in a CDATA section");
                node = Add(kCFXMLNodeTypeCDATASection, child.value());
                break;
            case pugi::node_comment:
                if (HasForbiddenControl(child.value()))
                    return Refuse("a control character in a comment");
                node = Add(kCFXMLNodeTypeComment, child.value());
                break;
            case pugi::node_pi:
                if (HasForbiddenControl(child.value()))
                    return Refuse("a control character in an instruction");
                node = Add(kCFXMLNodeTypeProcessingInstruction, child.name());
                break;
            case pugi::node_declaration:
                // The literal has static storage, so the node can point at it as others point at
                // parsed text.
                node = Add(kCFXMLNodeTypeProcessingInstruction, "xml");
                break;
            case pugi::node_doctype: {
                const std::string_view value = child.value();
                if (HasForbiddenControl(value))
                    return Refuse("a control character in the document type");
                // The name ends at white space or at the internal subset: "note [" and "note["
                // both give "note".
                size_t end = 0;
                while (end < value.size() && !IsSpace(value[end]) && value[end] != '[')
                    ++end;
                node = Add(kCFXMLNodeTypeDocumentType, value.substr(0, end));
                break;
            }
            default:
                continue;
            }
            // Tested as nodes are added, so a huge input stops early. The document node counts
            // too: with a maxNodes of 3, two more nodes fit.
            if (mStorage.nodes.size() + mPending > mLimits.maxNodes)
                return Refuse("more than " + std::to_string(mLimits.maxNodes) + " nodes");
            if (last == nullptr)
                target.firstChild = node;
            else
                last->nextSibling = node;
            last = node;
            if (node->type == kCFXMLNodeTypeElement && !Build(child, *node, depth + 1))
                return false;
        }
        return true;
    }

private:
    bool Refuse(const std::string& why)
    {
        Report(mWhyRefused, why + ", refused");
        return false;
    }

    CoreXMLNode* Add(CFXMLNodeTypeCode type, std::string_view string)
    {
        // Parents and siblings keep pointers to earlier nodes while more are added, so the
        // container must not move its elements as it grows.
        CoreXMLNode& node = mStorage.nodes.emplace_back();
        node.type = type;
        node.hasString = true;
        // A document type name is a slice of a longer string, so the text has to be read with
        // rawSize, not up to a NUL.
        node.raw = string.data();
        node.rawSize = static_cast<uint32_t>(string.size());
        node.storage = &mStorage;
        return &node;
    }

    // Applies rules the parser does not enforce, before the element gets a node. Values are still
    // undecoded, so "&lt;" passes the '<' test and is then checked as a reference.
    bool CheckAttributes(const pugi::xml_node& element)
    {
        if (HasForbiddenControl(element.name()))
            return Refuse("a control character in a name");
        size_t count = 0;
        for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view value = a.value();
            if (HasForbiddenControl(a.name()) || HasForbiddenControl(value))
                return Refuse("a control character in an attribute");
            if (value.find('<') != std::string_view::npos)
                return Refuse("'<' in the value of attribute " + std::string(a.name()));
            if (!ScanReferences(value).ok)
                return Refuse("an '&' that begins no reference in attribute " +
                              std::string(a.name()));
            ++count;
        }
        if (count < 2)
            return true;
        std::vector<std::string_view> names;
        names.reserve(count);
        for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
            names.emplace_back(a.name());
        // Sorting brings equal names together, so one pass over neighbours finds a repeat without
        // comparing every pair.
        std::sort(names.begin(), names.end());
        if (std::adjacent_find(names.begin(), names.end()) != names.end())
            return Refuse("a duplicated attribute in element " + std::string(element.name()));
        return true;
    }

    CoreXMLDocument::Storage& mStorage;
    bool mSkipWhitespace;
    CoreXMLDocument::Limits mLimits;
    std::string* mWhyRefused;
    // Nodes that runs become when they are split.
    size_t mPending = 0;
};

// The XML declaration, when there is one, opens the document: nothing, not even white space or
// a byte-order mark other than UTF-8's, may come before it.
bool DeclarationInPlace(const pugi::xml_document& parsed, const void* data, size_t size)
{
    // Turns false after any node, so a second declaration is refused as well as a late one.
    bool first = true;
    for (pugi::xml_node child = parsed.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_declaration) {
            if (!first)
                return false;
            std::string_view bytes(static_cast<const char*>(data), size);
            if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
                bytes.remove_prefix(3);
            // Wider encodings are recognised by their byte-order mark or their first bytes;
            // their declaration was first among the nodes, which is what they can be held to.
            const bool narrow = !bytes.empty() && bytes[0] != '\0' &&
                                bytes.substr(0, 2) != "\xFF\xFE" &&
                                bytes.substr(0, 2) != "\xFE\xFF";
            // The raw bytes are checked because node order may not show what stood in front: one
            // space before the declaration makes the first five bytes " <?xm", which is refused.
            if (narrow && bytes.substr(0, 5) != "<?xml")
                return false;
        }
        first = false;
    }
    return true;
}

} // namespace

CoreXMLDocument::CoreXMLDocument() : mStorage(std::make_unique<Storage>())
{
    // Must be the first node in the storage, since Root() returns the front one.
    CoreXMLNode& root = mStorage->nodes.emplace_back();
    root.type = kCFXMLNodeTypeDocument;
    root.hasString = false;
    root.storage = mStorage.get();
}

// The nodes go with the storage, so a reference from Root() must not be used after this.
CoreXMLDocument::~CoreXMLDocument() = default;

CoreXMLTreeRef CoreXMLDocument::Root() const
{
    return &mStorage->nodes.front();
}

std::unique_ptr<CoreXMLDocument> CoreXMLDocument::CreateFromData(const void* data, size_t size,
                                                                 bool skipWhitespace,
                                                                 const Limits& limits,
                                                                 std::string* whyRefused)
{
    // Empty after success. A null data with a nonzero size is reported by CoreVerify and leaves it
    // empty too, so the returned pointer is what tells success.
    if (whyRefused != nullptr)
        whyRefused->clear();
    if (!CoreVerify(data != nullptr || size == 0))
        return nullptr;
    // Tested before parsing, so an oversized input is not copied; exactly maxBytes is still
    // accepted.
    if (size > limits.maxBytes) {
        Report(whyRefused, std::to_string(size) + " bytes, more than the " +
                               std::to_string(limits.maxBytes) + " a document may have, refused");
        return nullptr;
    }

    // Entities are left in the text so that the tree can keep named references as nodes; the
    // end-of-line normalisation of XML (CR LF and CR to LF) applies.
    const unsigned flags = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi |
                           pugi::parse_declaration | pugi::parse_doctype | pugi::parse_ws_pcdata |
                           pugi::parse_eol | pugi::parse_wconv_attribute |
                           // So that text outside the root element is seen, and refused.
                           pugi::parse_fragment;
    auto document = std::unique_ptr<CoreXMLDocument>(new CoreXMLDocument());
    pugi::xml_document& parsed = document->mStorage->parsed->document;
    // An empty input may come with a null pointer, so an empty string is parsed instead;
    // parse_fragment accepts it, and the root count below refuses it. load_buffer copies the
    // bytes, so the nodes do not depend on the caller's buffer.
    const pugi::xml_parse_result result =
        size == 0 ? parsed.load_string("", flags)
                  : parsed.load_buffer(data, size, flags, pugi::encoding_auto);
    if (!result) {
        Report(whyRefused, std::string("not well-formed XML (") + result.description() +
                               " at offset " + std::to_string(result.offset) + ")");
        return nullptr;
    }
    // The parser also takes several elements side by side and a document type after the root;
    // a document has exactly one root, after its document type.
    int roots = 0;
    bool lateDoctype = false;
    for (pugi::xml_node child = parsed.first_child(); child; child = child.next_sibling()) {
        roots += child.type() == pugi::node_element ? 1 : 0;
        lateDoctype = lateDoctype || (child.type() == pugi::node_doctype && roots > 0);
    }
    if (roots != 1 || lateDoctype) {
        Report(whyRefused, roots == 0  ? "no root element"
                           : roots > 1 ? "more than one root element"
                                       : "a document type after the root element");
        return nullptr;
    }
    if (!DeclarationInPlace(parsed, data, size)) {
        Report(whyRefused, "an XML declaration that does not open the document");
        return nullptr;
    }

    TreeBuilder builder(*document->mStorage, skipWhitespace, limits, whyRefused);
    // The document node is both the target and depth 0. On failure the half-built tree is
    // destroyed with document, so no caller sees it.
    if (!builder.Build(parsed, document->mStorage->nodes.front(), 0))
        return nullptr;
    return document;
}
