/*
 * Reads a parsed tree through a handle on one node. Named lookups narrow down to GetChild or
 * GetChildCount, which walk the sibling links and let a NameQuery pick the matches; the readers of
 * a named element then work on the handle they get back. UTF-8 forms build their text from the
 * node or its pugixml attributes, while CoreFoundation forms mostly make a string at first use and
 * keep it in the node or the document's storage. So const calls can still write to the shared
 * document, both by filling these caches and by splitting runs of text.
 */
#include "CoreX/CoreMachDebug.h"
#include "CoreX/CoreXMLTree.h"
#include "CoreX/CoreXMLTreeNode.h"

#include <pugixml.hpp>

#include <vector>

using CoreX::XMLDetail::EqualNoCase;
using CoreX::XMLDetail::NodeString;

namespace {

// A name given by the caller, as a string made once per search. Null means any name; a name
// that is not UTF-8 is reported and then matches nothing (rather than everything).
class NameQuery {
public:
    // A name is valid UTF-8 when cleaning it with ValidUTF8 changes nothing. A null name passes
    // before that check, so it is never reported.
    explicit NameQuery(const char* name)
        : mAny(name == nullptr), mName(name != nullptr ? name : ""),
          mUsable(mAny || CoreVerify(CoreX::XMLDetail::ValidUTF8(mName) == mName))
    {
    }

    bool Usable() const { return mUsable; }
    bool Matches(const CoreXMLNode& node, CFXMLNodeTypeCode type) const
    {
        // The kind is tested before the name, so nodes of another kind cost no string comparison
        // or decoding.
        if (type != kCFXMLNodeTypeAny && node.type != type)
            return false;
        if (mAny)
            return true;
        // The document node has no string: it can match a null name but no given one, not even an
        // empty name.
        if (!node.hasString)
            return false;
        // Tag and entity names are their raw text; other strings are decoded first.
        if (node.type == kCFXMLNodeTypeElement || node.type == kCFXMLNodeTypeEntityReference)
            return EqualNoCase(node.Raw(), mName);
        return EqualNoCase(NodeString(node), mName);
    }

private:
    // Keep this order: members are initialised as declared, and mUsable is computed from the two
    // above it. mName only views the caller's characters, so a query must not outlive the name it
    // was made from.
    bool mAny;
    std::string_view mName;
    bool mUsable;
};

// The node's CoreFoundation string, made once and kept by the document.
CFStringRef NodeCFString(const CoreXMLNode& node)
{
    // Fills the cache in a node passed as const, so even a plain read needs the document to
    // itself. A node without a string stays null.
    if (node.cfString == nullptr && node.hasString)
        node.cfString = CFStandIn::StringFromUTF8(NodeString(node));
    return node.cfString;
}

// The children in document order: runs of an element split first when `split`.
const CoreXMLNode* Children(const CoreXMLNode& node, bool split)
{
    // Without the split, a text with entity references may still show up as one text node, so
    // counts and positions are right only for elements.
    return split ? CoreX::XMLDetail::FirstChild(node) : node.firstChild;
}

uint32_t CountChildren(const CoreXMLNode& node)
{
    // Counts with runs split, so calling this, even from DebugDump, may add nodes to the tree.
    uint32_t count = 0;
    for (const CoreXMLNode* child = Children(node, true); child; child = child->nextSibling)
        ++count;
    return count;
}

// An attribute by index as UTF-8.
pugi::xml_attribute AttributeAt(const CoreXMLNode& node, uint32_t index)
{
    // Stops early when the attributes run out and then returns an empty pugixml attribute. Index 2
    // takes two steps from the first attribute, to the third.
    pugi::xml_attribute attribute = pugi::xml_node(node.source).first_attribute();
    for (; attribute && index > 0; --index)
        attribute = attribute.next_attribute();
    return attribute;
}

// Gives an element's attributes as name and value pairs, converted together on the first request
// and then kept in the storage under the node's address. They stay in document order, which lets
// the index reader use a position directly.
const std::vector<std::pair<CFStringRef, CFStringRef>>& CFAttributes(const CoreXMLNode& node)
{
    auto [it, made] = node.storage->cfAttributes.try_emplace(&node);
    if (made) {
        for (pugi::xml_attribute a = pugi::xml_node(node.source).first_attribute(); a;
             a = a.next_attribute()) {
            it->second.emplace_back(
                CFStandIn::StringFromUTF8(CoreX::XMLDetail::ValidUTF8(a.name())),
                CFStandIn::StringFromUTF8(CoreX::XMLDetail::AttributeValue(a.value())));
        }
    }
    return it->second;
}

bool SameString(CFStringRef a, CFStringRef b)
{
    // Option 0 makes the comparison exact, case included. Null equals nothing, not even another
    // null.
    return a != nullptr && b != nullptr && CFStringCompare(a, b, 0) == kCFCompareEqualTo;
}

// Appends to what `text` already holds, so the nested calls build one string in document order.
// For children a<br/>b<i>c</i> it adds "a", CR LF, "b" and, when recursive, "c".
void AppendEntityText(const CoreXMLNode& node, bool recursive, std::string& text)
{
    // Runs are read as they stand: splitting them would only cost memory.
    for (const CoreXMLNode* child = node.firstChild; child; child = child->nextSibling) {
        switch (child->type) {
        case kCFXMLNodeTypeElement:
            // Must come before the test for no children: an ordinary <br/> has none and would be
            // logged and dropped instead of giving a line break. Anything inside such an element
            // is not read.
            if (EqualNoCase(child->Raw(), "br") || EqualNoCase(child->Raw(), "hr")) {
                text += "\r\n";
            } else if (child->firstChild == nullptr) {
                CoreXMLTree(child).DebugDump(
                    "CoreXMLTree::GetElementEntityText unknown element with zero children");
            } else if (recursive) {
                // Nesting is bounded when the document is parsed, so this recursion is too.
                AppendEntityText(*child, true, text);
            }
            break;
        case kCFXMLNodeTypeEntityReference:
            text += CoreX::XMLDetail::EntityText(child->Raw());
            break;
        case kCFXMLNodeTypeText:
            CoreX::XMLDetail::AppendText(*child, text);
            break;
        default:
            // CDATA, white space, comments and instructions.
            if (child->hasString)
                CoreX::XMLDetail::AppendValidUTF8(child->Raw(), text);
            break;
        }
    }
}

} // namespace

