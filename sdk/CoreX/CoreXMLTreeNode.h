// The nodes behind CoreXMLTree handles, and the helpers the parser and the readers share.
// Internal to CoreX.
#pragma once

#include "CoreX/CoreXMLTree.h"

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Built once by the parser and never changed afterwards, so that a finished document can be read
// from any one thread. The CoreFoundation strings belong to the node and are released with it.
struct CoreXMLNode {
    CFXMLNodeTypeCode type = kCFXMLNodeTypeAny;
    bool hasString = false;
    std::string string; // UTF-8, always valid
    std::vector<const CoreXMLNode*> children;
    std::vector<std::pair<std::string, std::string>> attributes; // elements: name, value

    CFStringRef cfString = nullptr; // `string`, when the node has one
    CFStringRef cfText = nullptr;   // elements: the first run of text (see TextRuns())
    std::vector<std::pair<CFStringRef, CFStringRef>> cfAttributes;

    CoreXMLNode() = default;
    CoreXMLNode(const CoreXMLNode&) = delete;
    CoreXMLNode& operator=(const CoreXMLNode&) = delete;
    ~CoreXMLNode();
};

namespace CoreX::XMLDetail {

// `text` with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string ValidUTF8(std::string_view text);
// Appends one code point (at most U+10FFFF) as UTF-8.
void AppendUTF8(uint32_t code, std::string& out);
// True when the two UTF-8 names are equal without regard to case.
bool EqualNoCase(std::string_view a, std::string_view b);
// What an entity reference reads as in readable text: lt, gt, quot, amp, apos, rsquo, lsquo (any
// case) as their characters, any other as its name.
std::string_view EntityText(std::string_view name);
// The number of runs of text among the element's children (text, entity references and CDATA
// sections next to each other make one run); `first` receives the first run, joined.
int TextRuns(const CoreXMLNode& element, std::string& first);
// Makes the CoreFoundation strings of every node, once the tree is complete.
void FinishDocument(std::deque<CoreXMLNode>& nodes);

} // namespace CoreX::XMLDetail
