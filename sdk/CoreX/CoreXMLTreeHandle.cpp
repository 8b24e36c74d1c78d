#include "CoreX/CoreMachDebug.h"
#include "CoreX/CoreXMLTree.h"
#include "CoreX/CoreXMLTreeNode.h"

#include <vector>

using CoreX::XMLDetail::EqualNoCase;

namespace {

// A name given by the caller, as a string made once per search. Null means any name; a name
// that is not UTF-8 is reported and then matches nothing (rather than everything).
class NameQuery {
public:
    explicit NameQuery(const char* name)
        : mName(name != nullptr ? CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8)
                                : nullptr),
          mUsable(name == nullptr || CoreVerify(mName != nullptr))
    {
    }
    ~NameQuery() { CFRelease(mName); }
    NameQuery(const NameQuery&) = delete;
    NameQuery& operator=(const NameQuery&) = delete;

    bool Usable() const { return mUsable; }
    bool Matches(const CoreXMLNode& node, CFXMLNodeTypeCode type) const
    {
        if (type != kCFXMLNodeTypeAny && node.type != type)
            return false;
        return mName == nullptr ||
               (node.cfString != nullptr &&
                CFStringCompare(node.cfString, mName, kCFCompareCaseInsensitive) ==
                    kCFCompareEqualTo);
    }

private:
    CFStringRef mName;
    bool mUsable;
};

bool SameString(CFStringRef a, CFStringRef b)
{
    return a != nullptr && b != nullptr && CFStringCompare(a, b, 0) == kCFCompareEqualTo;
}

