#include "CoreX/CoreXMLTree.h"

#include "CoreX/CoreMachDebug.h"
#include "CoreX/CoreXMLTreeNode.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <deque>
#include <string_view>

struct CoreXMLDocument::Storage {
    // A deque keeps every node at its address while the tree grows.
    std::deque<CoreXMLNode> nodes;
};

namespace {

using CoreX::XMLDetail::AppendUTF8;
using CoreX::XMLDetail::ValidUTF8;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':' || c >= 0x80;
}

// "#233" or "#xE9" as a character XML allows; false for anything else.
bool DecodeCharacterReference(std::string_view body, std::string& out)
{
    if (body.size() < 2 || body[0] != '#')
        return false;
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8)
        return false;
    uint32_t code = 0;
    for (char c : digits) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        code = code * (hex ? 16 : 10) + digit;
    }
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                         (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                         (code >= 0x10000 && code <= 0x10FFFF);
    if (!allowed)
        return false;
    AppendUTF8(code, out);
    return true;
}

// A reference "&name;" starting at `at`: its body between "&" and ";", or empty when the text
// there is not a reference (a bare ampersand is kept as text).
std::string_view ReferenceAt(std::string_view raw, size_t at)
{
    constexpr size_t kLongestName = 64;
    const size_t limit = std::min(raw.size(), at + 2 + kLongestName);
    for (size_t i = at + 1; i < limit; ++i) {
        if (raw[i] == ';')
            return i > at + 1 ? raw.substr(at + 1, i - at - 1) : std::string_view();
        if (!IsNameByte(static_cast<unsigned char>(raw[i])) && !(i == at + 1 && raw[i] == '#'))
            return {};
    }
    return {};
}

const char* PredefinedEntity(std::string_view name)
{
    if (name == "lt")
        return "<";
    if (name == "gt")
        return ">";
    if (name == "amp")
        return "&";
    if (name == "quot")
        return "\"";
    if (name == "apos")
        return "'";
    return nullptr;
}

// Attribute values: predefined entities and character references replaced, others kept.
std::string DecodeAttribute(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
        if (raw[i] == '&') {
            const std::string_view body = ReferenceAt(raw, i);
            if (!body.empty()) {
                if (const char* character = PredefinedEntity(body)) {
                    out += character;
                    i += body.size() + 2;
                    continue;
                }
                if (DecodeCharacterReference(body, out)) {
                    i += body.size() + 2;
                    continue;
                }
            }
        }
        out += raw[i++];
    }
    return ValidUTF8(out);
}

class TreeBuilder {
public:
    TreeBuilder(std::deque<CoreXMLNode>& nodes, bool skipWhitespace,
                const CoreXMLDocument::Limits& limits)
        : mNodes(nodes), mSkipWhitespace(skipWhitespace), mLimits(limits)
    {
    }

    // Copies the children of `source` under `target`; false when the nesting is too deep or the
    // nodes too many.
    bool Build(const pugi::xml_node& source, CoreXMLNode& target, int depth)
    {
        for (pugi::xml_node child = source.first_child(); child; child = child.next_sibling()) {
            if (TooMany())
                return false;
            switch (child.type()) {
            case pugi::node_element: {
                if (depth >= mLimits.maxDepth) {
                    CoreMachDebugLog("CoreXMLDocument: elements nest deeper than %d, refused\n",
                                     mLimits.maxDepth);
                    return false;
                }
                CoreXMLNode& element = Add(target, kCFXMLNodeTypeElement, child.name());
                for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute())
                    element.attributes.emplace_back(ValidUTF8(a.name()),
                                                    DecodeAttribute(a.value()));
                if (!Build(child, element, depth + 1))
                    return false;
                break;
            }
            case pugi::node_pcdata:
                AddText(child.value(), target);
                break;
            case pugi::node_cdata:
                Add(target, kCFXMLNodeTypeCDATASection, child.value());
                break;
            case pugi::node_comment:
                Add(target, kCFXMLNodeTypeComment, child.value());
                break;
            case pugi::node_pi:
                Add(target, kCFXMLNodeTypeProcessingInstruction, child.name());
                break;
            case pugi::node_declaration:
                Add(target, kCFXMLNodeTypeProcessingInstruction, "xml");
                break;
            case pugi::node_doctype: {
                const std::string_view value = child.value();
                size_t end = 0;
                while (end < value.size() && !IsSpace(value[end]) && value[end] != '[')
                    ++end;
                Add(target, kCFXMLNodeTypeDocumentType, value.substr(0, end));
                break;
            }
            default:
                break;
            }
        }
        return !TooMany();
    }

