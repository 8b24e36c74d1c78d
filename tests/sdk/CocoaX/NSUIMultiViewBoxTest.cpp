// Multi-view boxes: members kept under unique titles, exactly one shown after any choice, the
// pop-up listing the titles without regard to case and following the member shown.
#include "AppKit/NSPopUpButton.h"
#include "AppKit/NSTextField.h"
#include "CocoaX/NSUIMultiViewBox.h"
#include "ControlTestSupport.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <functional>

namespace {

using ControlTest::LogWatch;
using ControlTest::RunEventPass;

// A member panel painted in one colour, so that a grab shows which one is on display.
NSUIMultiViewHolder* Panel(const QString& toolTip, QColor color)
{
    auto* holder = new NSUIMultiViewHolder(NSMakeRect(0, 0, 120, 60));
    holder->setToolTip(toolTip);
    // A child widget does not paint its palette's Window colour unless it fills its own
    // background, so without this the pixel checks would see the parent behind it.
    holder->setAutoFillBackground(true);
    QPalette palette = holder->palette();
    palette.setColor(QPalette::Window, color);
    holder->setPalette(palette);
    return holder;
}

// A pop-up box laid out as an interface builder would: outlets first, then the awake pass.
struct PopUpBoxFixture {
    NSUIMultiViewPopUpBox box;
    NSUIViewPlaceholder* placeholder;
    NSPopUpButton* popUp;

    // The box is not awakened here, so a test can still place views in the placeholder and point
    // holders at the box first.
    PopUpBoxFixture()
    {
        box.setFrameSize(NSMakeSize(160, 120));
        // With y counted from the bottom, the placeholder covers 10 to 70 and the pop-up 76 to
        // 100, so they do not overlap; the size matches the one Panel gives its holders.
        placeholder = new NSUIViewPlaceholder(NSMakeRect(20, 10, 120, 60));
        box.addSubview(placeholder);
        popUp = new NSPopUpButton(NSMakeRect(20, 76, 120, 24));
        box.addSubview(popUp);
        box.setViewPlaceholder(placeholder);
        box.setPopupButton(popUp);
    }
    // The members' titles that are not hidden.
    QStringList Shown() const
    {
        QStringList titles;
        // This walks the subviews rather than the box's members, so a refused view left visible
        // would be listed too. The hidden flag is the view's own, which lets the check work before
        // the box is on screen.
        for (NSView* view : placeholder->subviews()) {
            if (!view->isHidden())
                titles.append(NSView_multiViewTitle(view));
        }
        return titles;
    }
};

TEST(MultiViewBox, TitlesComeFromToolTipsTitleObjectsOrTheWholeAddress)
{
    NSUIMultiViewHolder plain;
    char expected[48];
    std::snprintf(expected, sizeof expected, "view_id:%08" PRIxPTR "\n",
                  reinterpret_cast<std::uintptr_t>(&plain));
    EXPECT_EQ(plain.multiViewTitle(), QString::fromLatin1(expected));
    // At least eight digits, the whole address, lower case, ending in a newline.
    const QString title = plain.multiViewTitle();
    // Eight characters of prefix, nine digits and the newline make 18, so this holds only where
    // the address needs more than 32 bits.
    EXPECT_GE(title.size(), 8 + 9 + 1);
    EXPECT_TRUE(title.endsWith('\n'));
    EXPECT_EQ(title, title.toLower());
    // Dropping the prefix and the newline leaves the hex digits; reading them back shows that no
    // high digits were lost.
    EXPECT_EQ(title.mid(8).chopped(1).toULongLong(nullptr, 16),
              reinterpret_cast<std::uintptr_t>(&plain));

    plain.setToolTip("Repeat");
    EXPECT_EQ(NSView_multiViewTitle(&plain), "Repeat");

    NSUIMultiViewHolderTitled titled;
    titled.setToolTip("ignored");
    NSTextField field;
    field.setStringValue("From field");
    QPushButton button;
    button.setToolTip("From tool tip");
    QObject bare;
    struct Case {
        QObject* titleObject;
        QString expected;
    };
    // One holder serves all four cases, so its title must follow the current title object. An
    // object with neither text nor tool tip gives the literal multiViewTitle, and only a null one
    // falls back to the holder's own tool tip.
    for (const Case& c : {Case{&field, "From field"}, Case{&button, "From tool tip"},
                          Case{&bare, "multiViewTitle"}, Case{nullptr, "ignored"}}) {
        titled.setMultiViewTitleValue(c.titleObject);
        EXPECT_EQ(NSView_multiViewTitle(&titled), c.expected);
    }
}

TEST(MultiViewBox, DuplicatesAreRefusedAndHiddenAndOneMemberShowsAfterAnyChoice)
{
    PopUpBoxFixture f;
    auto* beta = Panel("beta", Qt::red);
    auto* alpha = Panel("Alpha", Qt::green);
    auto* gamma = Panel("gamma", Qt::blue);
    auto* twin = Panel("beta", Qt::yellow);
    f.placeholder->addSubview(twin); // placed by the interface file, refused by the box
    for (NSUIMultiViewHolder* holder : {beta, alpha, gamma, twin})
        holder->setMultiViewBox(&f.box);
    f.box.awakeFromNib();
    LogWatch log;
    // Order decides who keeps the shared title: beta wakes before twin, so twin is the one
    // refused.
    for (NSUIMultiViewHolder* holder : {beta, alpha, gamma, twin})
        holder->awakeFromNib();

    EXPECT_TRUE(log.contains(" code : nil==[_viewsByTitle objectForKey:viewKey]"));
    EXPECT_FALSE(f.box.isViewMember(twin));
    EXPECT_TRUE(twin->isHidden());
    EXPECT_TRUE(f.box.isViewMember(beta));
    EXPECT_EQ(f.popUp->itemTitles(), QStringList({"Alpha", "beta", "gamma"}));
    // Loaded members wait hidden until something selects one.
    EXPECT_EQ(f.box.selectedView(), nullptr);
    EXPECT_TRUE(f.Shown().isEmpty());

    struct Choice {
        const char* how;
        std::function<void()> choose;
        const char* shown;
    };
    // The choices run in sequence on one box, each starting from the member the last one left.
    // Item 1 is beta in the sorted list, and the two refused choices must leave Alpha showing.
    const Choice choices[] = {
        {"select a view", [&] { f.box.selectView(gamma); }, "gamma"},
        {"pop-up item", [&] { f.popUp->itemAtIndex(1)->activate(QAction::Trigger); }, "beta"},
        {"by title", [&] { f.box.selectViewByMultiViewTitle("Alpha"); }, "Alpha"},
        {"unknown title", [&] { EXPECT_FALSE(f.box.selectViewByMultiViewTitle("delta")); },
         "Alpha"},
        {"nil view", [&] { EXPECT_FALSE(f.box.selectView(nullptr)); }, "Alpha"},
        {"pop-up action",
         [&] {
             // Here the item is selected in code and the action is then called by hand, with the
             // pop-up as sender.
             f.popUp->selectItemWithTitle("gamma");
             f.box.selectedViewChanged(f.popUp);
         },
         "gamma"},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.how);
        c.choose();
        RunEventPass();
        EXPECT_EQ(f.Shown(), QStringList({c.shown}));
        EXPECT_EQ(NSView_multiViewTitle(f.box.selectedView()), c.shown);
        EXPECT_EQ(f.popUp->titleOfSelectedItem(), c.shown);
    }

