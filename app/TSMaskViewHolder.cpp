/*
 * Builds the box of one mask controller and settles the size of the view that holds it. The holder
 * starts with subview resizing off, so the builder can place the controller, the preview and the
 * sliders by fixed coordinates. The holder wakes last: it copies the placeholder's size and only
 * then turns resizing on. A slider's action goes to the controller, whose target is the preview,
 * and the preview reports to the caller's target.
 */
#include "app/TSMaskViewHolder.h"

#include "CocoaX/CocoaXVerify.h"

NS_REGISTER_CLASS(TSMaskViewHolder);

TSMaskViewHolder::TSMaskViewHolder(NSRect frame, QWidget* parent) : NSUIViewHolder(frame, parent)
{
    // Inside a constructor a virtual call reaches this class's version, so an override in a
    // subclass would not run from here.
    initViewAttributes();
}

void TSMaskViewHolder::initViewAttributes()
{
    setAutoResizes(false);
}

void TSMaskViewHolder::setAutoResizes(bool flag)
{
    // The flag and the view's own setting change together here, so autoResizes() matches what was
    // last set through this method.
    _autoResizes = flag;
    setAutoresizesSubviews(flag);
}

void TSMaskViewHolder::awakeFromNib()
{
    if (CocoaXVerifyText(_placeHolderViewForSize != nullptr, " code : _placeHolderViewForSize")) {
        // Only the size is copied: a holder at (10, 20) with a 232 by 206 placeholder ends as (10,
        // 20, 232, 206). This happens while resizing is still off, so the new frame does not
        // stretch subviews that are already laid out.
        const NSRect current = frame();
        setFrame(NSMakeRect(current.origin.x, current.origin.y,
                            _placeHolderViewForSize->frame().size.width,
                            _placeHolderViewForSize->frame().size.height));
    }
    // Runs without a placeholder too; the holder then keeps its size but still resizes its
    // subviews from here on.
    setAutoResizes(true);
}

// ---- Builder ----

namespace {

struct SliderRow {
    const char* label;
    double low;
    double high;
    double value;
    const char* action;
    // Says which member of the controller receives the slider, so that one loop can fill different
    // outlets.
    QPointer<NSSlider> NSUIMaskController::*outlet;
};

} // namespace

