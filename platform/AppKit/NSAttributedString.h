// Text with attributes (font, colour, paragraph style) over ranges of its characters, and the
// paragraph styles that set alignment and what happens to text too long for its rectangle.
//
// Attributed strings and paragraph styles are values, as strings are (NSString is QString);
// "mutable" kinds add the setters. Attribute dictionaries are QVariantMap keyed by the names
// below, holding an NSFont, an NSColor or an NSParagraphStyle. Lengths and indexes count UTF-16
// units. A range that reaches past the end is refused (logged) and changes nothing, where the
// platform would raise.
//
// Drawing (drawAtPoint, drawInRect, and the QString forms in AppKit/NSStringDrawing.h) goes to
// the current graphics context. Text is always laid out upright, whatever the context's
// transform flips: the first line at the top of the rectangle in a y-up context. Missing
// attributes mean the user font at 12 points, black, the default paragraph style.
#pragma once

#include "AppKit/NSColor.h"
#include "AppKit/NSFont.h"
#include "AppKit/NSRange.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <vector>

using NSAttributeDictionary = QVariantMap;

inline const QString NSFontAttributeName = QStringLiteral("NSFont");
inline const QString NSForegroundColorAttributeName = QStringLiteral("NSColor");
inline const QString NSParagraphStyleAttributeName = QStringLiteral("NSParagraphStyle");

using NSTextAlignment = NSUInteger;
enum : NSTextAlignment {
    NSLeftTextAlignment = 0,
    NSRightTextAlignment = 1,
    NSCenterTextAlignment = 2,
    NSJustifiedTextAlignment = 3, // laid out as left
    NSNaturalTextAlignment = 4,   // left
};

using NSLineBreakMode = NSUInteger;
enum : NSLineBreakMode {
    NSLineBreakByWordWrapping = 0,
    NSLineBreakByCharWrapping = 1,
    NSLineBreakByClipping = 2,
    NSLineBreakByTruncatingHead = 3,
    NSLineBreakByTruncatingTail = 4,
    NSLineBreakByTruncatingMiddle = 5,
};

// Alignment and line breaking. NSMutableParagraphStyle is the same value; its setters are
// available on any non-const style, so "a mutable copy of the default style" is a copy.
class NSParagraphStyle {
public:
    // Natural alignment, word wrapping.
    NSParagraphStyle() = default;
    static NSParagraphStyle defaultParagraphStyle() { return NSParagraphStyle(); }
    NSParagraphStyle mutableCopy() const { return *this; }

    NSTextAlignment alignment() const { return mAlignment; }
    NSLineBreakMode lineBreakMode() const { return mLineBreakMode; }
    // Values outside the enumerations are kept but laid out as left and word wrapping.
    void setAlignment(NSTextAlignment alignment) { mAlignment = alignment; }
    void setLineBreakMode(NSLineBreakMode mode) { mLineBreakMode = mode; }
    void setParagraphStyle(const NSParagraphStyle& style) { *this = style; }

    friend bool operator==(const NSParagraphStyle& a, const NSParagraphStyle& b)
    {
        return a.mAlignment == b.mAlignment && a.mLineBreakMode == b.mLineBreakMode;
    }

private:
    NSTextAlignment mAlignment = NSNaturalTextAlignment;
    NSLineBreakMode mLineBreakMode = NSLineBreakByWordWrapping;
};
using NSMutableParagraphStyle = NSParagraphStyle;
Q_DECLARE_METATYPE(NSParagraphStyle)

// The style a QVariant holds; the default style for anything else.
NSParagraphStyle NSParagraphStyleFromVariant(const QVariant& value);

class NSAttributedString {
public:
    NSAttributedString() = default;
    explicit NSAttributedString(const QString& string,
                                const NSAttributeDictionary& attributes = {});

    const QString& string() const { return mString; }
    NSUInteger length() const { return static_cast<NSUInteger>(mString.size()); }

    // The attributes of the character at `index`, and in `effectiveRange` (when given) the
    // longest range around it with the same attributes. Empty, with an empty range at `index`,
    // past the end.
    NSAttributeDictionary attributesAtIndex(NSUInteger index, NSRange* effectiveRange) const;
    // One attribute of the character at `index`; an invalid QVariant when it has none.
    QVariant attributeAtIndex(const QString& name, NSUInteger index, NSRange* effectiveRange) const;
    // The characters and attributes of the range; empty for a range past the end.
    NSAttributedString attributedSubstringFromRange(NSRange range) const;

    // The size the text takes on one line per paragraph (no wrapping), in points.
    NSSize size() const;
    // Draws the text, unwrapped, with the bottom-left of its box at `point`.
    void drawAtPoint(NSPoint point) const;
    // Draws the text inside `rect`, first line at the top, wrapped or truncated as the first
    // character's paragraph style says and aligned per line; what does not fit is not shown.
    void drawInRect(NSRect rect) const;

    friend bool operator==(const NSAttributedString& a, const NSAttributedString& b)
    {
        return a.mString == b.mString && a.mRuns == b.mRuns;
    }

protected:
    struct Run {
        NSUInteger length = 0;
        NSAttributeDictionary attributes;
        friend bool operator==(const Run& a, const Run& b)
        {
            return a.length == b.length && a.attributes == b.attributes;
        }
    };
    // False (logged by `caller`) when the range reaches past the end.
    bool CheckRange(NSRange range, const char* caller) const;
    // Splits runs so that one starts at `index` (<= length); the index of that run.
    std::size_t SplitAt(NSUInteger index);
    void Merge();

    QString mString;
    // Consecutive runs covering the string exactly; adjacent runs differ. Empty for "".
    std::vector<Run> mRuns;

    friend struct NSAttributedStringAccess;
};
Q_DECLARE_METATYPE(NSAttributedString)

class NSMutableAttributedString : public NSAttributedString {
public:
    using NSAttributedString::NSAttributedString;
    NSMutableAttributedString(const NSAttributedString& other) : NSAttributedString(other) {}

    void setAttributes(const NSAttributeDictionary& attributes, NSRange range);
    void addAttribute(const QString& name, const QVariant& value, NSRange range);
    void addAttributes(const NSAttributeDictionary& attributes, NSRange range);
    void removeAttribute(const QString& name, NSRange range);
    // The new characters take the attributes of the first replaced character (of the one before
    // when nothing is replaced, of none in an empty string).
    void replaceCharactersInRange(NSRange range, const QString& string);
    void appendAttributedString(const NSAttributedString& string);
    void setAttributedString(const NSAttributedString& string) { *this = string; }
};
