// The camera view's parameter tables: every setting of a design by name, bound to its control,
// and the writing and applying of settings dictionaries.
#include "app/TessamoCamView.h"
#include "app/TessamoParams.h"

#include "AppKit/NSSlider.h"
#include "CoreX/CoreMachDebug.h"
#include "designs/NSUIDesignCodes.h"
#include "designs/NSUIParamMapping.h"
#include "designs/ParamValueText.h"

#include <array>
#include <cstddef>

namespace {

using Holder = TessamoCamView::ParamHolder;

// One setting of a design: its dictionary name, the object that holds its control and the two
// selectors used to read and set it. MakeItems copies all but holder and outlet into the mapping's
// own item type. Those two stay behind for mapParamControls, which uses them to find the live
// control once the view's parts exist.
struct Row {
    // In both tables the rows with access 2 have writeOnlyParam as their getter, while the rows
    // with access 3 name a real one. Keep the two fields in step when adding a row.
    int access;
    // Load pass of the row. Only the colour scheme uses 0 and only the six user sliders use 3;
    // everything else loads in pass 2.
    int pass;
    const char* name;
    Holder holder;
    const char* outlet; // the control's outlet in its holder (unused for the view and colorizer)
    const char* getter;
    const char* setter;
};

// Each of these macros expands to two initialisers, so it fills getter and setter together and
// must come last in a row. The setter strings keep their trailing colon, which is part of the
// selector name.
#define INT_PARAM "intParam", "setIntParam:"
#define FLOAT_PARAM "floatParam", "setFloatParam:"
#define BOOL_PARAM "boolParam", "setBoolParam:"
#define COLOR4D_PARAM "color4DParam", "setColor4DParam:"

constexpr Row kTessamoRows[] = {
    {2, 3, "user.control.0.slider", Holder::View, nullptr, "writeOnlyParam",
     "setUserControlParam0:"},
    {2, 3, "user.control.1.slider", Holder::View, nullptr, "writeOnlyParam",
     "setUserControlParam1:"},
    {2, 3, "user.control.2.slider", Holder::View, nullptr, "writeOnlyParam",
     "setUserControlParam2:"},
    {2, 3, "user.control.3.slider", Holder::View, nullptr, "writeOnlyParam",
     "setUserControlParam3:"},
    {2, 3, "user.control.4.slider", Holder::View, nullptr, "writeOnlyParam",
     "setUserControlParam4:"},
    {2, 3, "user.control.5.slider", Holder::View, nullptr, "writeOnlyParam",
     "setUserControlParam5:"},
    {3, 0, "bookmark.colorscheme", Holder::Colorizer, nullptr, "colorSchemeParam",
     "setColorSchemeParam:"},
    {2, 2, "background.layer.fill.color", Holder::Background, "mBackgroundColorWell",
     "writeOnlyParam", "setColor3DParam:"},
    {3, 2, "background.layer.fill.argb", Holder::Background, "mBackgroundColorWell", COLOR4D_PARAM},
    {3, 2, "camera.action.geometry", Holder::View, nullptr, "actionCamParam", "setActionCamParam:"},
    {3, 2, "camera.action.framerate", Holder::View, nullptr, "frameRateParam",
     "setFrameRateParam:"},
    {3, 2, "camera.mask.screen.type", Holder::CameraMask, "screenTypeSlider", INT_PARAM},
    {3, 2, "camera.mask.screen.opacity", Holder::CameraMask, "screenOpacitySlider", FLOAT_PARAM},
    {3, 2, "camera.mask.screen.phase", Holder::CameraMask, "screenAngleSlider", FLOAT_PARAM},
    {3, 2, "camera.mask.screen.param.0", Holder::CameraMask, "screenParam0Slider", FLOAT_PARAM},
    {3, 2, "camera.mask.screen.param.1", Holder::CameraMask, "screenParam1Slider", FLOAT_PARAM},
    {3, 2, "camera.mask.screen.param.2", Holder::CameraMask, "screenParam2Slider", FLOAT_PARAM},
    {3, 2, "camera.mask.shape.type", Holder::CameraMask, "shapeTypeSlider", INT_PARAM},
    {3, 2, "camera.mask.shape.opacity", Holder::CameraMask, "shapeOpacitySlider", FLOAT_PARAM},
    {3, 2, "camera.mask.shape.rotation", Holder::CameraMask, "shapeAngleSlider", FLOAT_PARAM},
    {3, 2, "camera.mask.shape.param.0", Holder::CameraMask, "shapeParam0Slider", FLOAT_PARAM},
    {3, 2, "camera.mask.shape.param.1", Holder::CameraMask, "shapeParam1Slider", FLOAT_PARAM},
    {3, 2, "camera.mask.operator", Holder::CameraMask, "combineOperatorSlider", INT_PARAM},
    {3, 2, "camera.image.resolution", Holder::Camera, "mVideoResolutionSlider", INT_PARAM},
    {3, 2, "camera.image.posterize.level", Holder::Camera, "mVideoPosterizeBinsSlider", INT_PARAM},
    {3, 2, "camera.image.posterize.punch", Holder::Camera, "mVideoPosterizeAlphaSlider", INT_PARAM},
    {3, 2, "camera.image.tint.color", Holder::Camera, "mVideoTintColorWell", "color3DParam",
     "setColor3DParam:"},
    {3, 2, "camera.image.invert", Holder::Camera, "mVideoInvertButton", BOOL_PARAM},
    {3, 2, "camera.layer.visible", Holder::Camera, "mVideoEnabledButton", BOOL_PARAM},
    {3, 2, "camera.layer.opacity", Holder::Camera, "mVideoLayerOpacitySlider", FLOAT_PARAM},
    {3, 2, "halftone.object.type", Holder::Halftone, "mHalftoneKindSlider", INT_PARAM},
    {3, 2, "halftone.layer.visible", Holder::Halftone, "mHalftoneEnabledButton", BOOL_PARAM},
    {3, 2, "halftone.layer.draw.stencil", Holder::Halftone, "mHalftoneMaskedButton", BOOL_PARAM},
    {3, 2, "halftone.layer.draw.under", Holder::Halftone, "mHalftoneDrawUnderButton", BOOL_PARAM},
    {3, 2, "halftone.layer.opacity", Holder::Halftone, "mHalftoneLayerOpacitySlider", FLOAT_PARAM},
    {3, 2, "halftone.layer.rotation", Holder::Halftone, "mHalftoneLayerAngleSlider", FLOAT_PARAM},
    {3, 2, "halftone.layer.scale", Holder::Halftone, "mHalftoneLayerScaleSlider", FLOAT_PARAM},
    {3, 2, "halftone.object.density", Holder::Halftone, "mHalftoneDensitySlider", FLOAT_PARAM},
    {3, 2, "halftone.object.size", Holder::Halftone, "mHalftoneSizeSlider", FLOAT_PARAM},
    {3, 2, "halftone.object.fill.color", Holder::Halftone, "mHalftoneFillColorWell", COLOR4D_PARAM},
    {3, 2, "halftone.object.stroke.color", Holder::Halftone, "mHalftoneStrokeColorWell",
     COLOR4D_PARAM},
    {3, 2, "halftone.object.stroke.width", Holder::Halftone, "mHalftoneStrokeSizeSlider",
     FLOAT_PARAM},
    {3, 2, "generator.object.type", Holder::Generator, "mOpGenTypeSlider", INT_PARAM},
    {3, 2, "generator.layer.visible", Holder::Generator, "mOpGenEnabledButton", BOOL_PARAM},
    {3, 2, "generator.layer.draw.stencil", Holder::Generator, "mOpGenMaskedButton", BOOL_PARAM},
    {3, 2, "generator.layer.draw.under", Holder::Generator, "mOpGenDrawUnderButton", BOOL_PARAM},
    {3, 2, "generator.layer.opacity", Holder::Generator, "mOpGenLayerOpacitySlider", FLOAT_PARAM},
    {3, 2, "generator.layer.rotation", Holder::Generator, "mOpGenLayerAngleSlider", FLOAT_PARAM},
    {3, 2, "generator.layer.scale", Holder::Generator, "mOpGenLayerScaleSlider", FLOAT_PARAM},
    {3, 2, "generator.object.density", Holder::Generator, "mOpGenDensitySlider", INT_PARAM},
    {3, 2, "generator.object.size", Holder::Generator, "mOpGenSizeSlider", FLOAT_PARAM},
    {3, 2, "generator.object.fill.color", Holder::Generator, "mOpGenFillColorWell", COLOR4D_PARAM},
    {3, 2, "generator.object.stroke.color", Holder::Generator, "mOpGenStrokeColorWell",
     COLOR4D_PARAM},
    {3, 2, "generator.object.stroke.width", Holder::Generator, "mOpGenStrokeSizeSlider",
     FLOAT_PARAM},
    {3, 2, "generator.object.rotation", Holder::Generator, "mOpGenObjectAngleSlider", FLOAT_PARAM},
    {3, 2, "generator.object.param.0", Holder::Generator, "mOpGenObjectParam0Slider", FLOAT_PARAM},
    {3, 2, "generator.object.param.1", Holder::Generator, "mOpGenObjectParam1Slider", FLOAT_PARAM},
    {3, 2, "generator.object.param.2", Holder::Generator, "mOpGenObjectParam2Slider", FLOAT_PARAM},
    {3, 2, "divider.layer.visible", Holder::Divider, "mDividerLayerEnabledButton", BOOL_PARAM},
    {3, 2, "divider.layer.opacity", Holder::Divider, "mDividerLayerOpacitySlider", FLOAT_PARAM},
    {3, 2, "divider.layer.draw.under", Holder::Divider, "mDividerLayerDrawUnderButton", BOOL_PARAM},
    {3, 2, "divider.layer.rotation", Holder::Divider, "mDividerLayerAngleSlider", FLOAT_PARAM},
    {3, 2, "divider.layer.scale", Holder::Divider, "mDividerLayerScaleSlider", FLOAT_PARAM},
    {3, 2, "divider.object.left.fill.color", Holder::Divider, "mDividerLColorWell", COLOR4D_PARAM},
    {3, 2, "divider.object.right.fill.color", Holder::Divider, "mDividerRColorWell", COLOR4D_PARAM},
    {3, 2, "divider.layer.position", Holder::Divider, "mDividerPositionSlider", FLOAT_PARAM},
    {3, 2, "picture.mask.screen.type", Holder::PictureMask, "screenTypeSlider", INT_PARAM},
    {3, 2, "picture.mask.screen.opacity", Holder::PictureMask, "screenOpacitySlider", FLOAT_PARAM},
    {3, 2, "picture.mask.screen.phase", Holder::PictureMask, "screenAngleSlider", FLOAT_PARAM},
    {3, 2, "picture.mask.screen.param.0", Holder::PictureMask, "screenParam0Slider", FLOAT_PARAM},
    {3, 2, "picture.mask.screen.param.1", Holder::PictureMask, "screenParam1Slider", FLOAT_PARAM},
    {3, 2, "picture.mask.screen.param.2", Holder::PictureMask, "screenParam2Slider", FLOAT_PARAM},
    {3, 2, "picture.mask.shape.type", Holder::PictureMask, "shapeTypeSlider", INT_PARAM},
    {3, 2, "picture.mask.shape.opacity", Holder::PictureMask, "shapeOpacitySlider", FLOAT_PARAM},
    {3, 2, "picture.mask.shape.rotation", Holder::PictureMask, "shapeAngleSlider", FLOAT_PARAM},
    {3, 2, "picture.mask.shape.param.0", Holder::PictureMask, "shapeParam0Slider", FLOAT_PARAM},
    {3, 2, "picture.mask.shape.param.1", Holder::PictureMask, "shapeParam1Slider", FLOAT_PARAM},
    {3, 2, "picture.mask.operator", Holder::PictureMask, "combineOperatorSlider", INT_PARAM},
};

// Kept apart from the main table so that setSettingsDictionary can leave these rows out while the
// camera layer's controls are locked. They share the camera.image. prefix with rows of the main
// table, so code that reads by that prefix or looks up a name has to ask both mappings.
constexpr Row kCameraLumaRows[] = {
    {3, 2, "camera.image.gamma", Holder::Camera, "mVideoGammaSlider", FLOAT_PARAM},
    {3, 2, "camera.image.brightness", Holder::Camera, "mVideoBrightnessSlider", FLOAT_PARAM},
    {3, 2, "camera.image.contrast", Holder::Camera, "mVideoContrastSlider", FLOAT_PARAM},
    {3, 2, "camera.image.blacklevel", Holder::Camera, "mVideoBlackLevelSlider", FLOAT_PARAM},
    {3, 2, "camera.image.whitelevel", Holder::Camera, "mVideoWhiteLevelSlider", FLOAT_PARAM},
    {3, 2, "camera.image.equalize", Holder::Camera, "mVideoEqualizeButton", BOOL_PARAM},
    {3, 2, "camera.image.vhold", Holder::Camera, "mVideoVerticalHoldSlider", FLOAT_PARAM},
    {3, 2, "camera.image.hhold", Holder::Camera, "mVideoHorizontalHoldSlider", FLOAT_PARAM},
};

#undef INT_PARAM
#undef FLOAT_PARAM
#undef BOOL_PARAM
#undef COLOR4D_PARAM

constexpr std::size_t kTessamoRowCount = std::size(kTessamoRows);
constexpr std::size_t kCameraLumaRowCount = std::size(kCameraLumaRows);
// Adding or removing a row breaks the build here until the count is changed by hand, which guards
// against a row lost by accident. The main table has room for one more row, 79, before MakeItems
// refuses it.
static_assert(kTessamoRowCount == 78 && kCameraLumaRowCount == 8);

// A table of rows (with room for 80, as the design code's readers expect no more) and its
// nil-named end.
template <std::size_t N, std::size_t Room>
std::array<tagParamMapItem, Room> MakeItems(const Row (&rows)[N])
{
    // Strictly less, so that at least one item is left over as the end mark. With 8 rows and room
    // for 9, items 0 to 7 are filled and item 8 is the end; 9 rows in the same room would not
    // compile.
    static_assert(N < Room);
    // The empty braces zero the whole array, which gives the unused items their null name. They
    // also leave each item without a control until mapParamControls runs.
    std::array<tagParamMapItem, Room> items{};
    for (std::size_t i = 0; i < N; ++i) {
        items[i].paramAccess = rows[i].access;
        items[i].paramLoadPass = rows[i].pass;
        items[i].paramName = rows[i].name;
        items[i].selGetValue = SEL(rows[i].getter);
        items[i].selSetValue = SEL(rows[i].setter);
    }
    return items;
}

// Not const, because the mappings are handed a pointer through which items can be changed, as
// binding controls does later.
std::array<tagParamMapItem, 80> sTessamoParamItems = MakeItems<kTessamoRowCount, 80>(kTessamoRows);
std::array<tagParamMapItem, 9> sCameraLumaParamItems =
    MakeItems<kCameraLumaRowCount, 9>(kCameraLumaRows);

} // namespace

