/*
 * Decides whether a design is hidden by joining five tests of its "requires" keys, where one hit
 * is enough. The shorter overload fills in this machine's core count and defers to the longer one.
 */
#include "designs/DesignRequirements.h"

#include "CoreX/CoreMachineInfo.h"

namespace DesignRequirements {

bool ShouldFilterDesign(const NSUIDesignCodes& design, double processorCount)
{
    // Every test is evaluated, in this order, and the results joined.
    const bool version = design.isVersionRequiredAndNotMet(
        QStringLiteral("requires.version"), QString::fromLatin1(kApplicationVersionText));
    const bool video = design.hasBooleanValue(QStringLiteral("requires.feature.video"), true);
    const bool powerpc = design.hasBooleanValue(QStringLiteral("requires.cpu.powerpc"), true);
    // On 4 cores, "4" is compared with "4.000000"; the shorter text is not greater, so the design
    // stays visible.
    const bool cores =
        design.isDoubleValueRequiredAndNotMet(QStringLiteral("requires.cpu.cores"), processorCount);
    const bool actioncam =
        design.hasBooleanValue(QStringLiteral("requires.feature.actioncam"), true);
    return version || video || powerpc || cores || actioncam;
}

bool ShouldFilterDesign(const NSUIDesignCodes& design)
{
    return ShouldFilterDesign(design, static_cast<double>(CoreMachine_GetCpuPhysicalCoreCount()));
}

} // namespace DesignRequirements