TSMaskViewHolder* TSMaskViewHolder_Build(NSUIMaskController* controller, const QString& title,
                                         QObject* target, const SEL& action, QWidget* parent)
{
    auto* holder = new TSMaskViewHolder(
        NSMakeRect(0, 0, TSMaskViewHolder_Size.width, TSMaskViewHolder_Size.height), parent);
    // The holder exists before this check, so the caller gets a view even for a null controller:
    // an empty one that has not been awakened and still has resizing off.
    if (!CocoaXVerifyText(controller != nullptr, " code : controller"))
        return holder;
    const double width = TSMaskViewHolder_Size.width;
    const double height = TSMaskViewHolder_Size.height;
    holder->addSubview(controller);
    controller->setFrame(NSMakeRect(0, 0, width, height));
    controller->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    controller->setTitle(title);

    // The preview on the left under the top row, the sliders to its right and below.
    constexpr double kInset = 6;
    constexpr double kPreview = 64;
    auto* preview = new NSUIMaskControllerView(controller);
    // y grows upwards, so lower rows have smaller values. With a height of 206 the preview lies at
    // y = 206 - 22 - 48 = 136 and is 64 by 48.
    preview->setFrame(NSMakeRect(kInset, height - 22 - kPreview * 0.75, kPreview, kPreview * 0.75));
    preview->setAutoresizingMask(NSViewMinYMargin);
    preview->setMaskController(controller);
    preview->setTarget(target);
    preview->setAction(action);
    // Puts the preview between the controller and the caller's target, so a change passes through
    // the preview on its way out.
    controller->setTarget(preview);

    // Kinds: shape and screen beside the preview, the operator below it.
    const double kindX = kInset * 2 + kPreview;
    // 232 - 76 - 6 = 150, which leaves one inset free at the right edge.
    const double kindWidth = width - kindX - kInset;
    auto* shapeKind = new NSUIContextMaskShapeTypeSlider(controller);
    shapeKind->setFrame(NSMakeRect(kindX, height - 40, kindWidth, 16));
    shapeKind->setToolTip(QStringLiteral("Shape"));
    // A kind is a choice from a list, so the slider may rest only on its tick marks; the same
    // holds for the screen and the operator below.
    shapeKind->setAllowsTickMarkValuesOnly(true);
    shapeKind->setTarget(controller);
    shapeKind->setAction(SEL("maskShapeChanged:"));
    shapeKind->awakeFromNib();
    controller->_MaskShapeTypeSlider = shapeKind;

    auto* screenKind = new NSUIContextMaskScreenTypeSlider(controller);
    screenKind->setFrame(NSMakeRect(kindX, height - 60, kindWidth, 16));
    screenKind->setToolTip(QStringLiteral("Screen"));
    screenKind->setAllowsTickMarkValuesOnly(true);
    screenKind->setTarget(controller);
    screenKind->setAction(SEL("maskScreenChanged:"));
    screenKind->awakeFromNib();
    controller->_MaskScreenTypeSlider = screenKind;

    auto* combiner = new NSUIContextMaskOperatorTypeSlider(controller);
    combiner->setFrame(NSMakeRect(kindX, height - 80, kindWidth, 16));
    combiner->setToolTip(QStringLiteral("Operator"));
    combiner->setAllowsTickMarkValuesOnly(true);
    combiner->setTarget(controller);
    combiner->setAction(SEL("maskCombinerChanged:"));
    combiner->awakeFromNib();
    controller->_MaskCombineOperatorSlider = combiner;

    // Two columns of smooth sliders: the shape's on the left, the screen's on the right.
    const SliderRow shapeRows[] = {
        {"Shape Opacity", 0, 1, 1,
         "maskCombinerChanged:", &NSUIMaskController::_MaskShapeOpacitySlider},
        {"Shape Rotation", 0, 360, 0,
         "maskShapeAngleChanged:", &NSUIMaskController::_MaskShapeAngleSlider},
        {"Shape Parameter 1", 0, 1, 0.5,
         "maskShapeChanged:", &NSUIMaskController::_MaskShapeParam0Slider},
        {"Shape Parameter 2", 0, 1, 0.5,
         "maskShapeChanged:", &NSUIMaskController::_MaskShapeParam1Slider},
    };
    // Both opacity sliders send maskCombinerChanged:, the operator slider's action, and not the
    // action of their own shape or screen.
    const SliderRow screenRows[] = {
        {"Screen Opacity", 0, 1, 1,
         "maskCombinerChanged:", &NSUIMaskController::_MaskScreenOpacitySlider},
        {"Screen Phase", 0, 360, 0,
         "maskScreenChanged:", &NSUIMaskController::_MaskScreenAngleSlider},
        {"Screen Parameter 1", 0, 1, 0.5,
         "maskScreenChanged:", &NSUIMaskController::_MaskScreenParam0Slider},
        {"Screen Parameter 2", 0, 1, 0.5,
         "maskScreenChanged:", &NSUIMaskController::_MaskScreenParam1Slider},
        {"Screen Parameter 3", 0, 1, 0.5,
         "maskScreenChanged:", &NSUIMaskController::_MaskScreenParam2Slider},
    };
    // Three insets: left, middle and right. (232 - 18) / 2 = 107, so the second column starts at
    // 12 + 107 = 119 and ends at 226.
    const double columnWidth = (width - 3 * kInset) / 2;
    const auto placeColumn = [&](const SliderRow* rows, int count, double x) {
        // The first row lies at 206 - 106 = 100 and each further one 20 lower, so the five screen
        // rows end at y = 20.
        double y = height - 106;
        for (int i = 0; i < count; ++i) {
            const SliderRow& row = rows[i];
            auto* slider = new NSUIBlueSlider(controller);
            slider->setFrame(NSMakeRect(x, y, columnWidth, 16));
            slider->setMinValue(row.low);
            slider->setMaxValue(row.high);
            // The value follows the range, so it is set against the right limits, and comes before
            // the target, so setting it cannot call the controller while outlets are still empty.
            slider->setDoubleValue(row.value);
            slider->setContinuous(true);
            slider->setToolTip(QString::fromLatin1(row.label));
            slider->setTarget(controller);
            slider->setAction(SEL(row.action));
            controller->*(row.outlet) = slider;
            y -= 20;
        }
    };
    // The counts are written by hand, since the lambda sees only a pointer: adding a row to a
    // table means raising its count here.
    placeColumn(shapeRows, 4, kInset);
    placeColumn(screenRows, 5, kInset * 2 + columnWidth);

    controller->awakeFromNib();
    preview->awakeFromNib();
    // The controller is its own holder's placeholder. Its frame was set above, so the holder can
    // take its size from it when it awakes.
    holder->setPlaceHolderViewForSize(controller);
    holder->awakeFromNib();
    return holder;
}
