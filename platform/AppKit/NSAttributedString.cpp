/*
 * Keeps styled text as a string plus a list of runs, each a length with its attributes, and
 * measures and draws it through QTextLayout. The run lengths add up to the string's length, no run
 * is empty and neighbouring runs differ; SplitAt may break the last rule during an edit, and Merge
 * restores it at the end. To measure or draw, the runs become format ranges for a TextBox, built
 * afresh for each call, and DrawBox paints that box into the current graphics context.
 */
#include "AppKit/NSAttributedString.h"

#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSStringDrawing.h"
#include "CoreFoundation/PlatformLog.h"
#include "CoreGraphics/CoreGraphicsQt.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <cmath>

// A variant of another type, or an invalid one, gives the default style, so a missing attribute
// needs no test by the caller.
NSParagraphStyle NSParagraphStyleFromVariant(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<NSParagraphStyle>()
               ? value.value<NSParagraphStyle>()
               : NSParagraphStyle();
}

// ---- Storage ----

NSAttributedString::NSAttributedString(const QString& string,
                                       const NSAttributeDictionary& attributes)
    : mString(string)
{
    // An empty string gets no run, so the attributes given with it are dropped and text inserted
    // later starts without any.
    if (!mString.isEmpty())
        mRuns.push_back(Run{length(), attributes});
}

// A range that ends exactly at length() passes, so an empty range at the end is valid: that is how
// replaceCharactersInRange can append.
bool NSAttributedString::CheckRange(NSRange range, const char* caller) const
{
    if (NSMaxRange(range) <= length())
        return true;
    PlatformLog("%s: range {%u, %u} is past the end of a string of length %u\n", caller,
                range.location, range.length, length());
    return false;
}

