#include "AppKit/NSPasteboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage TwoColourPicture()
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(0xFF2040C0u);
    image.setPixel(3, 1, 0xFFFFFF00u);
    return image;
}

// Writing the general pasteboard reaches the clipboard as MIME data other applications read:
// text as UTF-8, a TIFF picture also as PNG, the system's own type under its exact name.
TEST(NSPasteboard, GeneralPasteboardPublishesToTheClipboard)
{
    NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
    const NSInteger before = pasteboard->changeCount();
    const NSInteger count = pasteboard->declareTypes(
        {NSStringPboardType, NSTIFFPboardType, "NSUIDNDArrayController_CopiedRowsTypeID"}, nullptr);
    EXPECT_GT(count, before);

    const QString text = QString::fromUtf8("Caf\xC3\xA9 codes");
    EXPECT_TRUE(pasteboard->setString(text, NSStringPboardType));
    const QImage picture = TwoColourPicture();
    EXPECT_TRUE(pasteboard->setData(Encoded(picture, "TIFF"), NSTIFFPboardType));
    const QVariantList rows{QVariantMap{{"presetNameString", "A"}}};
    EXPECT_TRUE(pasteboard->setPropertyList(rows, "NSUIDNDArrayController_CopiedRowsTypeID"));

    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->text(), text);
    EXPECT_EQ(clip->data("text/plain"), text.toUtf8());
    QImage png;
    ASSERT_TRUE(png.loadFromData(clip->data("image/png"), "PNG"));
    EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32), picture);
    EXPECT_TRUE(clip->hasFormat("image/tiff"));
    EXPECT_TRUE(clip->hasFormat("NSUIDNDArrayController_CopiedRowsTypeID"));

    // Read back through the pasteboard, in the platform's terms.
    EXPECT_EQ(pasteboard->stringForType(NSStringPboardType), text);
    EXPECT_EQ(pasteboard->propertyListForType("NSUIDNDArrayController_CopiedRowsTypeID"),
              QVariant(rows));
    EXPECT_EQ(pasteboard->availableTypeFromArray({"nothing", NSTIFFPboardType, NSStringPboardType}),
              NSTIFFPboardType);
    EXPECT_TRUE(pasteboard->availableTypeFromArray({"nothing"}).isNull());

    // Data only for declared types; a new declaration clears what was there.
    EXPECT_FALSE(pasteboard->setData("x", NSURLPboardType));
    pasteboard->declareTypes({NSStringPboardType}, nullptr);
    EXPECT_TRUE(pasteboard->dataForType(NSTIFFPboardType).isNull());
    EXPECT_EQ(pasteboard->types(), QStringList{NSStringPboardType});
}

// What another application put on the clipboard or in a drag reads under the platform's types:
// a PNG is offered as TIFF too, a URL list as a URL.
TEST(NSPasteboard, ForeignDataReadsAsPlatformTypes)
{
    QMimeData foreign;
    const QImage picture = TwoColourPicture();
    foreign.setData("image/png", Encoded(picture, "PNG"));
    foreign.setData("text/uri-list", "# a comment\r\nhttps://example.org/a%20b?x=1\r\n");
    foreign.setText("plain");

    const NSPasteboard pasteboard(static_cast<const QMimeData*>(&foreign));
    const QStringList types = pasteboard.types();
    EXPECT_TRUE(types.contains(NSPNGPboardType));
    EXPECT_TRUE(types.contains(NSURLPboardType));
    EXPECT_TRUE(types.contains(NSStringPboardType));

    QImage tiff;
    ASSERT_TRUE(tiff.loadFromData(pasteboard.dataForType(NSTIFFPboardType), "TIFF"));
    EXPECT_EQ(tiff.convertToFormat(QImage::Format_ARGB32), picture);
    EXPECT_EQ(NSURLFromPasteboard(pasteboard), QUrl("https://example.org/a%20b?x=1"));
    EXPECT_EQ(pasteboard.stringForType(NSStringPboardType), "plain");

    // A read-only pasteboard takes no writes.
    NSPasteboard readOnly(static_cast<const QMimeData*>(&foreign));
    EXPECT_LT(readOnly.declareTypes({NSStringPboardType}, nullptr), 0);
    EXPECT_FALSE(readOnly.setString("x", NSStringPboardType));
    EXPECT_EQ(foreign.text(), "plain");

    // Relative or broken URLs are no URL; a damaged property list is refused with a reason.
    QMimeData bad;
    bad.setData("text/uri-list", "just/a/path\r\n");
    bad.setData("rows", "<plist><array><dict><key>a</key></dict></array></plist>");
    const NSPasteboard badBoard(static_cast<const QMimeData*>(&bad));
    EXPECT_TRUE(NSURLFromPasteboard(badBoard).isEmpty());
    QString error;
    EXPECT_FALSE(badBoard.propertyListForType("rows", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

// A drag pasteboard writes into the drag's MIME data; a URL written there is the uri-list.
TEST(NSPasteboard, DragPasteboardWritesIntoTheDragData)
{
    QMimeData drag;
    NSPasteboard pasteboard(&drag);
    EXPECT_EQ(pasteboard.name(), NSDragPboard);
    pasteboard.declareTypes({"NSUIDNDArrayController_MovedRowsTypeID"}, nullptr);
    EXPECT_TRUE(pasteboard.setData("archive", "NSUIDNDArrayController_MovedRowsTypeID"));
    EXPECT_TRUE(NSURLWriteToPasteboard(QUrl("file:///tmp/a%20design.txt"), pasteboard));
    EXPECT_EQ(drag.data("NSUIDNDArrayController_MovedRowsTypeID"), "archive");
    ASSERT_EQ(drag.urls().size(), 1);
    EXPECT_EQ(drag.urls().front().toLocalFile(), "/tmp/a design.txt");
    EXPECT_EQ(NSURLFromPasteboard(pasteboard), QUrl("file:///tmp/a%20design.txt"));
    EXPECT_FALSE(NSURLWriteToPasteboard(QUrl(), pasteboard));
}

} // namespace
