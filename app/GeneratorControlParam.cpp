/*
 * Describes the generator's parameters in one constant table and derives two others from it.
 * MakeItems turns the rows into the items behind GeneratorControlParam, and MakeBindings copies
 * name, holder and control name into the list that GeneratorControlParam_Bindings returns, both in
 * row order. MakeItems does not set paramControl; the rows know a control only by its holder and
 * name. The two lookups, from name to control and from control to name, search this table last,
 * after TessamoParam and CameraLumaParam.
 */
#include "app/GeneratorControlParam.h"

#include "app/TessamoParams.h"

#include <array>
#include <cstddef>

namespace {

// The form of a parameter's value, which picks the selectors in Getter and Setter. WriteOnlyText
// shares its setter with Text and differs in its getter.
enum class Form { Integer, Decimal, Text, WriteOnlyText };

// One parameter. The access value goes into the item unchanged, form chooses the item's selectors,
// and holder and control go only into the binding. The strings are literals, so the pointers
// copied from here stay valid for the whole run.
struct Row {
    int access;
    const char* name;
    Form form;
    GeneratorControlHolder holder;
    const char* control;
};

using H = GeneratorControlHolder;

// Makes the twelve rows of one mask. #Letter puts the letter into the name, so MASK_ROWS(A,
// H::MaskA) starts with "generator.modulator.mask.A.screen.type". The control names are the same
// for all three masks, so it takes holder and control name together to identify a control. The
// last row has no comma after it because each use supplies one.
#define MASK_ROWS(Letter, holder)                                                                  \
    {3, "generator.modulator.mask." #Letter ".screen.type", Form::Integer, holder,                 \
     "screenTypeSlider"},                                                                          \
        {3, "generator.modulator.mask." #Letter ".screen.opacity", Form::Decimal, holder,          \
         "screenOpacitySlider"},                                                                   \
        {3, "generator.modulator.mask." #Letter ".screen.phase", Form::Decimal, holder,            \
         "screenAngleSlider"},                                                                     \
        {3, "generator.modulator.mask." #Letter ".screen.param.0", Form::Decimal, holder,          \
         "screenParam0Slider"},                                                                    \
        {3, "generator.modulator.mask." #Letter ".screen.param.1", Form::Decimal, holder,          \
         "screenParam1Slider"},                                                                    \
        {3, "generator.modulator.mask." #Letter ".screen.param.2", Form::Decimal, holder,          \
         "screenParam2Slider"},                                                                    \
        {3, "generator.modulator.mask." #Letter ".shape.type", Form::Integer, holder,              \
         "shapeTypeSlider"},                                                                       \
        {3, "generator.modulator.mask." #Letter ".shape.opacity", Form::Decimal, holder,           \
         "shapeOpacitySlider"},                                                                    \
        {3, "generator.modulator.mask." #Letter ".shape.rotation", Form::Decimal, holder,          \
         "shapeAngleSlider"},                                                                      \
        {3, "generator.modulator.mask." #Letter ".shape.param.0", Form::Decimal, holder,           \
         "shapeParam0Slider"},                                                                     \
        {3, "generator.modulator.mask." #Letter ".shape.param.1", Form::Decimal, holder,           \
         "shapeParam1Slider"},                                                                     \
    {                                                                                              \
        3, "generator.modulator.mask." #Letter ".operator", Form::Integer, holder,                 \
            "combineOperatorSlider"                                                                \
    }

// "generator.modulator.control.stencil" and "generator.modulator.control.draw.stencil" both name
// stencilDrawModulator, so one control can stand behind two parameter names. The first of them is
// the only row with access 2 and the write-only form.
constexpr Row kRows[] = {
    {3, "generator.shapetition.count", Form::Integer, H::Repeats, "mOpGenShapeRepeatsCountSlider"},
    {3, "generator.shapetition.angle", Form::Decimal, H::Repeats, "mOpGenShapeRepeatsAngleSlider"},
    {3, "generator.shapetition.scale", Form::Decimal, H::Repeats, "mOpGenShapeRepeatsScaleSlider"},
    {3, "generator.shapetition.opacity", Form::Decimal, H::Repeats,
     "mOpGenShapeRepeatsOpacitySlider"},
    {3, "generator.shapetition.position.x", Form::Decimal, H::Repeats,
     "mOpGenShapeRepeatsOffsetXSlider"},
    {3, "generator.shapetition.position.y", Form::Decimal, H::Repeats,
     "mOpGenShapeRepeatsOffsetYSlider"},
    {3, "generator.shapetition.position.theta", Form::Decimal, H::Repeats,
     "mOpGenShapeRepeatsOffsetThetaSlider"},
    {3, "generator.shapetition.position.radius", Form::Decimal, H::Repeats,
     "mOpGenShapeRepeatsOffsetRadiusSlider"},
    {3, "generator.shapetition.stroke.opacity", Form::Decimal, H::Repeats,
     "mOpGenShapeRepeatsStrokeOpacitySlider"},
    {3, "generator.shapetition.stroke.width", Form::Decimal, H::Repeats,
     "mOpGenShapeRepeatsStrokeWidthSlider"},
    MASK_ROWS(A, H::MaskA),
    MASK_ROWS(B, H::MaskB),
    MASK_ROWS(C, H::MaskC),
    {2, "generator.modulator.control.stencil", Form::WriteOnlyText, H::Modulator,
     "stencilDrawModulator"},
    {3, "generator.modulator.control.draw.stencil", Form::Text, H::Modulator,
     "stencilDrawModulator"},
    {3, "generator.modulator.control.echo.stencil", Form::Text, H::Modulator,
     "stencilEchoModulator"},
    {3, "generator.modulator.control.modulation.stencil", Form::Text, H::Modulator,
     "stencilModModulator"},
    {3, "generator.modulator.control.polar.theta", Form::Text, H::Modulator, "polarThetaModulator"},
    {3, "generator.modulator.control.polar.radius", Form::Text, H::Modulator,
     "polarRadiusModulator"},
    {3, "generator.modulator.control.scale", Form::Text, H::Modulator, "sizeXYModulator"},
    {3, "generator.modulator.control.size.x", Form::Text, H::Modulator, "sizeXModulator"},
    {3, "generator.modulator.control.size.y", Form::Text, H::Modulator, "sizeYModulator"},
    {3, "generator.modulator.control.translate", Form::Text, H::Modulator, "positionXYModulator"},
    {3, "generator.modulator.control.position.x", Form::Text, H::Modulator, "positionXModulator"},
    {3, "generator.modulator.control.position.y", Form::Text, H::Modulator, "positionYModulator"},
    {3, "generator.modulator.control.rotation", Form::Text, H::Modulator, "rotationModulator"},
    {3, "generator.modulator.control.fill.opacity", Form::Text, H::Modulator,
     "fillOpacityModulator"},
    {3, "generator.modulator.control.stroke.width", Form::Text, H::Modulator,
     "strokeWidthModulator"},
    {3, "generator.modulator.control.stroke.opacity", Form::Text, H::Modulator,
     "strokeOpacityModulator"},
    {3, "generator.modulator.control.stroke.brightness", Form::Text, H::Modulator,
     "strokeBrightnessModulator"},
    {3, "generator.modulator.control.fill.brightness", Form::Text, H::Modulator,
     "fillBrightnessModulator"},
};

#undef MASK_ROWS

constexpr std::size_t kRowCount = std::size(kRows);
// 10 repeat rows, 3 * 12 mask rows and 18 modulator rows make 64. Adding or removing a row must
// change this number too, or the build fails.
static_assert(kRowCount == 64);

constexpr std::array<GeneratorControlBinding, kRowCount> MakeBindings()
{
    std::array<GeneratorControlBinding, kRowCount> bindings{};
    for (std::size_t i = 0; i < kRowCount; ++i)
        bindings[i] = GeneratorControlBinding{kRows[i].name, kRows[i].holder, kRows[i].control};
    return bindings;
}

// Computed at compile time, so the list is complete before any dynamic initialisation runs, and
// static initialisers in other source files can read it.
constexpr std::array<GeneratorControlBinding, kRowCount> kBindings = MakeBindings();

// Each case returns, so the default SEL at the end is reached only by a value that is none of the
// enumerators. A new Form needs a case both here and in Setter, or its items get default
// selectors.
SEL Getter(Form form)
{
    switch (form) {
    case Form::Integer:
        return SEL("intParam");
    case Form::Decimal:
        return SEL("floatParam");
    case Form::Text:
        return SEL("stringParamValue");
    case Form::WriteOnlyText:
        return SEL("writeOnlyParam");
    }
    return SEL();
}

SEL Setter(Form form)
{
    switch (form) {
    case Form::Integer:
        return SEL("setIntParam:");
    case Form::Decimal:
        return SEL("setFloatParam:");
    case Form::Text:
    case Form::WriteOnlyText:
        return SEL("setStringParamValue:");
    }
    return SEL();
}

// The rows and the nil-named row that ends them.
std::array<tagParamMapItem, kRowCount + 1> MakeItems()
{
    // The braces value-initialise one element more than there are rows, and the loop does not
    // touch it, so items[64] keeps its null name.
    std::array<tagParamMapItem, kRowCount + 1> items{};
    for (std::size_t i = 0; i < kRowCount; ++i) {
        items[i].paramAccess = kRows[i].access;
        items[i].paramLoadPass = 2;
        items[i].paramName = kRows[i].name;
        items[i].selGetValue = Getter(kRows[i].form);
        items[i].selSetValue = Setter(kRows[i].form);
    }
    return items;
}

// Must stay above GeneratorControlParam, which is constructed from its data: within one source
// file this array is filled first.
std::array<tagParamMapItem, kRowCount + 1> sGeneratorControlParamItems = MakeItems();

// The three tables in the order the lookups search them.
std::array<const ParamMapping*, 3> SearchOrder()
{
    // The first table that matches answers, so a name or control found in two tables resolves to
    // the earlier one.
    return {&TessamoParam, &CameraLumaParam, &GeneratorControlParam};
}

} // namespace