    // A member added later joins hidden; the pop-up keeps naming the member shown.
    auto* delta = Panel("Delta", Qt::cyan);
    // True here means delta was accepted, not that it is shown: gamma stays selected.
    EXPECT_TRUE(f.box.selectView(delta));
    // A case-sensitive sort would put Delta before beta.
    EXPECT_EQ(f.popUp->itemTitles(), QStringList({"Alpha", "beta", "Delta", "gamma"}));
    EXPECT_EQ(f.Shown(), QStringList({"gamma"}));
    EXPECT_EQ(f.popUp->titleOfSelectedItem(), "gamma");

    // What shows is the member's own picture, inside the placeholder.
    f.box.show();
    const QImage grab = ControlTest::GrabAndSave(f.box, "multiview-gamma");
    // The grab counts rows from the top, so the placeholder's centre, 10 + 30 above the bottom of
    // a box 120 high, is at pixel (80, 80).
    const QPoint inside(20 + 60, 120 - 10 - 30);
    EXPECT_LE(ControlTest::ColorDistance(grab.pixel(inside), qRgb(0, 0, 255)), 8);
    f.popUp->itemAtIndex(0)->activate(QAction::Trigger);
    const QImage alphaGrab = ControlTest::GrabAndSave(f.box, "multiview-alpha");
    EXPECT_LE(ControlTest::ColorDistance(alphaGrab.pixel(inside), qRgb(0, 255, 0)), 8);
}

TEST(MultiViewBox, PlaceholderInstallsItsViewAndTheBoxDefaultsToIt)
{
    NSUIMultiViewBox box;
    box.setFrameSize(NSMakeSize(160, 120));
    auto* placeholder = new NSUIViewPlaceholder(NSMakeRect(0, 0, 100, 50));
    box.addSubview(placeholder);
    auto* initial = Panel("Initial", Qt::gray);
    placeholder->setInstallThisView(initial);
    placeholder->awakeFromNib();
    EXPECT_EQ(initial->superview(), placeholder);

    box.setViewPlaceholder(placeholder);
    box.awakeFromNib();
    EXPECT_EQ(box.controllerSelection(), "Initial");
    // Choosing the title already reported returns false.
    EXPECT_FALSE(box.setControllerSelection("Initial"));
    box.selectDefaultPanel(nullptr);
    EXPECT_EQ(box.selectedView(), initial);
    EXPECT_FALSE(initial->isHidden());

    LogWatch log;
    QObject notAView;
    // A sender that is not a view is logged.
    placeholder->installSender(&notAView);
    EXPECT_TRUE(log.contains("sender"));
    NSUIMultiViewBox bare;
    EXPECT_EQ(bare.defaultView(), nullptr);
    EXPECT_TRUE(log.contains(" code : _viewPlaceholder"));
    NSView plainView;
    // The refused add must also leave no membership behind, which the next check confirms.
    EXPECT_FALSE(bare.addView(&plainView));
    EXPECT_FALSE(bare.isViewMember(&plainView));
}

} // namespace