CFXMLNodeTypeCode CoreXMLTree::GetNodeType() const
{
    return mTree != nullptr ? mTree->type : kCFXMLNodeTypeAny;
}

bool CoreXMLTree::IsNodeType(CFXMLNodeTypeCode type) const
{
    // kCFXMLNodeTypeAny is not a wildcard here as it is in child searches, and an empty handle
    // matches no kind.
    return mTree != nullptr && mTree->type == type;
}

CFStringRef CoreXMLTree::GetNodeValue() const
{
    if (!CoreVerify(IsValid()))
        return nullptr;
    const CFStringRef value = NodeCFString(*mTree);
    CoreVerifyNil(value);
    return value;
}

bool CoreXMLTree::GetNodeValue(std::string& value) const
{
    value.clear();
    if (!CoreVerify(IsValid()) || !CoreVerify(mTree->hasString))
        return false;
    value = NodeString(*mTree);
    return true;
}

bool CoreXMLTree::IsNodeValue(CFStringRef in_node_value) const
{
    // A null value is reported, but an empty handle or a node without a string quietly gives
    // false.
    if (!CoreVerify(in_node_value != nullptr))
        return false;
    return mTree != nullptr && NodeCFString(*mTree) != nullptr &&
           CFStringCompare(NodeCFString(*mTree), in_node_value, kCFCompareCaseInsensitive) ==
               kCFCompareEqualTo;
}

bool CoreXMLTree::IsNodeValue(const char* in_node_value) const
{
    // Null has to be turned away before the query is made, since NameQuery takes null as any name
    // and would match every node.
    if (!CoreVerify(in_node_value != nullptr))
        return false;
    const NameQuery name(in_node_value);
    return mTree != nullptr && name.Usable() && name.Matches(*mTree, kCFXMLNodeTypeAny);
}