// The mappings get a bare pointer and no length, so the nil-named item is what marks the end of a
// table. They stand below the arrays because objects in one source file are initialised in the
// order they are defined, so both tables are filled before either constructor sees them.
ParamMapping TessamoParam(sTessamoParamItems.data());
ParamMapping CameraLumaParam(sCameraLumaParamItems.data());

// Finds the object that a row's selectors are meant for. The outlet name alone is not enough: the
// camera mask and the picture mask both have a screenTypeSlider, and only the holder tells them
// apart. A holder that does not exist gives null, which callers must expect.
QObject* TessamoCamView::paramControlOf(ParamHolder holder, const char* outlet) const
{
    switch (holder) {
    case Holder::View:
        // The view answers for its own rows, such as camera.action.geometry. The cast is needed
        // because this method is const while the result has to be usable for calling setters.
        return const_cast<TessamoCamView*>(this);
    case Holder::Colorizer:
        return mColorizer;
    case Holder::Background:
        return mBackgroundGroupBox != nullptr ? mBackgroundGroupBox->paramControl(outlet) : nullptr;
    case Holder::CameraMask:
        return mVideoMaskReference != nullptr ? mVideoMaskReference->paramControl(outlet) : nullptr;
    case Holder::Camera:
        return mCameraGroupBox != nullptr ? mCameraGroupBox->paramControl(outlet) : nullptr;
    case Holder::Halftone:
        return mHalftoneGroupBox != nullptr ? mHalftoneGroupBox->paramControl(outlet) : nullptr;
    case Holder::Generator:
        return mOpGenShapeCtrl != nullptr ? mOpGenShapeCtrl->paramControl(outlet) : nullptr;
    case Holder::Divider:
        return mDividerGroupBox != nullptr ? mDividerGroupBox->paramControl(outlet) : nullptr;
    case Holder::PictureMask:
        return mImageMaskInstance != nullptr ? mImageMaskInstance->paramControl(outlet) : nullptr;
    }
    // Reached only by a value outside the listed holders. The switch has no default case, so a
    // compiler that checks enum switches can point out a holder added without a case here.
    return nullptr;
}

