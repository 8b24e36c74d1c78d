// View grabs: a view painted in two colours (its bottom half red, its top half blue, y up)
// grabs with the blue rows first in memory, and saves to the next numbered file; a view that
// cannot draw gives no grab and no file.
#include "CocoaX/NSBitmapImageRep_QuickSaveFile.h"
#include "CocoaX/NSView_GrabImageFile.h"
#include "AppKit/NSBitmapImageRepQt.h"
#include "AppKit/NSGraphicsContext.h"
#include "QuickTime/PixelARGB.h"

#include "LogCapture.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class TwoColourView : public NSView {
public:
    using NSView::NSView;
    void drawRect(NSRect) override
    {
        CGContextRef port = NSCurrentCGContext();
        const NSRect b = bounds();
        CGContextSetRGBFillColor(port, 1, 0, 0, 1);
        CGContextFillRect(port, CGRectMake(0, 0, b.size.width, b.size.height / 2));
        CGContextSetRGBFillColor(port, 0, 0, 1, 1);
        CGContextFillRect(port, CGRectMake(0, b.size.height / 2, b.size.width, b.size.height / 2));
    }
};

TEST(GrabImageFile, TwoColoursInTheRightRowOrderAndSaved)
{
    QWidget window;
    window.resize(100, 80);
    auto* view = new TwoColourView(NSMakeRect(10, 10, 40, 30), &window);
    window.show();

    auto grab = newBitmapGrabViewContents(view);
    ASSERT_NE(grab, nullptr);
    ASSERT_EQ(grab->pixelsWide(), 40);
    ASSERT_EQ(grab->pixelsHigh(), 30);
    NSBitmapImageRepToQImage(*grab).save(
        QString::fromStdString(TessamoTest::TempRoot() + "/grab-two-colours.png"));
    const auto pixel = [&](int x, int y) {
        return PixelARGB::LoadAt(grab->bitmapData() + y * grab->bytesPerRow(), x);
    };
    const std::uint32_t blue = PixelARGB::Make(255, 0, 0, 255);
    const std::uint32_t red = PixelARGB::Make(255, 255, 0, 0);
    for (int x : {0, 20, 39}) {
        EXPECT_EQ(pixel(x, 0), blue) << x;
        EXPECT_EQ(pixel(x, 14), blue) << x;
        EXPECT_EQ(pixel(x, 15), red) << x;
        EXPECT_EQ(pixel(x, 29), red) << x;
    }

    const fs::path folder = TessamoTest::MakeTempFolder("grabs");
    ASSERT_TRUE(setQuickSaveFolderUnixPathUTF8(folder.c_str()));
    auto saved = grabViewToNextNumberedFileName(view);
    ASSERT_NE(saved, nullptr);
    std::ifstream in(folder / "New Picture 0000.jpg", std::ios::binary);
    char magic[3] = {};
    in.read(magic, 3);
    EXPECT_EQ(std::string(magic, 3), "\xFF\xD8\xFF");

    // A hidden view cannot draw: no grab, no file, no report.
    LogCapture log;
    view->hide();
    EXPECT_EQ(newBitmapGrabViewContents(view), nullptr);
    EXPECT_EQ(grabViewToNextNumberedFileName(view, "Hidden %04d.png"), nullptr);
    EXPECT_FALSE(fs::exists(folder / "Hidden 0000.png"));
    EXPECT_EQ(log.Text().find("initWithFocusedViewRect"), std::string::npos);
    EXPECT_FALSE(NSViewGrabImageFile::setGrabFolderSubDirectory(QStringLiteral("x")));
    EXPECT_FALSE(NSViewGrabImageFile::setGrabFileNameFormat(QStringLiteral("x %04d")));
    EXPECT_TRUE(import_NSView_GrabImageFile());
}

} // namespace
