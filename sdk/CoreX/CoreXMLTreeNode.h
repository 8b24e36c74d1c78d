// The nodes behind CoreXMLTree handles, and the helpers the parser and the readers share.
// Internal to CoreX.
#pragma once

#include "CoreX/CoreXMLTree.h"

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct CoreXMLNode {
    CFXMLNodeTypeCode type = kCFXMLNodeTypeAny;
    bool hasString = false;
    std::string string; // UTF-8, always valid
    std::vector<const CoreXMLNode*> children;
    std::vector<std::pair<std::string, std::string>> attributes; // elements: name, value
};

namespace CoreX::XMLDetail {

// `text` with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string ValidUTF8(std::string_view text);
// Appends one code point (at most U+10FFFF) as UTF-8.
void AppendUTF8(uint32_t code, std::string& out);
// True when the two UTF-8 names are equal without regard to case.
bool EqualNoCase(std::string_view a, std::string_view b);
// Called once the tree of a new document is complete.
void FinishDocument(std::deque<CoreXMLNode>& nodes);

} // namespace CoreX::XMLDetail