// Binds each row to its live control in the mapping that owns the name. Run it after the group
// boxes and mask controllers have been created. A row whose control cannot be found is passed over
// without an error, and controlFromParamName then has no control to return for it unless one was
// bound earlier.
void TessamoCamView::mapParamControls()
{
    for (const Row& row : kTessamoRows)
        if (QObject* control = paramControlOf(row.holder, row.outlet))
            TessamoParam.SetParamControl(QString::fromLatin1(row.name), control);
    for (const Row& row : kCameraLumaRows)
        if (QObject* control = paramControlOf(row.holder, row.outlet))
            CameraLumaParam.SetParamControl(QString::fromLatin1(row.name), control);
}

// ---- Writing and applying designs ----

namespace {

// Holds the paint lock, and the colour lock when asked, until the scope ends, however it ends.
class DesignApplyLocks {
public:
    // The colour lock is set before the paint lock is taken, and the destructor undoes them in the
    // reverse order. The view is held by reference and must outlive this object.
    DesignApplyLocks(TessamoCamView& view, bool colorsLocked) : mView(view)
    {
        NSColorWell_setColorParamsLocked(colorsLocked);
        mView.acquirePaintLock();
    }
    ~DesignApplyLocks()
    {
        // When this was the last paint lock, the view redraws inside this call, while the colour
        // lock is still in its applied state. Only then is the colour lock switched off.
        mView.releasePaintLock();
        NSColorWell_setColorParamsLocked(false);
    }
    // A copy would release the paint lock a second time for a single acquire and upset the count.
    DesignApplyLocks(const DesignApplyLocks&) = delete;
    DesignApplyLocks& operator=(const DesignApplyLocks&) = delete;

private:
    TessamoCamView& mView;
};

const QString kRefines = QStringLiteral("refines");
const QString kDefaults = QStringLiteral("defaults");

} // namespace

