#include "CoreX/CoreXMLTreeNode.h"

#include "CoreFoundation/CFString.h"

namespace CoreX::XMLDetail {

namespace {

// Decodes one UTF-8 sequence at `at`; gives its length, or 0 when it is not valid UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
size_t DecodeOne(std::string_view text, size_t at, uint32_t& code)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t length;
    uint32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

uint32_t Fold(uint32_t code)
{
    if ((code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7))
        return code + 0x20;
    return code;
}

} // namespace

std::string ValidUTF8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t code;
        const size_t length = DecodeOne(text, i, code);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

void AppendUTF8(uint32_t code, std::string& out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        uint32_t ca;
        uint32_t cb;
        const size_t la = DecodeOne(a, i, ca);
        const size_t lb = DecodeOne(b, j, cb);
        if (la == 0 || lb == 0)
            return false;
        if (Fold(ca) != Fold(cb))
            return false;
        i += la;
        j += lb;
    }
    return i == a.size() && j == b.size();
}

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

int TextRuns(const CoreXMLNode& element, std::string& first)
{
    first.clear();
    int runs = 0;
    bool inRun = false;
    for (const CoreXMLNode* child : element.children) {
        const bool piece = child->type == kCFXMLNodeTypeText ||
                           child->type == kCFXMLNodeTypeEntityReference ||
                           child->type == kCFXMLNodeTypeCDATASection;
        if (!piece) {
            inRun = false;
            continue;
        }
        if (!inRun)
            ++runs;
        inRun = true;
        if (runs == 1) {
            first += child->type == kCFXMLNodeTypeEntityReference ? EntityText(child->string)
                                                                  : child->string;
        }
    }
    return runs;
}

void FinishDocument(std::deque<CoreXMLNode>& nodes)
{
    // Every string is valid UTF-8 by now, so every conversion succeeds.
    std::string run;
    for (CoreXMLNode& node : nodes) {
        if (node.hasString)
            node.cfString = CFStandIn::StringFromUTF8(node.string);
        if (node.type != kCFXMLNodeTypeElement)
            continue;
        if (TextRuns(node, run) > 0)
            node.cfText = CFStandIn::StringFromUTF8(run);
        for (const auto& [name, value] : node.attributes)
            node.cfAttributes.emplace_back(CFStandIn::StringFromUTF8(name),
                                           CFStandIn::StringFromUTF8(value));
    }
}

} // namespace CoreX::XMLDetail

CoreXMLNode::~CoreXMLNode()
{
    CFRelease(cfString);
    CFRelease(cfText);
    for (const auto& [name, value] : cfAttributes) {
        CFRelease(name);
        CFRelease(value);
    }
}
