/*
 * Turns the raw bytes behind tree nodes into readable UTF-8, and breaks runs into separate nodes
 * on demand. ReferenceAt finds a reference, DecodeCharacterReference or EntityText gives what it
 * reads as, and AppendText, AttributeValue and TextRuns build strings from the pieces. Literal
 * text goes through the UTF-8 check on its way into those strings. FirstChild is the one reader
 * here that changes the tree: it splits an element's runs on the first call, while TextRuns reads
 * them whole.
 */
#include "CoreX/CoreXMLTreeNode.h"

#include "CoreFoundation/CFString.h"

#include <algorithm>

namespace CoreX::XMLDetail {

namespace {

// Decodes one UTF-8 sequence at `at`; gives its length, or 0 when it is not valid UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
size_t DecodeOne(std::string_view text, size_t at, uint32_t& code)
{
    // The cast matters: with a signed char, bytes from 0x80 up would turn negative and fail the
    // range tests below. `at` must lie inside the text.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t length;
    uint32_t minimum;
    // Leads 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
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
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // `minimum` catches overlong forms that the lead byte lets through: E0 80 80 decodes to 0,
    // below 0x800. The upper bound catches F4 90 80 80, which gives 0x110000.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

uint32_t Fold(uint32_t code)
{
    // Folds ASCII and Latin-1 capitals, so 0xC9 becomes 0xE9. 0xD7 is left out because it is the
    // multiplication sign, and adding 0x20 would turn it into the division sign 0xF7.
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
            // One bad byte is skipped at a time, so decoding can resume at the very next byte. E2
            // 82 41 gives two U+FFFD and then "A"; the result can thus be longer than the input.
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
    // Each branch puts the high bits in the lead byte and six bits in each following byte: 0xE9
    // gives C3 A9, 0x2019 gives E2 80 99. Surrogates are not refused here, so callers check the
    // code point first.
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
        // Names holding invalid UTF-8 compare unequal, even to themselves.
        if (la == 0 || lb == 0)
            return false;
        if (Fold(ca) != Fold(cb))
            return false;
        i += la;
        j += lb;
    }
    // Both names must be used up, or "lt" would match "lte".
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
    // The view returned points either to a literal or into `name`, so for an unknown entity it
    // lives only as long as the caller's text. "&eacute;" reads as "eacute", without the ampersand
    // and semicolon.
    for (const Entity& entity : kEntities) {
        if (EqualNoCase(name, entity.name))
            return entity.text;
    }
    return name;
}

namespace {

bool IsNameByte(unsigned char c)
{
    // Bytes from 0x80 up are accepted unchecked, which lets names hold multi-byte characters.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':' || c >= 0x80;
}

bool DecodeCharacterReferenceImpl(std::string_view body, std::string& out)
{
    if (body.size() < 2 || body[0] != '#')
        return false;
    // Only a small "x" marks hexadecimal, as XML demands; with "#XE9" the "X" is taken for a digit
    // and refused.
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // Eight digits keep the sum below within 32 bits: at most 0xFFFFFFFF in hexadecimal or
    // 99999999 in decimal.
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
        // For "#xE9" this gives 14, then 14 * 16 + 9 = 233, appended as C3 A9.
        code = code * (hex ? 16 : 10) + digit;
    }
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                         (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                         (code >= 0x10000 && code <= 0x10FFFF);
    if (!allowed)
        return false;
    // `out` is touched only once the code point is accepted, so callers can fall back to the raw
    // text after a false.
    AppendUTF8(code, out);
    return true;
}

// A reference "&name;" starting at `at`: its body between "&" and ";", or empty when the text
// there is not a reference (a bare ampersand is kept as text).
std::string_view ReferenceAtImpl(std::string_view raw, size_t at)
{
    constexpr size_t kLongestName = 64;
    // Caps the body at 64 bytes, so a bare ampersand in long text does not cause a scan to its
    // end.
    const size_t limit = std::min(raw.size(), at + 2 + kLongestName);
    for (size_t i = at + 1; i < limit; ++i) {
        if (raw[i] == ';')
            return i > at + 1 ? raw.substr(at + 1, i - at - 1) : std::string_view();
        // "#" is allowed only straight after the ampersand, where it starts a character reference.
        if (!IsNameByte(static_cast<unsigned char>(raw[i])) && !(i == at + 1 && raw[i] == '#'))
            return {};
    }
    return {};
}

const char* PredefinedEntity(std::string_view name)
{
    // Exact case, unlike EntityText: in an attribute "&LT;" stays as written.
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
                    // The body plus its "&" and ";". Going on after the replacement means the
                    // result is not decoded again: "&amp;lt;" gives "&lt;", not "<".
                    i += body.size() + 2;
                    continue;
                }
                if (DecodeCharacterReference(body, out)) {
                    i += body.size() + 2;
                    continue;
                }
            }
        }
        // For a reference that is kept, just the ampersand is copied here; the rest follows as
        // ordinary bytes in later rounds.
        out += raw[i++];
    }
    return ValidUTF8(out);
}

} // namespace