// Collects the design as it stands now, one prefix at a time. The result is a map ordered by key,
// so the order of the calls does not show in it, and inserting a key twice keeps the later value.
// No call asks the main table for user.control. names, so slider attachments are not taken from
// there. With includeAllParameters set, layers that are switched off are written in full as well.
QVariantMap TessamoCamView::currentSettingsDictionary(bool includeAllParameters)
{
    QVariantMap settings;
    settings.insert(QStringLiteral("bookmark.refines"), kDefaults);
    settings.insert(QStringLiteral("bookmark.version"), 1);
    TessamoParam.AddParamsWithPrefixToDictionary(&settings, QStringLiteral("bookmark."));
    TessamoParam.AddParamsWithPrefixToDictionary(&settings, QStringLiteral("background."));
    // Geometry 0 is what resetAllControls puts back before a design is applied, so leaving these
    // entries out still restores it. The frame rate goes with the geometry: with geometry 0 it is
    // not written either, even when includeAllParameters is set.
    if (actionCamGeometry() != 0)
        TessamoParam.AddParamsWithPrefixToDictionary(&settings, QStringLiteral("camera.action."));
    // The mask controller picks its own entries, since it is given the mapping, the prefix and the
    // flag. Without a controller the mask entries are left out and the rest of the design is still
    // written.
    if (CoreVerify(mVideoMaskReference != nullptr))
        mVideoMaskReference->addControlParamsForPrefix(
            TessamoParam, settings, QStringLiteral("camera.mask."), includeAllParameters);
    settings.insert(QStringLiteral("camera.image.refines"), kDefaults);
    TessamoParam.AddParamsWithPrefixToDictionary(&settings, QStringLiteral("camera.image."));
    TessamoParam.AddParamsWithPrefixToDictionary(&settings, QStringLiteral("camera.layer."));
    // Same prefix as the call on the main mapping above, but for the gamma, brightness and related
    // rows held in the second table.
    CameraLumaParam.AddParamsWithPrefixToDictionary(&settings, QStringLiteral("camera.image."));

    const bool halftoneEnabled = mHalftoneGroupBox != nullptr && mHalftoneGroupBox->layerEnabled();
    settings.insert(QStringLiteral("halftone.refines"), kDefaults);
    TessamoParam.AddParamsWithPrefixToDictionary(&settings, halftoneEnabled || includeAllParameters
                                                                ? QStringLiteral("halftone.")
                                                                : QStringLiteral("halftone.type"));

    const bool generatorEnabled = mOpGenShapeCtrl != nullptr && mOpGenShapeCtrl->layerEnabled();
    settings.insert(QStringLiteral("generator.refines"), kDefaults);
    if (generatorEnabled || includeAllParameters) {
        TessamoParam.AddParamsWithPrefixToDictionary(&settings, QStringLiteral("generator."));
        if (mInspector != nullptr)
            mInspector->addControlParamsToDictionary(settings, includeAllParameters);
    } else {
        TessamoParam.AddParamsWithPrefixToDictionary(&settings, QStringLiteral("generator.type"));
    }

    const bool dividerEnabled = mDividerGroupBox != nullptr && mDividerGroupBox->layerEnabled();
    settings.insert(QStringLiteral("divider.refines"), kDefaults);
    // A divider that is off writes just its visibility, so a reader of the design can tell that it
    // is off without its colours and position. The full name works as a prefix here because it
    // matches that single row.
    TessamoParam.AddParamsWithPrefixToDictionary(&settings,
                                                 dividerEnabled || includeAllParameters
                                                     ? QStringLiteral("divider.")
                                                     : QStringLiteral("divider.layer.visible"));

    if (CoreVerify(mImageMaskInstance != nullptr))
        mImageMaskInstance->addControlParamsForPrefix(
            TessamoParam, settings, QStringLiteral("picture.mask."), includeAllParameters);
    return settings;
}

