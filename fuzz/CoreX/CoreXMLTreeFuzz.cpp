// Parses arbitrary bytes as an XML document and runs every reader over every node of the tree.
#include "CoreX/CoreMachDebug.h"
#include "CoreX/CoreXMLTree.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void Visit(const CoreXMLTree& node, int depth)
{
    std::string a;
    std::string b;
    (void)node.GetNodeValue(a);
    (void)node.GetEntityText(depth % 2 == 0, a);
    if (const CFStringRef text = node.GetEntityText(true))
        CFRelease(text);
    (void)node.GetElementChildTextValue("title", 0);
    (void)node.GetElementChildTextValue(nullptr, 0, a);
    (void)node.GetElementEntityText("content", 0, a);
    (void)node.GetElementCount("entry");
    if (node.IsNodeType(kCFXMLNodeTypeElement)) {
        const uint32_t attributes = node.GetAttributeCount();
        for (uint32_t i = 0; i <= attributes; ++i)
            (void)node.GetAttribute(i, a, b);
        (void)node.GetAttribute("href", a);
    }
    const uint32_t children = node.GetChildCount();
    for (uint32_t i = 0; i < children; ++i)
        Visit(node.GetChild(i), depth + 1);
}

} // namespace

// The readers report every odd node: send the debug log to /dev/null through a Logs folder of
// the fuzzer's own, so that a long run fills neither the disk nor the system log.
namespace {
char sLogFolder[] = "/tmp/tessamo-fuzz-logs-XXXXXX";
std::string sLogLink;

void RemoveLogFolder()
{
    ::unlink(sLogLink.c_str());
    ::rmdir(sLogFolder);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (::mkdtemp(sLogFolder) == nullptr)
        return 0;
    sLogLink = std::string(sLogFolder) + "/" + g_CoreMachDebug_LogFileName;
    if (::symlink("/dev/null", sLogLink.c_str()) == 0) {
        ::setenv("XDG_STATE_HOME", sLogFolder, 1);
        CoreMachDebugLogSetUseLogger(kCoreLogOutput_File);
    }
    std::atexit(RemoveLogFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool skipWhitespace = (data[0] & 1) != 0;
    const auto document = CoreXMLDocument::CreateFromData(data + 1, size - 1, skipWhitespace);
    if (document)
        Visit(CoreXMLTree(document->Root()), 0);
    return 0;
}