bool CoreXMLTree::IsNodeTypeValue(CFXMLNodeTypeCode type, CFStringRef value) const
{
    // The kind is checked first, so a null value is reported only when the kind already fits.
    return IsNodeType(type) && IsNodeValue(value);
}

bool CoreXMLTree::IsNodeTypeValue(CFXMLNodeTypeCode type, const char* value) const
{
    return IsNodeType(type) && IsNodeValue(value);
}

const char* CoreXMLTree::NodeTypeDescription(CFXMLNodeTypeCode type)
{
    static constexpr const char* kNames[] = {
        "document",
        "element",
        "attribute",
        "processing instruction",
        "comment",
        "text",
        "CDATA section",
        "document fragment",
        "entity",
        "entity reference",
        "document type",
        "whitespace",
        "notation",
        "element type declaration",
        "attribute list declaration",
    };
    // Kinds start at 1 and the table at 0: kind 10 reads kNames[9], "entity reference". Kind 0 and
    // numbers above 15 must stop here or they would read outside the table. A new kind needs its
    // name at the matching place and a higher bound.
    if (type < 1 || type > 15)
        return "unknown node type";
    return kNames[type - 1];
}

void CoreXMLTree::DebugDump(const char* label) const
{
    const auto address = reinterpret_cast<unsigned long>(mTree);
    // Works on an empty handle too, printing kind 0 and no children. Handle and node are the same
    // pointer, so both address fields show one value.
    CoreMachDebugLog("CoreXMLTree:%s tree_ref:%08lx node_ref:%08lx node_type:%d children:%d\n",
                     label != nullptr ? label : "", address, address,
                     static_cast<int>(GetNodeType()),
                     mTree != nullptr ? static_cast<int>(CountChildren(*mTree)) : 0);
    if (mTree != nullptr && mTree->hasString)
        CoreMachDebugLog("node_value:%s\n", NodeString(*mTree).c_str());
}

uint32_t CoreXMLTree::GetChildCount(CFXMLNodeTypeCode type, const char* name) const
{
    if (!CoreVerify(IsValid()))
        return 0;
    const NameQuery query(name);
    if (!query.Usable())
        return 0;
    uint32_t count = 0;
    // Runs are text: a search for elements need not split them.
    for (const CoreXMLNode* child = Children(*mTree, type != kCFXMLNodeTypeElement); child;
         child = child->nextSibling)
        count += query.Matches(*child, type) ? 1 : 0;
    return count;
}

CoreXMLTree CoreXMLTree::GetChild(uint32_t index, CFXMLNodeTypeCode type, const char* name) const
{
    if (!CoreVerify(IsValid()))
        return {};
    const NameQuery query(name);
    if (!query.Usable())
        return {};
    for (const CoreXMLNode* child = Children(*mTree, type != kCFXMLNodeTypeElement); child;
         child = child->nextSibling) {
        // The index goes down only on a match, because && skips the decrement otherwise. With
        // index 1 the first match sees 1 and leaves 0, and the second sees 0 and is returned.
        if (query.Matches(*child, type) && index-- == 0)
            return CoreXMLTree(child);
    }
    return {};
}

CoreXMLTree CoreXMLTree::GetNextElement() const
{
    // An empty handle gives an empty result without a report, so a loop can go on calling this
    // until IsValid() is false.
    if (mTree == nullptr)
        return {};
    // Runs not yet split are text, never elements, so the links skip them rightly.
    for (const CoreXMLNode* next = mTree->nextSibling; next; next = next->nextSibling) {
        if (next->type == kCFXMLNodeTypeElement)
            return CoreXMLTree(next);
    }
    return {};
}

uint32_t CoreXMLTree::GetElementCount(const char* name) const
{
    return GetChildCount(kCFXMLNodeTypeElement, name);
}

CoreXMLTree CoreXMLTree::GetElement(const char* name, uint32_t index) const
{
    return GetChild(index, kCFXMLNodeTypeElement, name);
}

bool CoreXMLTree::HasElement(const char* name, uint32_t index) const
{
    // A missing element is a normal answer and is not reported; an empty handle or an unusable
    // name still is, by GetChild.
    return GetElement(name, index).IsValid();
}