void AppendEntityText(const CoreXMLNode& node, bool recursive, std::string& text)
{
    for (const CoreXMLNode* child : node.children) {
        switch (child->type) {
        case kCFXMLNodeTypeElement:
            if (EqualNoCase(child->string, "br") || EqualNoCase(child->string, "hr")) {
                text += "\r\n";
            } else if (child->children.empty()) {
                CoreXMLTree(child).DebugDump(
                    "CoreXMLTree::GetElementEntityText unknown element with zero children");
            } else if (recursive) {
                // Nesting is bounded when the document is parsed, so this recursion is too.
                AppendEntityText(*child, true, text);
            }
            break;
        case kCFXMLNodeTypeEntityReference:
            text += CoreX::XMLDetail::EntityText(child->string);
            break;
        default:
            // Text, CDATA, white space, comments and instructions.
            if (child->hasString)
                text += child->string;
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
    return mTree != nullptr && mTree->type == type;
}

CFStringRef CoreXMLTree::GetNodeValue() const
{
    if (!CoreVerify(IsValid()))
        return nullptr;
    const CFStringRef value = mTree->cfString;
    CoreVerifyNil(value);
    return value;
}

bool CoreXMLTree::GetNodeValue(std::string& value) const
{
    value.clear();
    if (!CoreVerify(IsValid()) || !CoreVerify(mTree->hasString))
        return false;
    value = mTree->string;
    return true;
}

bool CoreXMLTree::IsNodeValue(CFStringRef in_node_value) const
{
    if (!CoreVerify(in_node_value != nullptr))
        return false;
    return mTree != nullptr && mTree->cfString != nullptr &&
           CFStringCompare(mTree->cfString, in_node_value, kCFCompareCaseInsensitive) ==
               kCFCompareEqualTo;
}

bool CoreXMLTree::IsNodeValue(const char* in_node_value) const
{
    if (!CoreVerify(in_node_value != nullptr))
        return false;
    const NameQuery name(in_node_value);
    return mTree != nullptr && name.Usable() && name.Matches(*mTree, kCFXMLNodeTypeAny);
}

bool CoreXMLTree::IsNodeTypeValue(CFXMLNodeTypeCode type, CFStringRef value) const
{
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
    if (type < 1 || type > 15)
        return "unknown node type";
    return kNames[type - 1];
}

void CoreXMLTree::DebugDump(const char* label) const
{
    const auto address = reinterpret_cast<unsigned long>(mTree);
    CoreMachDebugLog("CoreXMLTree:%s tree_ref:%08lx node_ref:%08lx node_type:%d children:%d\n",
                     label != nullptr ? label : "", address, address,
                     static_cast<int>(GetNodeType()),
                     mTree != nullptr ? static_cast<int>(mTree->children.size()) : 0);
    if (mTree != nullptr && mTree->hasString)
        CoreMachDebugLog("node_value:%s\n", mTree->string.c_str());
}

uint32_t CoreXMLTree::GetChildCount(CFXMLNodeTypeCode type, const char* name) const
{
    if (!CoreVerify(IsValid()))
        return 0;
    const NameQuery query(name);
    if (!query.Usable())
        return 0;
    uint32_t count = 0;
    for (const CoreXMLNode* child : mTree->children)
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
    for (const CoreXMLNode* child : mTree->children) {
        if (query.Matches(*child, type) && index-- == 0)
            return CoreXMLTree(child);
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
    return GetElement(name, index).IsValid();
}

CFStringRef CoreXMLTree::GetElementChildTextValue(const char* name, uint32_t index) const
{
    const CoreXMLTree element = GetElement(name, index);
    if (!element.IsValid())
        return nullptr;
    // A text holding entity references ("Tom &amp; Jerry") is several nodes in the tree but one
    // text to the reader: the document keeps each element's first run joined.
    std::string run;
    const int runs = CoreX::XMLDetail::TextRuns(*element.mTree, run);
    CoreVerify(runs == 1);
    return element.mTree->cfText;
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
    AppendEntityText(*mTree, recursive, text);
    return true;
}

uint32_t CoreXMLTree::GetAttributeCount() const
{
    if (!CoreVerify(IsNodeType(kCFXMLNodeTypeElement)))
        return 0;
    return static_cast<uint32_t>(mTree->attributes.size());
}

bool CoreXMLTree::GetAttribute(CFStringRef name, CFStringRef& value) const
{
    value = nullptr;
    if (!CoreVerifyNil(name) || !CoreVerify(IsNodeType(kCFXMLNodeTypeElement)))
        return false;
    for (const auto& [attributeName, attributeValue] : mTree->cfAttributes) {
        if (SameString(attributeName, name)) {
            value = attributeValue;
            return true;
        }
    }
    CoreVerify(HasAttribute(name));
    return false;
}

bool CoreXMLTree::GetAttribute(const char* name, std::string& value) const
{
    value.clear();
    if (!CoreVerifyNil(name) || !CoreVerify(IsNodeType(kCFXMLNodeTypeElement)))
        return false;
    for (const auto& [attributeName, attributeValue] : mTree->attributes) {
        if (attributeName == name) {
            value = attributeValue;
            return true;
        }
    }
    CoreVerify(HasAttribute(name));
    return false;
}

bool CoreXMLTree::HasAttribute(CFStringRef name) const
{
    if (name == nullptr || !IsNodeType(kCFXMLNodeTypeElement))
        return false;
    for (const auto& attribute : mTree->cfAttributes) {
        if (SameString(attribute.first, name))
            return true;
    }
    return false;
}

bool CoreXMLTree::HasAttribute(const char* name) const
{
    if (name == nullptr || !IsNodeType(kCFXMLNodeTypeElement))
        return false;
    for (const auto& attribute : mTree->attributes) {
        if (attribute.first == name)
            return true;
    }
    return false;
}

bool CoreXMLTree::GetAttribute(uint32_t index, CFStringRef& name, CFStringRef& value) const
{
    name = nullptr;
    value = nullptr;
    const uint32_t count = GetAttributeCount();
    const uint32_t in_attribute_n = index;
    if (!CoreVerify(in_attribute_n < count))
        return false;
    name = mTree->cfAttributes[index].first;
    value = mTree->cfAttributes[index].second;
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
    name = mTree->attributes[index].first;
    value = mTree->attributes[index].second;
    return true;
}

bool CoreXMLTree::std_stringFromCFStringRef(CFStringRef inStringRef, std::string& out)
{
    out.clear();
    if (!CoreVerify(inStringRef))
        return false;
    const CFIndex maximum =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(inStringRef), kCFStringEncodingUTF8);
    if (!CoreVerify(maximum >= 0))
        return false;
    std::vector<char> buffer(static_cast<size_t>(maximum) + 1);
    if (!CoreVerify(CFStringGetCString(inStringRef, buffer.data(),
                                       static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8)))
        return false;
    out = buffer.data();
    return true;
}