private:
    bool TooMany() const
    {
        if (mNodes.size() <= mLimits.maxNodes)
            return false;
        CoreMachDebugLog("CoreXMLDocument: more than %zu nodes, refused\n", mLimits.maxNodes);
        return true;
    }

    CoreXMLNode& Add(CoreXMLNode& parent, CFXMLNodeTypeCode type, std::string_view string)
    {
        CoreXMLNode& node = mNodes.emplace_back();
        node.type = type;
        node.hasString = true;
        node.string = ValidUTF8(string);
        parent.children.push_back(&node);
        return node;
    }

    // Splits character data into text runs and named entity references.
    void AddText(std::string_view raw, CoreXMLNode& parent)
    {
        bool blank = true;
        for (char c : raw)
            blank = blank && IsSpace(c);
        if (blank) {
            if (!mSkipWhitespace && !raw.empty())
                Add(parent, kCFXMLNodeTypeWhitespace, raw);
            return;
        }
        std::string run;
        for (size_t i = 0; i < raw.size();) {
            if (mNodes.size() > mLimits.maxNodes)
                return;
            if (raw[i] == '&') {
                const std::string_view body = ReferenceAt(raw, i);
                if (!body.empty() && DecodeCharacterReference(body, run)) {
                    i += body.size() + 2;
                    continue;
                }
                if (!body.empty() && body[0] != '#') {
                    if (!run.empty())
                        Add(parent, kCFXMLNodeTypeText, run);
                    run.clear();
                    Add(parent, kCFXMLNodeTypeEntityReference, body);
                    i += body.size() + 2;
                    continue;
                }
            }
            run += raw[i++];
        }
        if (!run.empty())
            Add(parent, kCFXMLNodeTypeText, run);
    }

    std::deque<CoreXMLNode>& mNodes;
    bool mSkipWhitespace;
    CoreXMLDocument::Limits mLimits;
};

} // namespace

CoreXMLDocument::CoreXMLDocument() : mStorage(std::make_unique<Storage>())
{
    CoreXMLNode& root = mStorage->nodes.emplace_back();
    root.type = kCFXMLNodeTypeDocument;
    root.hasString = false;
}

CoreXMLDocument::~CoreXMLDocument() = default;

CoreXMLTreeRef CoreXMLDocument::Root() const
{
    return &mStorage->nodes.front();
}

std::unique_ptr<CoreXMLDocument> CoreXMLDocument::CreateFromData(const void* data, size_t size,
                                                                 bool skipWhitespace,
                                                                 const Limits& limits)
{
    if (!CoreVerify(data != nullptr || size == 0))
        return nullptr;
    if (size > limits.maxBytes) {
        CoreMachDebugLog("CoreXMLDocument: %zu bytes, more than the %zu a document may have, "
                         "refused\n",
                         size, limits.maxBytes);
        return nullptr;
    }

    // Entities are left in the text so that the tree can keep named references as nodes; the
    // end-of-line normalisation of XML (CR LF and CR to LF) applies.
    const unsigned flags = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi |
                           pugi::parse_declaration | pugi::parse_doctype | pugi::parse_ws_pcdata |
                           pugi::parse_eol | pugi::parse_wconv_attribute;
    pugi::xml_document parsed;
    const pugi::xml_parse_result result =
        size == 0 ? parsed.load_string("", flags)
                  : parsed.load_buffer(data, size, flags, pugi::encoding_auto);
    if (!result) {
        CoreMachDebugLog("CoreXMLDocument: not well-formed XML (%s at offset %" PRId64 ")\n",
                         result.description(), static_cast<int64_t>(result.offset));
        return nullptr;
    }
    // The parser also takes several elements side by side; a document has exactly one root.
    int roots = 0;
    for (pugi::xml_node child = parsed.first_child(); child; child = child.next_sibling())
        roots += child.type() == pugi::node_element ? 1 : 0;
    if (roots != 1) {
        CoreMachDebugLog("CoreXMLDocument: %s\n",
                         roots == 0 ? "no root element" : "more than one root element");
        return nullptr;
    }

    auto document = std::unique_ptr<CoreXMLDocument>(new CoreXMLDocument());
    TreeBuilder builder(document->mStorage->nodes, skipWhitespace, limits);
    if (!builder.Build(parsed, document->mStorage->nodes.front(), 0))
        return nullptr;
    CoreX::XMLDetail::FinishDocument(document->mStorage->nodes);
    return document;
}
