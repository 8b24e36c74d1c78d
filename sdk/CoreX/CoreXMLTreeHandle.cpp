#include "CoreX/CoreMachDebug.h"
#include "CoreX/CoreXMLTree.h"
#include "CoreX/CoreXMLTreeNode.h"

#include <cstring>

using CoreX::XMLDetail::EqualNoCase;

namespace {

// What an entity reference reads as in readable text.
std::string_view EntityText(std::string_view name)
{
    struct Entity {
        const char* name;
        const char* text;
    };
    static constexpr Entity kEntities[] = {
        {"lt", "<"},
        {"gt", ">"},
        {"quot", "\""},
        {"amp", "&"},
        {"rsquo", "\xE2\x80\x99"}, // U+2019 right single quotation mark
        {"lsquo", "\xE2\x80\x98"}, // U+2018 left single quotation mark
        {"apos", "'"},
    };
    for (const Entity& entity : kEntities) {
        if (EqualNoCase(name, entity.name))
            return entity.text;
    }
    return name;
}

// Text, entity references and CDATA sections read together as one run of an element's text.
bool IsTextPiece(const CoreXMLNode& node)
{
    return node.type == kCFXMLNodeTypeText || node.type == kCFXMLNodeTypeEntityReference ||
           node.type == kCFXMLNodeTypeCDATASection;
}

// A name given by the caller: null means any; one that is not UTF-8 is reported (and then
// matches nothing, rather than everything).
bool NameUsable(const char* name)
{
    if (name == nullptr)
        return true;
    return CoreVerify(CoreX::XMLDetail::ValidUTF8(name) == name);
}

bool Matches(const CoreXMLNode& node, CFXMLNodeTypeCode type, const char* name)
{
    if (type != kCFXMLNodeTypeAny && node.type != type)
        return false;
    return name == nullptr || (node.hasString && EqualNoCase(node.string, name));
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

bool CoreXMLTree::GetNodeValue(std::string& value) const
{
    value.clear();
    if (!CoreVerify(IsValid()))
        return false;
    if (!CoreVerify(mTree->hasString))
        return false;
    value = mTree->string;
    return true;
}

bool CoreXMLTree::IsNodeValue(const char* in_node_value) const
{
    if (!CoreVerify(in_node_value != nullptr))
        return false;
    return mTree != nullptr && mTree->hasString && EqualNoCase(mTree->string, in_node_value);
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
    if (!CoreVerify(IsValid()) || !NameUsable(name))
        return 0;
    uint32_t count = 0;
    for (const CoreXMLNode* child : mTree->children)
        count += Matches(*child, type, name) ? 1 : 0;
    return count;
}

CoreXMLTree CoreXMLTree::GetChild(uint32_t index, CFXMLNodeTypeCode type, const char* name) const
{
    if (!CoreVerify(IsValid()) || !NameUsable(name))
        return {};
    for (const CoreXMLNode* child : mTree->children) {
        if (Matches(*child, type, name) && index-- == 0)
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

bool CoreXMLTree::GetElementChildTextValue(const char* name, uint32_t index,
                                           std::string& text) const
{
    text.clear();
    const CoreXMLTree element = GetElement(name, index);
    if (!element.IsValid())
        return false;

    // A text holding entity references ("Tom &amp; Jerry") is several nodes in the tree but one
    // text to the reader: join each run of them, and answer the first run.
    int runs = 0;
    bool inRun = false;
    for (const CoreXMLNode* child : element.mTree->children) {
        if (!IsTextPiece(*child)) {
            inRun = false;
            continue;
        }
        if (!inRun)
            ++runs;
        inRun = true;
        if (runs == 1) {
            text += child->type == kCFXMLNodeTypeEntityReference ? EntityText(child->string)
                                                                 : child->string;
        }
    }
    CoreVerify(runs == 1);
    return runs > 0;
}

bool CoreXMLTree::GetElementValue(const char* name, uint32_t index, std::string& value) const
{
    value.clear();
    const CoreXMLTree element = GetElement(name, index);
    if (!CoreVerify(element.IsValid()))
        return false;
    return element.GetNodeValue(value);
}

bool CoreXMLTree::GetElementEntityText(const char* name, uint32_t index, std::string& text) const
{
    text.clear();
    const CoreXMLTree element = GetElement(name, index);
    if (!CoreVerify(element.IsValid()))
        return false;
    text = element.GetEntityText(true);
    return true;
}

std::string CoreXMLTree::GetEntityText(bool recursive) const
{
    std::string text;
    if (!CoreVerify(IsValid()))
        return text;
    for (const CoreXMLNode* child : mTree->children) {
        switch (child->type) {
        case kCFXMLNodeTypeElement:
            if (EqualNoCase(child->string, "br") || EqualNoCase(child->string, "hr")) {
                text += "\r\n";
            } else if (child->children.empty()) {
                CoreXMLTree(child).DebugDump(
                    "CoreXMLTree::GetElementEntityText unknown element with zero children");
            } else if (recursive) {
                // Nesting is bounded when the document is parsed, so this recursion is too.
                text += CoreXMLTree(child).GetEntityText(true);
            }
            break;
        case kCFXMLNodeTypeText:
            text += child->string;
            break;
        case kCFXMLNodeTypeEntityReference:
            text += EntityText(child->string);
            break;
        default:
            if (child->hasString)
                text += child->string;
            break;
        }
    }
    return text;
}

uint32_t CoreXMLTree::GetAttributeCount() const
{
    if (!CoreVerify(IsValid()) || !CoreVerify(IsNodeType(kCFXMLNodeTypeElement)))
        return 0;
    return static_cast<uint32_t>(mTree->attributes.size());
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
