/*
 * Makes NSFont values from the desktop's fonts or a named face, and answers their metrics through
 * Qt. The factories first replace an unusable size, then pair a QFont in whole pixels with the
 * size asked for. That stored size is also the nil mark, so the queries test isNil() before
 * consulting Qt.
 */
#include "AppKit/NSFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QVariant>

#include <cmath>
#include <cstring>

namespace {

CGFloat SizeOr(CGFloat size, CGFloat otherwise)
{
    // NaN fails the comparison and infinity fails isfinite, so both are replaced just like zero
    // and negative sizes.
    return size > 0 && std::isfinite(size) ? size : otherwise;
}

// Qt fonts take whole pixel sizes; a size below one pixel still draws at one.
QFont Sized(QFont font, CGFloat size)
{
    // The cap keeps the rounded value well within int. Size 12.5 draws at 13 pixels while
    // pointSize() still answers 12.5, and 0.3 rounds to 0 and is raised to 1.
    const int pixels = static_cast<int>(std::lround(std::fmin(size, 4096.0f)));
    font.setPixelSize(pixels > 0 ? pixels : 1);
    return font;
}

// QFont accepts an unknown family and quietly substitutes another, so fontWithName needs this
// check to be able to answer nil.
bool HasFamily(const QString& family)
{
    const QStringList families = QFontDatabase::families();
    for (const QString& known : families)
        if (known.compare(family, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

NSFont::NSFont(QFont font, CGFloat size) : mFont(std::move(font)), mPointSize(size) {}

NSFont NSFont::systemFontOfSize(CGFloat size)
{
    size = SizeOr(size, systemFontSize());
    return NSFont(Sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size), size);
}

NSFont NSFont::boldSystemFontOfSize(CGFloat size)
{
    size = SizeOr(size, systemFontSize());
    QFont font = Sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size);
    font.setBold(true);
    return NSFont(font, size);
}

NSFont NSFont::labelFontOfSize(CGFloat size)
{
    // The default is settled before delegating; otherwise a size of 0 would become 13 there
    // instead of 10.
    return systemFontOfSize(SizeOr(size, labelFontSize()));
}

NSFont NSFont::userFixedPitchFontOfSize(CGFloat size)
{
    size = SizeOr(size, 10);
    QFont font = Sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), size);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return NSFont(font, size);
}

NSFont NSFont::userFontOfSize(CGFloat size)
{
    return systemFontOfSize(SizeOr(size, 12));
}

// Splits off a face suffix, resolves the remaining family, then applies size and style. "DejaVu
// Sans-BoldOblique" becomes family "DejaVu Sans", bold and italic, and fontName() then reports
// oblique as "-BoldItalic".
NSFont NSFont::fontWithName(const QString& fontName, CGFloat size)
{
    size = SizeOr(size, 12);
    QString family = fontName.trimmed();
    bool bold = false;
    bool italic = false;
    const struct {
        const char* suffix;
        bool bold, italic;
    } faces[] = {{"-BoldItalic", true, true},
                 {"-BoldOblique", true, true},
                 {"-Bold", true, false},
                 {"-Italic", false, true},
                 {"-Oblique", false, true}};
    for (const auto& face : faces) {
        if (family.endsWith(QLatin1String(face.suffix), Qt::CaseInsensitive)) {
            family.chop(static_cast<qsizetype>(std::strlen(face.suffix)));
            bold = face.bold;
            italic = face.italic;
            break;
        }
    }
    // Reached with a blank name or a bare suffix such as "-Bold".
    if (family.isEmpty())
        return NSFont();
    QFont font;
    // Generic names come before the HasFamily lookup because they need not be installed families.
    if (family.compare(QLatin1String("sans-serif"), Qt::CaseInsensitive) == 0) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    } else if (family.compare(QLatin1String("monospace"), Qt::CaseInsensitive) == 0) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    } else if (family.compare(QLatin1String("serif"), Qt::CaseInsensitive) == 0) {
        font = QFont(QStringLiteral("serif"));
        font.setStyleHint(QFont::Serif);
    } else if (HasFamily(family)) {
        font = QFont(family);
    } else {
        return NSFont();
    }
    font = Sized(font, size);
    // Set for every branch, so a desktop font that is bold by default becomes regular unless the
    // name asked for bold.
    font.setBold(bold);
    font.setItalic(italic);
    return NSFont(font, size);
}

CGFloat NSFont::systemFontSizeForControlSize(NSControlSize controlSize)
{
    switch (controlSize) {
    case NSSmallControlSize:
        return 11;
    case NSMiniControlSize:
        return 9;
    default:
        return 13;
    }
}

QString NSFont::familyName() const
{
    // QFontInfo reports the family actually matched, which may differ from the one requested.
    return isNil() ? QString() : QFontInfo(mFont).family();
}

QString NSFont::fontName() const
{
    if (isNil())
        return QString();
    QString name = familyName();
    if (mFont.bold() && mFont.italic())
        name += QLatin1String("-BoldItalic");
    else if (mFont.bold())
        name += QLatin1String("-Bold");
    else if (mFont.italic())
        name += QLatin1String("-Italic");
    return name;
}

bool NSFont::isFixedPitch() const
{
    return !isNil() && QFontInfo(mFont).fixedPitch();
}

CGFloat NSFont::ascender() const
{
    return isNil() ? 0 : static_cast<CGFloat>(QFontMetricsF(mFont).ascent());
}

CGFloat NSFont::descender() const
{
    // Qt gives the descent as a positive distance, so the sign is turned.
    return isNil() ? 0 : -static_cast<CGFloat>(QFontMetricsF(mFont).descent());
}

CGFloat NSFont::leading() const
{
    return isNil() ? 0 : static_cast<CGFloat>(QFontMetricsF(mFont).leading());
}

CGFloat NSFont::capHeight() const
{
    return isNil() ? 0 : static_cast<CGFloat>(QFontMetricsF(mFont).capHeight());
}

CGFloat NSFont::xHeight() const
{
    return isNil() ? 0 : static_cast<CGFloat>(QFontMetricsF(mFont).xHeight());
}

NSFont NSFontFromVariant(const QVariant& value)
{
    // An exact type match is required, so no QVariant conversion from another type is attempted.
    return value.metaType() == QMetaType::fromType<NSFont>() ? value.value<NSFont>() : NSFont();
}

CGFloat NSLayoutManager::defaultLineHeightForFont(const NSFont& font)
{
    if (font.isNil())
        return 0;
    // The descender is negative, so subtracting it adds its depth: 12 - (-3) + 0.5 is 15.5,
    // rounded up to 16. Negative leading counts as 0.
    return std::ceil(font.ascender() - font.descender() + std::fmax(font.leading(), 0.0f));
}