// Makes a run boundary at `index` and answers the position of the run that starts there. With runs
// of 5 and 3, SplitAt(2) leaves 2, 3, 3 and answers 1; SplitAt(5) finds a boundary already there
// and also answers 1, changing nothing. At the string's end it answers mRuns.size(), which serves
// as the end of a loop over runs. Both halves of a split carry the same attributes until the
// caller changes one, so a Merge has to follow.
std::size_t NSAttributedString::SplitAt(NSUInteger index)
{
    NSUInteger start = 0;
    for (std::size_t i = 0; i < mRuns.size(); ++i) {
        if (start == index)
            return i;
        const NSUInteger end = start + mRuns[i].length;
        if (index < end) {
            Run tail{end - index, mRuns[i].attributes};
            mRuns[i].length = index - start;
            mRuns.insert(mRuns.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return i + 1;
        }
        start = end;
    }
    return mRuns.size();
}

// Joins neighbours with equal attributes and drops empty runs. Without it, repeated edits would
// leave ever more pieces, and the effective range from attributesAtIndex would stop at boundaries
// where nothing changes.
void NSAttributedString::Merge()
{
    std::vector<Run> merged;
    for (Run& run : mRuns) {
        if (run.length == 0)
            continue;
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().length += run.length;
        else
            merged.push_back(std::move(run));
    }
    mRuns = std::move(merged);
}

// Adds up run lengths until the one holding `index` is found, so the cost grows with the number of
// runs. The effective range is that whole run. An index at or past the end gets an empty
// dictionary and the range {index, 0}, without a log entry.
NSAttributeDictionary NSAttributedString::attributesAtIndex(NSUInteger index,
                                                            NSRange* effectiveRange) const
{
    NSUInteger start = 0;
    for (const Run& run : mRuns) {
        if (index < start + run.length) {
            if (effectiveRange != nullptr)
                *effectiveRange = NSMakeRange(start, run.length);
            return run.attributes;
        }
        start += run.length;
    }
    if (effectiveRange != nullptr)
        *effectiveRange = NSMakeRange(index, 0);
    return NSAttributeDictionary();
}

QVariant NSAttributedString::attributeAtIndex(const QString& name, NSUInteger index,
                                              NSRange* effectiveRange) const
{
    if (effectiveRange == nullptr)
        return attributesAtIndex(index, nullptr).value(name);
    // The longest range with the same value of this one attribute.
    NSRange runRange;
    const QVariant value = attributesAtIndex(index, &runRange).value(name);
    NSRange range = runRange;
    // Neighbouring runs may differ in other attributes yet agree on this one, so the range grows a
    // run at a time. With one font over a red run {0, 3} and a blue run {3, 2}, asking for the
    // font at 4 starts from {3, 2} and grows to {0, 5}. A missing attribute compares equal to a
    // missing one, so the stretch without it is found in the same way.
    while (range.location > 0) {
        NSRange before;
        if (attributesAtIndex(range.location - 1, &before).value(name) != value)
            break;
        range.length += range.location - before.location;
        range.location = before.location;
    }
    while (NSMaxRange(range) < length()) {
        NSRange after;
        if (attributesAtIndex(range.location + range.length, &after).value(name) != value)
            break;
        range.length += after.length;
    }
    *effectiveRange = range;
    return value;
}

NSAttributedString NSAttributedString::attributedSubstringFromRange(NSRange range) const
{
    if (!CheckRange(range, "attributedSubstringFromRange"))
        return NSAttributedString();
    NSAttributedString result;
    result.mString = mString.mid(range.location, range.length);
    NSUInteger start = 0;
    for (const Run& run : mRuns) {
        // Cuts each run to its overlap with the range. For runs of 4 and 4 and the range {2, 4},
        // the overlaps are 2..4 and 4..6, giving two runs of 2; runs outside the range have from
        // >= to and are skipped.
        const std::uint64_t from = std::max<std::uint64_t>(start, range.location);
        const std::uint64_t to = std::min<std::uint64_t>(start + run.length, NSMaxRange(range));
        if (from < to)
            result.mRuns.push_back(Run{static_cast<NSUInteger>(to - from), run.attributes});
        start += run.length;
    }
    result.Merge();
    return result;
}

void NSMutableAttributedString::setAttributes(const NSAttributeDictionary& attributes,
                                              NSRange range)
{
    if (!CheckRange(range, "setAttributes") || range.length == 0)
        return;
    // The start is split first: the split at the end then touches only runs from `first` on, so
    // `first` stays right. In the other order, a split at the start would add a run before `last`
    // and leave it one too low.
    const std::size_t first = SplitAt(range.location);
    const std::size_t last = SplitAt(range.location + range.length);
    for (std::size_t i = first; i < last; ++i)
        mRuns[i].attributes = attributes;
    Merge();
}

void NSMutableAttributedString::addAttribute(const QString& name, const QVariant& value,
                                             NSRange range)
{
    addAttributes(NSAttributeDictionary{{name, value}}, range);
}

void NSMutableAttributedString::addAttributes(const NSAttributeDictionary& attributes,
                                              NSRange range)
{
    if (!CheckRange(range, "addAttributes") || range.length == 0)
        return;
    const std::size_t first = SplitAt(range.location);
    const std::size_t last = SplitAt(range.location + range.length);
    // Values under the same names are replaced and the run's other attributes stay, whereas
    // setAttributes swaps the whole dictionary.
    for (std::size_t i = first; i < last; ++i)
        for (auto it = attributes.begin(); it != attributes.end(); ++it)
            mRuns[i].attributes.insert(it.key(), it.value());
    Merge();
}

void NSMutableAttributedString::removeAttribute(const QString& name, NSRange range)
{
    if (!CheckRange(range, "removeAttribute") || range.length == 0)
        return;
    const std::size_t first = SplitAt(range.location);
    const std::size_t last = SplitAt(range.location + range.length);
    for (std::size_t i = first; i < last; ++i)
        mRuns[i].attributes.remove(name);
    Merge();
}

void NSMutableAttributedString::replaceCharactersInRange(NSRange range, const QString& string)
{
    if (!CheckRange(range, "replaceCharactersInRange"))
        return;
    // New text takes the attributes of the first character it replaces; a plain insertion takes
    // those of the character before it, or at index 0 those of the first run. They are copied
    // before the runs are split and erased, since the run they come from may disappear.
    NSAttributeDictionary attributes;
    if (range.length > 0)
        attributes = attributesAtIndex(range.location, nullptr);
    else if (range.location > 0)
        attributes = attributesAtIndex(range.location - 1, nullptr);
    else if (!mRuns.empty())
        attributes = mRuns.front().attributes;

    const std::size_t first = SplitAt(range.location);
    const std::size_t last = SplitAt(range.location + range.length);
    // With an empty range, `first` and `last` are equal and nothing is erased. Either way `first`
    // is then the position where the new run belongs.
    mRuns.erase(mRuns.begin() + static_cast<std::ptrdiff_t>(first),
                mRuns.begin() + static_cast<std::ptrdiff_t>(last));
    if (!string.isEmpty())
        mRuns.insert(mRuns.begin() + static_cast<std::ptrdiff_t>(first),
                     Run{static_cast<NSUInteger>(string.size()), attributes});
    mString.replace(range.location, range.length, string);
    Merge();
}

void NSMutableAttributedString::appendAttributedString(const NSAttributedString& string)
{
    const NSMutableAttributedString& other = static_cast<const NSMutableAttributedString&>(string);
    mString += other.mString;
    mRuns.insert(mRuns.end(), other.mRuns.begin(), other.mRuns.end());
    // The last old run and the first appended one may have equal attributes and then become a
    // single run.
    Merge();
}

// ---- Layout and drawing ----

namespace {

// Measuring, layout and drawing all get their font here, so text without a font attribute has the
// same 12-point default in each of them.
NSFont FontOf(const NSAttributeDictionary& attributes)
{
    NSFont font = NSFontFromVariant(attributes.value(NSFontAttributeName));
    return font ? font : NSFont::userFontOfSize(12);
}

NSColor ColourOf(const NSAttributeDictionary& attributes)
{
    NSColor colour = NSColorFromVariant(attributes.value(NSForegroundColorAttributeName));
    return colour ? colour : NSColor::blackColor();
}

// Text laid out in its own y-down space, (0, 0) at the top-left of its box.
class TextBox {
public:
    // `width` of 0 or less lays out one line per paragraph; otherwise lines are wrapped or
    // truncated to it as the paragraph style says.
    TextBox(const QString& text, const std::vector<QTextLayout::FormatRange>& formats,
            const NSAttributeDictionary& first, qreal width)
    {
        // One paragraph style serves the whole text: those of later runs are not read.
        const NSParagraphStyle style =
            NSParagraphStyleFromVariant(first.value(NSParagraphStyleAttributeName));
        mAlignment = style.alignment();
        QString shown = text;
        QList<QTextLayout::FormatRange> ranges(formats.begin(), formats.end());
        const NSLineBreakMode mode = style.lineBreakMode();
        const bool truncating = mode == NSLineBreakByTruncatingHead ||
                                mode == NSLineBreakByTruncatingTail ||
                                mode == NSLineBreakByTruncatingMiddle;
        bool wrap = false;
        if (width > 0 && truncating) {
            // One line, shortened with an ellipsis when too wide.
            shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
            const QFontMetricsF metrics(FontOf(first).qFont());
            const Qt::TextElideMode elide = mode == NSLineBreakByTruncatingHead ? Qt::ElideLeft
                                            : mode == NSLineBreakByTruncatingMiddle
                                                ? Qt::ElideMiddle
                                                : Qt::ElideRight;
            // Measures with each run's own font, which `metrics`, made from the first run's font,
            // cannot do. Text that fits is left whole with its formats untouched.
            if (NaturalWidth(shown, ranges, first) > width) {
                const QString elided = metrics.elidedText(shown, elide, width);
                // Tail truncation keeps the kept characters' formats; the ellipsis takes the
                // last one's. The other modes draw in the first character's format.
                if (elide == Qt::ElideRight && !elided.isEmpty()) {
                    // The last character is the ellipsis. With ranges {0, 4} and {4, 6} and an
                    // elided text of 7 characters, kept is 6: the second range is cut to 2, then
                    // grows to 3 to cover the ellipsis.
                    const int kept = static_cast<int>(elided.size()) - 1;
                    QList<QTextLayout::FormatRange> cut;
                    for (QTextLayout::FormatRange range : ranges) {
                        if (range.start >= kept)
                            break;
                        range.length = std::min(range.length, kept - range.start);
                        cut.push_back(range);
                    }
                    if (!cut.isEmpty())
                        cut.back().length += 1;
                    ranges = cut;
                } else if (!ranges.isEmpty()) {
                    // The ranges hold positions in the uncut text, which no longer match once
                    // characters go from the start or middle, so a single range covers the whole
                    // result.
                    QTextLayout::FormatRange whole = ranges.front();
                    whole.start = 0;
                    whole.length = static_cast<int>(elided.size());
                    ranges = {whole};
                }
                shown = elided;
            }
        } else if (width > 0 &&
                   (mode == NSLineBreakByWordWrapping || mode == NSLineBreakByCharWrapping ||
                    mode > NSLineBreakByTruncatingMiddle)) {
            // Values above NSLineBreakByTruncatingMiddle come here too and wrap at words, as only
            // NSLineBreakByCharWrapping picks WrapAnywhere below. A mode that meets neither
            // condition keeps one line per paragraph, whatever the width.
            wrap = true;
        }
        // QTextLayout breaks a line at LineSeparator, not at '\n'. The replacement is one
        // character for one, so the format ranges still match.
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);

        QTextOption option;
        option.setWrapMode(!wrap ? QTextOption::NoWrap
                           : mode == NSLineBreakByCharWrapping
                               ? QTextOption::WrapAnywhere
                               : QTextOption::WrapAtWordBoundaryOrAnywhere);
        mLayout.setText(shown);
        mLayout.setFont(FontOf(first).qFont());
        mLayout.setFormats(ranges);
        mLayout.setTextOption(option);
        mLayout.setCacheEnabled(true);
        mLayout.beginLayout();
        qreal y = 0;
        for (QTextLine line = mLayout.createLine(); line.isValid(); line = mLayout.createLine()) {
            line.setLeadingIncluded(true);
            // An unwrapped line gets a width meant to exceed any text, and its real extent is then
            // read from naturalTextWidth. The box is as wide as its widest line, which can be less
            // than `width`.
            line.setLineWidth(wrap ? width : 1e6);
            line.setPosition(QPointF(0, y));
            y += line.height();
            mWidth = std::max(mWidth, line.naturalTextWidth());
        }
        mLayout.endLayout();
        mHeight = y;
    }

    qreal width() const { return mWidth; }
    qreal height() const { return mHeight; }

    // Draws into the box (0, 0, boxWidth, boxHeight), aligning each line within it; lines
    // below the box and anything outside it are not shown.
    void Draw(QPainter& painter, qreal boxWidth, qreal boxHeight)
    {
        for (int i = 0; i < mLayout.lineCount(); ++i) {
            QTextLine line = mLayout.lineAt(i);
            // Lines are stored from top to bottom, so the rest are below the box as well. They
            // keep their old x, which does not matter as the clip hides them.
            if (line.y() >= boxHeight)
                break;
            // A 60-wide line in a 100-wide box starts at 40 when right-aligned and at 20 when
            // centred; other alignments start at 0. For a line wider than the box `spare` is
            // negative, so it sticks out on the left, or on both sides when centred, and is
            // clipped there.
            const qreal spare = boxWidth - line.naturalTextWidth();
            qreal x = 0;
            if (mAlignment == NSRightTextAlignment)
                x = spare;
            else if (mAlignment == NSCenterTextAlignment)
                x = spare / 2;
            // Changes the layout kept in the box, but only in x, which is worked out afresh from
            // boxWidth, so the same box can be drawn again at another width.
            line.setPosition(QPointF(x, line.y()));
        }
        // The painter's own state comes back afterwards: the context keeps track of its clip.
        painter.save();
        painter.setClipRect(QRectF(0, 0, boxWidth, boxHeight), Qt::IntersectClip);
        mLayout.draw(&painter, QPointF(0, 0), {}, QRectF(0, 0, boxWidth, boxHeight));
        painter.restore();
    }

private:
    // Lays the text out on a single unwrapped line in a throwaway layout. Only the first line is
    // measured, which is enough because the caller has already turned line breaks into spaces.
    static qreal NaturalWidth(const QString& text, const QList<QTextLayout::FormatRange>& ranges,
                              const NSAttributeDictionary& first)
    {
        QTextLayout layout(text, FontOf(first).qFont());
        layout.setFormats(ranges);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(1e6);
        layout.endLayout();
        return line.isValid() ? line.naturalTextWidth() : 0;
    }

    QTextLayout mLayout;
    NSTextAlignment mAlignment = NSNaturalTextAlignment;
    qreal mWidth = 0;
    qreal mHeight = 0;
};

QTextLayout::FormatRange FormatFor(int start, int length, const NSAttributeDictionary& attributes)
{
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = length;
    // Font and colour are set even when the attributes lack them. Otherwise a run without a font
    // would take the layout's own font, which is the first run's, instead of the default.
    range.format.setFont(FontOf(attributes).qFont());
    range.format.setForeground(ColourOf(attributes).qColor());
    return range;
}

// Draws the box into `rect` of the current context, upright, scaled as the context scales.
void DrawBox(TextBox& box, NSRect rect)
{
    CGContextRef context = NSCurrentCGContext();
    // Nothing is drawn outside a drawing pass, when there is no current context. The sizes are
    // tested as !(x > 0) so that NaN is refused along with zero and negatives; both are divisors
    // below.
    if (context == nullptr || !(rect.size.width > 0) || !(rect.size.height > 0))
        return;
    const qreal w = rect.size.width;
    const qreal h = rect.size.height;
    CGContextPaintWithQPainter(context, rect, [&](QPainter& painter, const QTransform& toPixels) {
        // mapRect answers an upright bounding rectangle even when the transform flips the y axis,
        // so both scales below come out positive. A 100 by 20 rect in a context that doubles sizes
        // maps to 200 by 40 pixels, a scale of 2 each way, with the text's (0, 0) at the top-left
        // pixel.
        const QRectF pixels = toPixels.mapRect(QRectF(rect.origin.x, rect.origin.y, w, h));
        // Only the placement and size of the rect are taken from the transform: glyphs are
        // never mirrored or turned.
        painter.setTransform(
            QTransform(pixels.width() / w, 0, 0, pixels.height() / h, pixels.left(), pixels.top()));
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        box.Draw(painter, w, h);
    });
}

} // namespace