bool DecodeCharacterReference(std::string_view body, std::string& out)
{
    return DecodeCharacterReferenceImpl(body, out);
}

std::string_view ReferenceAt(std::string_view raw, size_t at)
{
    return ReferenceAtImpl(raw, at);
}

std::string AttributeValue(std::string_view raw)
{
    return DecodeAttribute(raw);
}

void AppendValidUTF8(std::string_view text, std::string& out)
{
    // Pure ASCII is valid as it stands, so it is appended without the temporary string that
    // ValidUTF8 builds.
    bool ascii = true;
    for (char c : text)
        ascii &= static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        out.append(text);
    else
        out += ValidUTF8(text);
}

void AppendText(const CoreXMLNode& node, std::string& out)
{
    const std::string_view raw = node.Raw();
    // In plain text an ampersand is literal, so it must not reach the reference loop.
    if (node.form == CoreXMLTextForm::Plain) {
        AppendValidUTF8(raw, out);
        return;
    }
    size_t done = 0;
    for (size_t at = raw.find('&'); at != std::string_view::npos; at = raw.find('&', done)) {
        // Checking the text piece by piece is sound because "&" is ASCII and cannot fall inside a
        // valid multi-byte sequence.
        AppendValidUTF8(raw.substr(done, at - done), out);
        const std::string_view body = ReferenceAt(raw, at);
        // The parser let only whole references through.
        if (body.empty() || (body[0] == '#' && !DecodeCharacterReference(body, out)))
            out += '&';
        else if (body[0] != '#')
            out += EntityText(body);
        // `done` is the first byte not yet handled. In "A&lt;B" the reference is at 1 with a
        // two-byte body, so reading resumes at 5, the "B".
        done = body.empty() ? at + 1 : at + body.size() + 2;
    }
    AppendValidUTF8(raw.substr(done), out);
}

std::string NodeString(const CoreXMLNode& node)
{
    std::string text;
    // Returns before `raw` is looked at, as it may be null in a node without a string.
    if (!node.hasString)
        return text;
    if (node.type == kCFXMLNodeTypeText)
        AppendText(node, text);
    else
        AppendValidUTF8(node.Raw(), text);
    return text;
}