// Passes false, so layers that are off take the short form in the script.
QString TessamoCamView::currentSettingsDictionaryScript()
{
    return NSUIDesignCodes::codeStringFromDictionary(currentSettingsDictionary(false));
}

// Applies a design on top of a full reset, so a setting missing from the dictionary ends at its
// reset value and not at that of the previous design. The result is true on every path and says
// nothing about names that were not recognised.
bool TessamoCamView::setSettingsDictionary(const QVariantMap& settings)
{
    // An empty dictionary leaves the current design alone; it does not reach the reset below.
    if (settings.isEmpty())
        return true;
    // Held to the end of the method. Refresh requests made by the steps below are dropped
    // meanwhile, and the view redraws once when the lock goes, unless a caller holds a paint lock
    // of its own.
    DesignApplyLocks locks(*this, colorControlsLocked());
    resetAllControls(this);
    if (mInspector != nullptr)
        mInspector->setControlParamsFromDictionary(settings);
    // Pass 0 (the colour scheme) before pass 2 (the wells it colours may be set again), then
    // pass 3 (the user sliders attach to controls already set).
    TessamoParam.SetControlValuesFromDictionary(settings);
    // A lock on the camera layer protects only the second table. Camera rows of the main table,
    // such as camera.image.invert, have already been applied above. A missing group box does not
    // count as locked.
    if (mCameraGroupBox == nullptr || !mCameraGroupBox->layerControlsLocked())
        CameraLumaParam.SetControlValuesFromDictionary(settings);
    // The masks are brought up to date after their sliders have been set and before
    // cameraLayerChanged, which runs the video processing.
    if (mVideoMaskReference != nullptr)
        (void)mVideoMaskReference->updateMaskContext();
    if (mImageMaskInstance != nullptr)
        (void)mImageMaskInstance->updateMaskContext();
    if (mOpGenModulatorController != nullptr)
        mOpGenModulatorController->updateMaskContext();
    // The halftone, generator and divider calls mark their layers dirty for a later draw, while
    // the camera call processes the image at once. None of them paints here because of the paint
    // lock.
    cameraLayerChanged(this);
    halftoneLayerChanged(this);
    generatorLayerChanged(this);
    dividerLayerChanged(this);
    showAllControls(true);
    return true;
}