struct NSAttributedStringAccess {
    // Runs store only lengths, so each start is the sum of the lengths before it: runs of 4 and 3
    // become {0, 4} and {4, 3}.
    static std::vector<QTextLayout::FormatRange> Formats(const NSAttributedString& string)
    {
        std::vector<QTextLayout::FormatRange> formats;
        int start = 0;
        for (const NSAttributedString::Run& run : string.mRuns) {
            formats.push_back(FormatFor(start, static_cast<int>(run.length), run.attributes));
            start += static_cast<int>(run.length);
        }
        return formats;
    }
    static NSAttributeDictionary First(const NSAttributedString& string)
    {
        return string.mRuns.empty() ? NSAttributeDictionary() : string.mRuns.front().attributes;
    }
};

// Width 0 asks TextBox for the natural size, so only line breaks in the text start new lines, and
// wrapping or truncating styles have no effect. An empty string measures 0 by 0, not one line
// high.
NSSize NSAttributedString::size() const
{
    if (mString.isEmpty())
        return NSMakeSize(0, 0);
    TextBox box(mString, NSAttributedStringAccess::Formats(*this),
                NSAttributedStringAccess::First(*this), 0);
    return NSMakeSize(static_cast<CGFloat>(box.width()), static_cast<CGFloat>(box.height()));
}