namespace {

CoreXMLNode& NewPiece(const CoreXMLNode& run, CFXMLNodeTypeCode type, std::string_view raw)
{
    // Growing the deque leaves references to existing nodes valid, so the run and earlier pieces
    // can still be used. The size fits 32 bits because a piece is part of a run whose own size
    // does.
    CoreXMLNode& piece = run.storage->nodes.emplace_back();
    piece.type = type;
    piece.hasString = true;
    piece.raw = raw.data();
    piece.rawSize = static_cast<uint32_t>(raw.size());
    piece.storage = run.storage;
    return piece;
}

// Splits a run into its texts and entity references, linked in its place; gives the last piece.
const CoreXMLNode* SplitRun(const CoreXMLNode& run)
{
    // The text and the next sibling are taken now, since the run node is overwritten at the end.
    const std::string_view raw = run.Raw();
    const CoreXMLNode* next = run.nextSibling;
    CoreXMLNode* first = nullptr;
    CoreXMLNode* last = nullptr;
    const auto link = [&](CoreXMLNode& piece) {
        if (last == nullptr)
            first = &piece;
        else
            last->nextSibling = &piece;
        last = &piece;
    };
    size_t textStart = 0;
    bool characters = false;
    const auto flushText = [&](size_t end) {
        if (end > textStart) {
            CoreXMLNode& text =
                NewPiece(run, kCFXMLNodeTypeText, raw.substr(textStart, end - textStart));
            // Text is marked for decoding only when a character reference was seen in it, so other
            // pieces take the quick path in AppendText.
            text.form = characters ? CoreXMLTextForm::Decode : CoreXMLTextForm::Plain;
            link(text);
        }
        characters = false;
    };
    for (size_t at = raw.find('&'); at != std::string_view::npos; at = raw.find('&', at + 1)) {
        const std::string_view body = ReferenceAt(raw, at);
        if (body.empty())
            continue;
        if (body[0] == '#') {
            // Character references stay inside the surrounding text. "A&#9;&nbsp;B" splits into
            // the text "A&#9;" (Decode), the entity "nbsp" and the text "B" (Plain).
            characters = true;
            continue;
        }
        flushText(at);
        link(NewPiece(run, kCFXMLNodeTypeEntityReference, body));
        textStart = at + body.size() + 2;
    }
    flushText(raw.size());
    // The run node itself becomes the first piece, so that the links into it stay right.
    CoreXMLNode& self = const_cast<CoreXMLNode&>(run);
    // Relies on the run having at least one piece, which holds for a run with a named reference.
    // The node `first` points to stays in the deque, no longer linked.
    self.type = first->type;
    self.form = first->form;
    self.raw = first->raw;
    self.rawSize = first->rawSize;
    self.nextSibling = first->nextSibling;
    // With a single piece the run node now stands for it, so the following siblings must hang on
    // the run node.
    if (last == first)
        last = &self;
    last->nextSibling = next;
    return last;
}

} // namespace

const CoreXMLNode* FirstChild(const CoreXMLNode& node)
{
    // Although the node is const, the first call rewrites the child list; clearing hasRuns makes
    // later calls return at once.
    if (node.hasRuns) {
        for (const CoreXMLNode* child = node.firstChild; child != nullptr;
             child = child->nextSibling) {
            // SplitRun returns the last piece, so the loop continues with the sibling after the
            // run and does not visit the new pieces.
            if (child->type == kCFXMLNodeTypeText && child->form == CoreXMLTextForm::Run)
                child = SplitRun(*child);
        }
        node.hasRuns = false;
    }
    return node.firstChild;
}

int TextRuns(const CoreXMLNode& element, std::string& first)
{
    first.clear();
    int runs = 0;
    bool inRun = false;
    for (const CoreXMLNode* child = element.firstChild; child != nullptr;
         child = child->nextSibling) {
        const bool piece = child->type == kCFXMLNodeTypeText ||
                           child->type == kCFXMLNodeTypeEntityReference ||
                           child->type == kCFXMLNodeTypeCDATASection;
        // An element, comment or other node ends the run: "a<b/>c" counts 2 and gives "a", while
        // "x&amp;<![CDATA[y]]>" counts 1 and gives "x&y".
        if (!piece) {
            inRun = false;
            continue;
        }
        if (!inRun)
            ++runs;
        inRun = true;
        // Later runs are counted but not read.
        if (runs != 1)
            continue;
        if (child->type == kCFXMLNodeTypeEntityReference)
            first += EntityText(child->Raw());
        else if (child->type == kCFXMLNodeTypeText)
            AppendText(*child, first);
        else
            AppendValidUTF8(child->Raw(), first);
    }
    return runs;
}

} // namespace CoreX::XMLDetail