// Takes no paint lock itself; setSettingsDictionary holds one around it. The argument is not used.
// The mask controllers and the inspector may be missing and are then skipped.
void TessamoCamView::resetAllControls(QObject*)
{
    // These two go through the same setters as a dictionary value. Both end at 0 whether or not
    // the text is read as a number, because the fallback is 0 too.
    setFrameRateParam(QStringLiteral("0"));
    setActionCamParam(QStringLiteral("0"));
    // User sliders are detached before the controls they drive are reset, so none is still
    // attached while those values change.
    resetUserControlParams();
    dividerControlsReset(this);
    backgroundControlsReset(this);
    cameraLumaControlsReset(this);
    cameraMaskControlsReset(this);
    halftoneControlsReset(this);
    generatorControlsReset(this);
    if (mVideoMaskReference != nullptr)
        mVideoMaskReference->resetAllControls();
    if (mImageMaskInstance != nullptr)
        mImageMaskInstance->resetAllControls();
    if (mInspector != nullptr)
        mInspector->resetAllControls();
}

void TessamoCamView::resetUserControlParams()
{
    for (TSUserSliderOutlet* slider : mAttachedLinearSlider)
        if (slider != nullptr)
            slider->attachSlider(nullptr, QString());
}

// Looks in the main mapping, then the camera image mapping, then the inspector. The first one that
// knows the name decides: if its row has no control bound, the result is null and the later places
// are not tried.
QObject* TessamoCamView::controlFromParamName(const QString& paramName) const
{
    // An unknown name returns a reference to one shared item, so the test compares addresses, not
    // contents.
    if (&TessamoParam.ConstParamFromName(paramName) != &ParamMapping::sBadParamItem)
        return TessamoParam.ConstParamFromName(paramName).paramControl;
    if (&CameraLumaParam.ConstParamFromName(paramName) != &ParamMapping::sBadParamItem)
        return CameraLumaParam.ConstParamFromName(paramName).paramControl;
    return mInspector != nullptr ? mInspector->controlFromParamName(paramName) : nullptr;
}

