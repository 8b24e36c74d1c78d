// The colour content family: preset colours, fills at their opacity, rounded boxes with all, top
// or bottom corners (also in views whose bounds do not start at (0, 0)), circles, lozenges in
// their three proportions, the stroked outline and the checkerboard. Views are grabbed as the
// window would show them and probed in y-up coordinates.
#include "CocoaX/NSUIColorContentView.h"
#include "CocoaX/NSUIGraphPaperView.h"
#include "CocoaX/NSUILozengeView.h"
#include "CocoaX/NSUIOpacityGridView.h"
#include "CocoaX/NSUIRoundRectView.h"
#include "TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The view's picture on its own: rendered as a grab renders it, without the window background,
// so what the view does not draw stays transparent.
struct Shot {
    QImage image;
    explicit Shot(NSView& view)
    {
        QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
        image = canvas.convertToFormat(QImage::Format_ARGB32);
    }
    // The y-up pixel (x, y), un-premultiplied.
    QColor at(int x, int y) const { return image.pixelColor(x, image.height() - 1 - y); }
    bool covered(int x, int y) const { return at(x, y).alpha() >= 250; }
    bool empty(int x, int y) const { return at(x, y).alpha() <= 5; }
    void save(const std::string& name) const
    {
        image.save(QString::fromStdString(TessamoTest::TempRoot() + "/" + name + ".png"));
    }
};

int Level(float grey)
{
    return static_cast<int>(std::lround(grey * 255));
}

} // namespace

TEST(ColorContentView, PresetsGiveTheirGreyAndOpacity)
{
    using Make = std::function<NSUIColorContentView*()>;
    const struct {
        const char* name;
        Make make;
        float grey, opacity;
    } cases[] = {
        {"base", [] { return new NSUIColorContentView(NSMakeRect(0, 0, 20, 20)); }, 1, 1},
        {"black", [] { return new NSUIBlackOpaqueView(NSMakeRect(0, 0, 20, 20)); }, 0.05f, 1},
        {"dark", [] { return new NSUIDarkGreyOpaqueView(NSMakeRect(0, 0, 20, 20)); }, 0.25f, 1},
        {"medium", [] { return new NSUIMedGreyOpaqueView(NSMakeRect(0, 0, 20, 20)); }, 0.5f, 1},
        {"grey", [] { return new NSUIGreyOpaqueView(NSMakeRect(0, 0, 20, 20)); }, 0.75f, 1},
        {"white", [] { return new NSUIWhiteOpaqueView(NSMakeRect(0, 0, 20, 20)); }, 1, 1},
        {"transparent", [] { return new NSUITransparentView(NSMakeRect(0, 0, 20, 20)); }, 1, 0},
        {"accent", [] { return new NSUIAccentRoundRectView(NSMakeRect(0, 0, 20, 20)); }, 0.5f,
         0.25f},
        {"stroked", [] { return new NSUIGreyStrokedRoundRectView(NSMakeRect(0, 0, 20, 20)); },
         0.75f, 0},
        {"lozenge", [] { return new NSUIBaseLozengeView(NSMakeRect(0, 0, 20, 20)); }, 0.75f, 0.8f},
        {"grey lozenge", [] { return new NSUIGreyLozengeView(NSMakeRect(0, 0, 20, 20)); }, 0.75f,
         0.8f},
        {"dark lozenge", [] { return new NSUIDarkGreyLozengeView(NSMakeRect(0, 0, 20, 20)); },
         0.25f, 0.75f},
        {"black lozenge", [] { return new NSUIBlackLozengeView(NSMakeRect(0, 0, 20, 20)); }, 0.05f,
         0.75f},
        {"accent lozenge", [] { return new NSUIAccentLozengeView(NSMakeRect(0, 0, 20, 20)); }, 0.5f,
         0.25f},
        {"grey circle", [] { return new NSUIGreyCircleView(NSMakeRect(0, 0, 20, 20)); }, 0.75f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<NSUIColorContentView> view(c.make());
        EXPECT_FLOAT_EQ(view->viewColorRGB()[0], c.grey);
        EXPECT_FLOAT_EQ(view->viewColorRGB()[2], c.grey);
        EXPECT_FLOAT_EQ(view->alphaOpacity(), c.opacity);
        EXPECT_FALSE(view->isOpaque());
        EXPECT_FALSE(view->acceptsFirstResponder());
    }

    // The plain presets fill the whole view with exactly their grey.
    for (const auto& c : cases) {
        if (std::string(c.name).find_first_of(" ") != std::string::npos ||
            std::string(c.name) == "accent" || std::string(c.name) == "stroked" ||
            std::string(c.name) == "lozenge")
            continue;
        SCOPED_TRACE(c.name);
        std::unique_ptr<NSUIColorContentView> view(c.make());
        const Shot shot(*view);
        for (const QPoint p : {QPoint(0, 0), QPoint(10, 10), QPoint(19, 19)}) {
            const QColor got = shot.at(p.x(), p.y());
            EXPECT_NEAR(got.alpha(), Level(c.opacity), 1);
            if (c.opacity > 0) {
                EXPECT_NEAR(got.red(), Level(c.grey), 1);
            }
        }
    }
}

TEST(ColorContentView, SettersChangeTheColourExactly)
{
    NSUIGreyOpaqueView view(NSMakeRect(0, 0, 10, 10));
    const float rgb[3] = {1, 0, 0.5f};
    view.setColor(rgb);
    EXPECT_EQ(Shot(view).at(5, 5), QColor(255, 0, 128));
    view.setColor(nullptr); // ignored
    view.setGreyColor_withOpacity(0.2f, 0.5f);
    const QColor half = Shot(view).at(5, 5);
    EXPECT_NEAR(half.alpha(), 128, 1);
    EXPECT_NEAR(half.red(), 51, 2);

    std::unique_ptr<NSUIColorContentView> made(NSUIColorContentView::colorViewWith(rgb));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->viewColorRGB()[2], 0.5f);
    EXPECT_EQ(made->alphaOpacity(), 1);
    EXPECT_EQ(made->frame().size.width, 0);
}