CFStringRef CoreXMLTree::GetElementChildTextValue(const char* name, uint32_t index) const
{
    const CoreXMLTree element = GetElement(name, index);
    // A missing element returns null without a report of its own, unlike in GetElementValue.
    if (!element.IsValid())
        return nullptr;
    // A text holding entity references ("Tom &amp; Jerry") is several nodes in the tree but one
    // text to the reader: the document keeps each element's first run joined.
    std::string run;
    const int runs = CoreX::XMLDetail::TextRuns(*element.mTree, run);
    // Only reports. With no run the call then gives null; with two or more it carries on with the
    // first.
    CoreVerify(runs == 1);
    if (runs == 0)
        return nullptr;
    // Kept under the element, so later calls return the same string. The run is gathered again
    // each time, but converted only once.
    auto [it, made] = element.mTree->storage->cfTexts.try_emplace(element.mTree, nullptr);
    if (made)
        it->second = CFStandIn::StringFromUTF8(run);
    return it->second;
}

bool CoreXMLTree::GetElementChildTextValue(const char* name, uint32_t index,
                                           std::string& text) const
{
    text.clear();
    const CoreXMLTree element = GetElement(name, index);
    if (!element.IsValid())
        return false;
    const int runs = CoreX::XMLDetail::TextRuns(*element.mTree, text);
    CoreVerify(runs == 1);
    // True also when there are several runs, with the report already written.
    return runs > 0;
}

CFStringRef CoreXMLTree::GetElementValue(const char* name, uint32_t index) const
{
    const CoreXMLTree element = GetElement(name, index);
    if (!CoreVerify(element.IsValid()))
        return nullptr;
    return element.GetNodeValue();
}

bool CoreXMLTree::GetElementValue(const char* name, uint32_t index, std::string& value) const
{
    value.clear();
    const CoreXMLTree element = GetElement(name, index);
    if (!CoreVerify(element.IsValid()))
        return false;
    return element.GetNodeValue(value);
}

CFStringRef CoreXMLTree::GetElementEntityText(const char* name, uint32_t index) const
{
    const CoreXMLTree element = GetElement(name, index);
    if (!CoreVerify(element.IsValid()))
        return nullptr;
    // Made anew on each call and kept nowhere in the document, which is why the caller has to
    // release it, unlike the other strings read by element name.
    return element.GetEntityText(true);
}

bool CoreXMLTree::GetElementEntityText(const char* name, uint32_t index, std::string& text) const
{
    text.clear();
    const CoreXMLTree element = GetElement(name, index);
    if (!CoreVerify(element.IsValid()))
        return false;
    return element.GetEntityText(true, text);
}

CFStringRef CoreXMLTree::GetEntityText(bool recursive) const
{
    std::string text;
    if (!GetEntityText(recursive, text))
        return nullptr;
    const CFStringRef elementText = CFStandIn::StringFromUTF8(text);
    CoreVerifyNil(elementText);
    return elementText;
}

bool CoreXMLTree::GetEntityText(bool recursive, std::string& text) const
{
    text.clear();
    if (!CoreVerify(IsValid()))
        return false;
    // Starts at the children, so the node's own string is not part of the result. A node with
    // nothing readable still succeeds, with empty text.
    AppendEntityText(*mTree, recursive, text);
    return true;
}

uint32_t CoreXMLTree::GetAttributeCount() const
{
    // Returning 0 for anything but an element also guards the readers by index: no index is below
    // 0, so they stop before touching the node.
    if (!CoreVerify(IsNodeType(kCFXMLNodeTypeElement)))
        return 0;
    uint32_t count = 0;
    for (pugi::xml_attribute a = pugi::xml_node(mTree->source).first_attribute(); a;
         a = a.next_attribute())
        ++count;
    return count;
}

