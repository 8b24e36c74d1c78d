// Fonts: a face at a size in points, over QFont.
//
// A font is an immutable value; the default value is nil (every metric 0). One point is one
// pixel of an unscaled context, so a font is laid out at its size in pixels (rounded to a whole
// pixel for the glyphs; pointSize answers the size asked for). The system font is the desktop's
// general font, the fixed-pitch font its fixed font. Fonts travel in a QVariant as themselves.
// Main thread only (fonts need the QGuiApplication).
#pragma once

#include "AppKit/NSGeometry.h"

#include <QFont>
#include <QMetaType>
#include <QString>

using NSControlSize = NSUInteger;
enum : NSControlSize {
    NSRegularControlSize = 0,
    NSSmallControlSize = 1,
    NSMiniControlSize = 2,
};

class NSFont {
public:
    // Nil.
    NSFont() = default;

    // A size of 0 or less (or NaN) means systemFontSize.
    static NSFont systemFontOfSize(CGFloat size);
    static NSFont boldSystemFontOfSize(CGFloat size);
    static NSFont labelFontOfSize(CGFloat size);
    // The user's fixed-pitch font; a size of 0 or less means 10.
    static NSFont userFixedPitchFontOfSize(CGFloat size);
    // The user's font for documents (the system font here).
    static NSFont userFontOfSize(CGFloat size);
    // The face named `fontName`: a family ("DejaVu Sans"), optionally followed by "-Bold",
    // "-Italic", "-Oblique" or "-BoldItalic", or a generic family ("sans-serif", "serif",
    // "monospace"). Nil when the machine has no such family. A size of 0 or less means 12.
    static NSFont fontWithName(const QString& fontName, CGFloat size);

    // 13, 11 and 9 points for the regular, small and mini sizes; 13 for any other.
    static CGFloat systemFontSizeForControlSize(NSControlSize controlSize);
    static CGFloat systemFontSize() { return 13; }
    static CGFloat smallSystemFontSize() { return 11; }
    static CGFloat labelFontSize() { return 10; }

    bool isNil() const { return mPointSize == 0; }
    explicit operator bool() const { return !isNil(); }

    // The family, with "-Bold", "-Italic" or "-BoldItalic" for those faces; "" for nil.
    QString fontName() const;
    QString familyName() const;
    CGFloat pointSize() const { return mPointSize; }
    bool isFixedPitch() const;
    // Distances from the baseline in points: ascender up (positive), descender down (negative).
    CGFloat ascender() const;
    CGFloat descender() const;
    CGFloat leading() const;
    CGFloat capHeight() const;
    CGFloat xHeight() const;

    // The font for Qt drawing.
    const QFont& qFont() const { return mFont; }

    friend bool operator==(const NSFont& a, const NSFont& b)
    {
        return a.mPointSize == b.mPointSize && a.mFont == b.mFont;
    }

private:
    NSFont(QFont font, CGFloat size);

    QFont mFont;
    CGFloat mPointSize = 0;
};
Q_DECLARE_METATYPE(NSFont)

// The font a QVariant holds; nil for anything else.
NSFont NSFontFromVariant(const QVariant& value);

// Line heights of laid-out text.
class NSLayoutManager {
public:
    // The height of one line of text in the font: ascender - descender + leading, rounded up to a
    // whole point. 0 for nil.
    static CGFloat defaultLineHeightForFont(const NSFont& font);
};