// Attaches one of the six user sliders, 0 to 5, to the control with the given name. Every check
// comes before the first change, so a refused call leaves the slider with its earlier attachment
// and visibility. The target should have its value by then, which is why the user.control rows
// load in the last pass.
void TessamoCamView::setUserSliderParam(int slider, const QString& paramName)
{
    // The range is tested first so that the array is not read out of bounds. A bad index or an
    // absent slider is passed over quietly, unlike a bad target, which goes through CoreVerify.
    if (slider < 0 || slider >= 6 || mAttachedLinearSlider[slider] == nullptr)
        return;
    QObject* slaveControl = controlFromParamName(paramName);
    if (!CoreVerify(slaveControl != nullptr) ||
        !CoreVerify(qobject_cast<NSSlider*>(slaveControl) != nullptr))
        return;
    mAttachedLinearSlider[slider]->setUserSliderHidden(false);
    mAttachedLinearSlider[slider]->attachSlider(slaveControl, paramName);
}

// Either lock is enough, and a lock object that does not exist counts as unlocked.
// setSettingsDictionary reads this once, before its reset, and keeps the answer for the whole
// apply.
bool TessamoCamView::colorControlsLocked() const
{
    return (mColorSchemeGroupBox != nullptr && mColorSchemeGroupBox->controlsLocked()) ||
           (mColorizerLock != nullptr && mColorizerLock->controlsLocked());
}

void TessamoCamView::setFrameRateParam(const QVariant& value)
{
    // What is not a number takes the default rate, as 0 does.
    setCameraFramesPerSec(ParamValueText::NumberFromValue(value).value_or(0));
}

void TessamoCamView::setActionCamParam(const QVariant& value)
{
    // A value that is not a number becomes 0, the geometry for which no camera.action. entries are
    // written. SaturatingInt is used in place of a plain cast, because C++ leaves the conversion
    // of a floating-point number outside the range of int undefined.
    setActionCamGeometry(
        ParamValueText::SaturatingInt(ParamValueText::NumberFromValue(value).value_or(0)));
}
