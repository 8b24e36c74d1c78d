// Parses arbitrary bytes as an XML document and runs every reader over every node of the tree.
#include "CoreX/CoreMachDebug.h"
#include "CoreX/CoreXMLTree.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Goes depth first, calling the readers whatever the node's type, except those for attributes. The
// depth only alternates the flag given to GetEntityText: true on even levels, false on odd ones.
void Visit(const CoreXMLTree& node, int depth)
{
    std::string a;
    std::string b;
    (void)node.GetNodeValue(a);
    (void)node.GetEntityText(depth % 2 == 0, a);
    // This overload hands back a string the caller must release.
    if (const CFStringRef text = node.GetEntityText(true))
        CFRelease(text);
    (void)node.GetElementChildTextValue("title", 0);
    (void)node.GetElementChildTextValue(nullptr, 0, a);
    (void)node.GetElementEntityText("content", 0, a);
    (void)node.GetElementCount("entry");
    if (node.IsNodeType(kCFXMLNodeTypeElement)) {
        const uint32_t attributes = node.GetAttributeCount();
        // The bound is inclusive on purpose: with two attributes, indices 0, 1 and 2 are asked
        // for.
        for (uint32_t i = 0; i <= attributes; ++i)
            (void)node.GetAttribute(i, a, b);
        (void)node.GetAttribute("href", a);
    }
    const uint32_t children = node.GetChildCount();
    for (uint32_t i = 0; i < children; ++i)
        Visit(node.GetChild(i), depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Bit 0 of the first byte sets the whitespace mode; the XML starts at the second byte.
    const bool skipWhitespace = (data[0] & 1) != 0;
    const auto document = CoreXMLDocument::CreateFromData(data + 1, size - 1, skipWhitespace);
    if (document)
        Visit(CoreXMLTree(document->Root()), 0);
    return 0;
}