void NSAttributedString::drawAtPoint(NSPoint point) const
{
    if (mString.isEmpty())
        return;
    TextBox box(mString, NSAttributedStringAccess::Formats(*this),
                NSAttributedStringAccess::First(*this), 0);
    // Rounded up because Draw clips to this rect: a text 41.3 wide gets 42, so its last fraction
    // is not cut off.
    DrawBox(box, NSMakeRect(point.x, point.y, static_cast<CGFloat>(std::ceil(box.width())),
                            static_cast<CGFloat>(std::ceil(box.height()))));
}

void NSAttributedString::drawInRect(NSRect rect) const
{
    // TextBox reads a width of 0 or less as no limit, so such a rect must be stopped here before
    // layout. The height is left for DrawBox to check.
    if (mString.isEmpty() || !(rect.size.width > 0))
        return;
    TextBox box(mString, NSAttributedStringAccess::Formats(*this),
                NSAttributedStringAccess::First(*this), rect.size.width);
    DrawBox(box, rect);
}

// Builds a temporary string with one run, so plain text is measured by the same layout code as
// attributed text and the two agree.
NSSize sizeWithAttributes(const QString& string, const NSAttributeDictionary& attributes)
{
    return NSAttributedString(string, attributes).size();
}

void drawAtPoint(const QString& string, NSPoint point, const NSAttributeDictionary& attributes)
{
    NSAttributedString(string, attributes).drawAtPoint(point);
}

void drawInRect(const QString& string, NSRect rect, const NSAttributeDictionary& attributes)
{
    NSAttributedString(string, attributes).drawInRect(rect);
}