ParamMapping GeneratorControlParam(sGeneratorControlParamItems.data());

std::span<const GeneratorControlBinding> GeneratorControlParam_Bindings()
{
    return kBindings;
}

// The first hit ends the search even if its control is null. A null result therefore means either
// an unknown name or a known one that has no control at the moment.
QObject* TessamoControlFromParamName(const QString& name)
{
    // Only a null QString stops here; an empty but non-null name goes on to the tables.
    if (name.isNull())
        return nullptr;
    for (const ParamMapping* table : SearchOrder()) {
        const tagParamMapItem& item = table->ConstParamFromName(name);
        // A miss is recognised by the address of sBadParamItem, so item must stay a reference. A
        // copy would have an address of its own, and each miss would pass for a hit.
        if (&item != &ParamMapping::sBadParamItem)
            return item.paramControl.data();
    }
    return nullptr;
}

QString TessamoParamNameFromControl(const QObject* control)
{
    if (control == nullptr)
        return QString::fromLatin1("");
    for (const ParamMapping* table : SearchOrder()) {
        const tagParamMapItem& item = table->ConstParamFromControl(control);
        // An item without a name counts as a miss too, and the search goes on to the next table.
        // When no table answers, the result is the same as for a null control.
        if (&item != &ParamMapping::sBadParamItem && item.paramName != nullptr)
            return QString::fromUtf8(item.paramName);
    }
    return QString::fromLatin1("");
}