TEST(ColorContentView, RoundedCornersLandWhereTheFlagsSay)
{
    // y-up probes of a 100 x 40 view: just inside each corner (outside a radius-10 arc) and on
    // the edges between the corners.
    enum Corners { All, Top, Bottom };
    const auto check = [](NSView& view, Corners corners, const char* name) {
        SCOPED_TRACE(name);
        const Shot shot(view);
        shot.save(name);
        const bool topRound = corners != Bottom;
        const bool bottomRound = corners != Top;
        EXPECT_EQ(shot.empty(1, 1), bottomRound);
        EXPECT_EQ(shot.empty(98, 1), bottomRound);
        EXPECT_EQ(shot.empty(1, 38), topRound);
        EXPECT_EQ(shot.empty(98, 38), topRound);
        for (const QPoint p : {QPoint(50, 0), QPoint(50, 39), QPoint(0, 20), QPoint(99, 20),
                               QPoint(50, 20), QPoint(5, 5), QPoint(94, 34)})
            EXPECT_TRUE(shot.covered(p.x(), p.y())) << p.x() << "," << p.y();
        EXPECT_EQ(shot.at(50, 20), QColor(191, 191, 191));
    };
    NSUIGreyRoundRectView quarter(NSMakeRect(0, 0, 100, 40)); // a quarter of 40: 10
    check(quarter, All, "roundrect-quarter");
    NSUIGreyRoundRectViewCorner10 all(NSMakeRect(0, 0, 100, 40));
    check(all, All, "roundrect-all");
    NSUIGreyRoundRectTopViewCorner10 top(NSMakeRect(0, 0, 100, 40));
    check(top, Top, "roundrect-top");
    NSUIGreyRoundRectBottomViewCorner10 bottom(NSMakeRect(0, 0, 100, 40));
    check(bottom, Bottom, "roundrect-bottom");

    // Bounds that do not start at (0, 0) move nothing: the shapes follow the view's area.
    for (NSView* view : std::initializer_list<NSView*>{&all, &top, &bottom})
        view->setBoundsOrigin(NSMakePoint(50, 20));
    check(all, All, "roundrect-all-moved");
    check(top, Top, "roundrect-top-moved");
    check(bottom, Bottom, "roundrect-bottom-moved");

    // Corner 10 stays 10 in a taller view; a quarter grows with the shorter side.
    NSUIWhiteRoundRectView tall(NSMakeRect(0, 0, 80, 80)); // radius 20
    const Shot tallShot(tall);
    EXPECT_TRUE(tallShot.empty(4, 4));
    NSUIWhiteRoundRectViewCorner10 tall10(NSMakeRect(0, 0, 80, 80));
    EXPECT_TRUE(Shot(tall10).covered(5, 5));
}