bool CoreXMLTree::GetAttribute(CFStringRef name, CFStringRef& value) const
{
    // Cleared before any check, so a failed call never leaves an old value behind. On success the
    // string is the cached one and must not be released by the caller.
    value = nullptr;
    if (!CoreVerifyNil(name) || !CoreVerify(IsNodeType(kCFXMLNodeTypeElement)))
        return false;
    for (const auto& [attributeName, attributeValue] : CFAttributes(*mTree)) {
        if (SameString(attributeName, name)) {
            value = attributeValue;
            return true;
        }
    }
    // Reached only when the search found nothing, so HasAttribute is false as well and this line
    // writes the report.
    CoreVerify(HasAttribute(name));
    return false;
}

bool CoreXMLTree::GetAttribute(const char* name, std::string& value) const
{
    value.clear();
    if (!CoreVerifyNil(name) || !CoreVerify(IsNodeType(kCFXMLNodeTypeElement)))
        return false;
    for (pugi::xml_attribute a = pugi::xml_node(mTree->source).first_attribute(); a;
         a = a.next_attribute()) {
        // Compares the cleaned name exactly, case included, unlike element names. This form leaves
        // the CoreFoundation attribute cache alone.
        if (CoreX::XMLDetail::ValidUTF8(a.name()) == name) {
            value = CoreX::XMLDetail::AttributeValue(a.value());
            return true;
        }
    }
    CoreVerify(HasAttribute(name));
    return false;
}

bool CoreXMLTree::HasAttribute(CFStringRef name) const
{
    // A null name or a node that is not an element gives false without a report, so this can be
    // used to probe before GetAttribute.
    if (name == nullptr || !IsNodeType(kCFXMLNodeTypeElement))
        return false;
    for (const auto& attribute : CFAttributes(*mTree)) {
        if (SameString(attribute.first, name))
            return true;
    }
    return false;
}

bool CoreXMLTree::HasAttribute(const char* name) const
{
    if (name == nullptr || !IsNodeType(kCFXMLNodeTypeElement))
        return false;
    for (pugi::xml_attribute a = pugi::xml_node(mTree->source).first_attribute(); a;
         a = a.next_attribute()) {
        if (CoreX::XMLDetail::ValidUTF8(a.name()) == name)
            return true;
    }
    return false;
}

bool CoreXMLTree::GetAttribute(uint32_t index, CFStringRef& name, CFStringRef& value) const
{
    name = nullptr;
    value = nullptr;
    // An empty handle counts 0 attributes, so the check below fails before mTree is used.
    const uint32_t count = GetAttributeCount();
    const uint32_t in_attribute_n = index;
    if (!CoreVerify(in_attribute_n < count))
        return false;
    name = CFAttributes(*mTree)[index].first;
    value = CFAttributes(*mTree)[index].second;
    return true;
}

bool CoreXMLTree::GetAttribute(uint32_t index, std::string& name, std::string& value) const
{
    name.clear();
    value.clear();
    const uint32_t count = GetAttributeCount();
    const uint32_t in_attribute_n = index;
    if (!CoreVerify(in_attribute_n < count))
        return false;
    // The index was checked against the count, so this attribute exists.
    const pugi::xml_attribute attribute = AttributeAt(*mTree, index);
    name = CoreX::XMLDetail::ValidUTF8(attribute.name());
    value = CoreX::XMLDetail::AttributeValue(attribute.value());
    return true;
}

bool CoreXMLTree::std_stringFromCFStringRef(CFStringRef inStringRef, std::string& out)
{
    out.clear();
    if (!CoreVerify(inStringRef))
        return false;
    // An upper bound worked out from the length alone, not the exact size of the UTF-8 text.
    const CFIndex maximum =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(inStringRef), kCFStringEncodingUTF8);
    // CoreFoundation gives a negative number when the size would overflow; cast to size_t it would
    // ask for a huge buffer.
    if (!CoreVerify(maximum >= 0))
        return false;
    // One byte more for the closing zero that CFStringGetCString writes: a maximum of 12 makes a
    // buffer of 13.
    std::vector<char> buffer(static_cast<size_t>(maximum) + 1);
    if (!CoreVerify(CFStringGetCString(inStringRef, buffer.data(),
                                       static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8)))
        return false;
    // Copies up to the closing zero, which leaves out the unused rest of the buffer. The input
    // string is not released here.
    out = buffer.data();
    return true;
}