TEST(ColorContentView, CirclesLozengesAndTheStrokedOutline)
{
    NSUIBlackCircleView circle(NSMakeRect(0, 0, 40, 40));
    const Shot round(circle);
    round.save("circle");
    EXPECT_TRUE(round.covered(20, 20));
    EXPECT_TRUE(round.covered(20, 1));
    EXPECT_TRUE(round.empty(1, 1));
    EXPECT_TRUE(round.empty(38, 38));
    EXPECT_EQ(round.at(20, 20), QColor(13, 13, 13));

    const struct {
        const char* name;
        float width, height;
        std::vector<QPoint> covered, empty;
    } lozenges[] = {
        // A horizontal pill from y 1 to 21 with round ends.
        {"lozenge-wide",
         100,
         22,
         {{50, 11}, {50, 2}, {50, 19}, {2, 11}, {97, 11}},
         {{50, 0}, {50, 21}, {1, 2}, {98, 20}}},
        // The circle of diameter 20 at (0, 1).
        {"lozenge-round",
         20,
         22,
         {{10, 11}, {10, 2}, {10, 19}, {1, 11}},
         {{10, 0}, {10, 21}, {1, 2}, {18, 20}}},
        // A vertical pill 10 wide from y 1 to 49.
        {"lozenge-tall",
         10,
         50,
         {{5, 25}, {5, 2}, {5, 47}, {0, 25}, {9, 25}},
         {{5, 0}, {5, 49}, {0, 1}, {9, 48}}},
    };
    for (const auto& l : lozenges) {
        SCOPED_TRACE(l.name);
        NSUIBlackLozengeView view(NSMakeRect(0, 0, l.width, l.height));
        view.setOpacity(1);
        const Shot shot(view);
        shot.save(l.name);
        for (const QPoint p : l.covered)
            EXPECT_TRUE(shot.covered(p.x(), p.y())) << p.x() << "," << p.y();
        for (const QPoint p : l.empty)
            EXPECT_TRUE(shot.empty(p.x(), p.y())) << p.x() << "," << p.y();
    }
    // At its own opacity, a lozenge is see-through.
    NSUIGreyLozengeView grey(NSMakeRect(0, 0, 100, 22));
    EXPECT_NEAR(Shot(grey).at(50, 11).alpha(), 204, 1);

    // The stroked box: an opaque grey outline 3 points wide centred on the edge (1.5 inside),
    // nothing inside it.
    NSUIGreyStrokedRoundRectView stroked(NSMakeRect(0, 0, 100, 40));
    const Shot outline(stroked);
    outline.save("stroked");
    EXPECT_EQ(outline.at(50, 0), QColor(191, 191, 191));
    EXPECT_EQ(outline.at(0, 20), QColor(191, 191, 191));
    EXPECT_TRUE(outline.empty(50, 3));
    EXPECT_TRUE(outline.empty(50, 20));
}

TEST(OpacityGridView, CheckerboardStartsLightAtTheBottomLeft)
{
    NSUIOpacityGridView grid(NSMakeRect(0, 0, 80, 80));
    EXPECT_EQ(grid.gridSizePixels(), sDefaultGridViewSizePixels);
    EXPECT_TRUE(grid.isOpaque());
    const Shot shot(grid);
    shot.save("grid");
    const QColor light(230, 230, 230), dark(128, 128, 128);
    EXPECT_EQ(shot.at(0, 0), light);
    EXPECT_EQ(shot.at(39, 39), light);
    EXPECT_EQ(shot.at(40, 40), light);
    EXPECT_EQ(shot.at(79, 79), light);
    EXPECT_EQ(shot.at(40, 0), dark);
    EXPECT_EQ(shot.at(0, 40), dark);
    EXPECT_EQ(shot.at(79, 0), dark);

    // Squares smaller than one point are refused and never hang drawing; one point is fine.
    for (const int refused : {0, -5}) {
        grid.setGridSizePixels(refused);
        EXPECT_EQ(grid.gridSizePixels(), 40);
    }
    grid.setGridSizePixels(1);
    const Shot fine(grid);
    EXPECT_EQ(fine.at(0, 0), light);
    EXPECT_EQ(fine.at(1, 0), dark);
    EXPECT_EQ(fine.at(1, 1), light);
    // A grid that does not divide the view covers it all the same.
    grid.setGridSizePixels(30);
    const Shot odd(grid);
    EXPECT_EQ(odd.at(79, 79), light); // column 2, row 2
    EXPECT_EQ(odd.at(65, 10), light); // column 2, row 0
    EXPECT_EQ(odd.at(35, 10), dark);
}

TEST(ColorContentView, ClassesAreFoundByName)
{
    EXPECT_TRUE(import_NSUIColorContentView());
    EXPECT_TRUE(import_NSUIRoundRectView());
    EXPECT_TRUE(import_NSUILozengeView());
    EXPECT_TRUE(import_NSUIOpacityGridView());
    EXPECT_TRUE(import_NSUIGraphPaperView());
    for (const char* name :
         {"NSUIColorContentView", "NSUIGreyOpaqueView", "NSUITransparentView",
          "NSUIMedGreyRoundRectTopViewCorner10", "NSUIWhiteRoundRectBottomViewCorner10",
          "NSUIAccentRoundRectViewCorner10", "NSUIDarkGreyCircleView", "NSUIAccentLozengeView",
          "NSUIGreyStrokedRoundRectView", "NSUIOpacityGridView", "NSUIGraphPaperView"}) {
        SCOPED_TRACE(name);
        const Class cls = NSClassFromString(name);
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(NSStringFromClass(cls), QString(name));
    }
    EXPECT_TRUE(isKindOfClass(std::make_unique<NSUIAccentRoundRectViewCorner10>().get(),
                              NSClassOf<NSUIColorContentView>()));
    // The graph paper draws nothing.
    NSUIGraphPaperView paper(NSMakeRect(0, 0, 10, 10));
    EXPECT_TRUE(Shot(paper).empty(5, 5));
}
