// The Component Manager: one registry of components per process.
//
// A component is a plug-in reached through one entry point that receives every call as a selector
// and a parameter block. The registry finds components in the component folders (user, local and
// system, in that order), loads each shared object with dlopen, finds its registration record
// and entry point, opens and closes instances and counts them. It lives in a shared library so
// that the host application and every component it loads see the same registry.
//
// All functions may be called from any thread; the registry guards its own state. A component's
// entry point runs on the caller's thread without any registry lock held, so a component may call
// back into the registry (count instances, read its strings) while it opens.
//
// Wherever a Component is asked for, an open ComponentInstance cast to Component stands for its
// component, as components do with their own instance.
#pragma once

#include "CoreFoundation/MacTypes.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

using ComponentResult = SInt32;
using ProcInfoType = UInt32;

struct ComponentRecord;
using Component = ComponentRecord*;
struct ComponentInstanceRecord;
using ComponentInstance = ComponentInstanceRecord*;

struct ComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

// Standard selectors every component answers.
enum : SInt16 {
    kComponentOpenSelect = -1,
    kComponentCloseSelect = -2,
    kComponentCanDoSelect = -3,
    kComponentVersionSelect = -4,
};

enum : ComponentResult {
    badComponentInstance = static_cast<ComponentResult>(0x80008001),
    badComponentSelector = static_cast<ComponentResult>(0x80008002),
};

enum : OSErr {
    invalidComponentID = -3000,
    resNotFound = -192,
};

// One component call. Each argument travels in its own slot, in the order of the call's
// parameters (the caller's instance storage is not among them); `paramSize` is the number of
// bytes the arguments take, one slot each. A slot holds an integer argument converted to
// uintptr_t, or a pointer.
struct ComponentParameters {
    static constexpr int kMaxParameters = 12;
    UInt8 flags = 0;
    UInt8 paramSize = 0;
    SInt16 what = 0;
    std::uintptr_t params[kMaxParameters] = {};

    int Count() const { return paramSize / static_cast<int>(sizeof(std::uintptr_t)); }
};

// A component's entry point: every call of every instance goes through it with the instance's
// storage (what the component stored with SetComponentInstanceStorage, null before).
using ComponentRoutine = ComponentResult (*)(ComponentParameters* params, Handle storage);

// The routine a dispatch table row hands to CallComponentFunctionWithStorageProcInfo: it unpacks
// the parameter block into the typed arguments of one function and calls it.
using ComponentFunctionThunk = ComponentResult (*)(ComponentParameters* params, Handle storage);

// The registration record a component's shared object exports under the name
// "ComponentRegistrationRecord" (the equivalent of its component resource). The strings of list
// 200 are reached with GetComponentIndString(component, ..., 200, index), index 1 first.
struct ComponentRegistration {
    static constexpr UInt32 kVersion = 1;
    UInt32 version; // kVersion
    ComponentDescription description;
    const char* entryPointName; // the exported ComponentRoutine
    const char* name;           // shown to users
    const char* info;
    const char* const* strings200; // list 200, `strings200Count` entries
    UInt32 strings200Count;
};

// --- Registration -----------------------------------------------------------------------------

// Registers an entry point living in this process (a test's component, or one linked in). The
// strings are copied. Null when `description` or `entry` is null.
Component RegisterComponentRoutine(const ComponentDescription* description, ComponentRoutine entry,
                                   const char* name, const char* const* strings200,
                                   UInt32 strings200Count);

// Checks one component shared object (CheckComponentFile), loads it (dlopen, its registration
// record, its entry point) and registers it. A file already registered answers its component
// again. Null, with one logged line giving the reason, when the file is not a loadable
// component.
Component RegisterComponentFile(const char* path);

// Registers every "*.so" of the three component folders. The search functions below call it
// once per process, before their first search.
void RegisterComponentFolders();

// Whether the open file `fd` may be handed to dlopen: an ELF shared object of this machine (the
// class, byte order and architecture of the registry itself) whose program headers and loadable
// segments lie inside the file. dlopen maps a file before anything checks it, so a truncated or
// damaged object would kill the process with SIGBUS; RegisterComponentFile checks every file
// first and skips one that fails with a log line. False with the reason, cut to fit, in `why`
// (may be null).
bool CheckComponentFile(int fd, char* why, std::size_t whySize);

// The three component folders, user first ("" when $HOME and $XDG_DATA_HOME are both unset).
void GetComponentFolderPaths(char (&user)[1024], char (&local)[1024], char (&system)[1024]);

// --- Search and information -------------------------------------------------------------------

// The next component after `after` (null: from the first) that matches the non-zero fields of
// `looking` (flags under the mask). Null when none.
Component FindNextComponent(Component after, const ComponentDescription* looking);
SInt32 CountComponents(const ComponentDescription* looking);

// The description, name and info of a component; null out-pointers are skipped.
OSErr GetComponentInfo(Component component, ComponentDescription* description, char* name,
                       std::size_t nameSize, char* info, std::size_t infoSize);

// String `index` (from 1) of the component's string list `listID` as a Pascal string cut to 255
// bytes. resNotFound for a list or index the component does not have, paramErr for null out.
OSErr GetComponentIndString(Component component, Str255 out, SInt16 listID, SInt16 index);

// --- Instances --------------------------------------------------------------------------------

// Makes an instance, counts it, and sends it the open call. When the open call fails the
// instance gets the close call, stops being counted and is released, and the open error is
// answered (the out-pointer is then null).
OSErr OpenAComponent(Component component, ComponentInstance* outInstance);
ComponentInstance OpenComponent(Component component);

// Sends the close call, then releases the instance; the close call's error is answered.
OSErr CloseComponent(ComponentInstance instance);

// The number of open instances of a component (an instance being opened already counts).
SInt32 CountComponentInstances(Component component);

void SetComponentInstanceStorage(ComponentInstance instance, Handle storage);
Handle GetComponentInstanceStorage(ComponentInstance instance);

// Sends one call to an instance; badComponentInstance for an instance that is not open.
ComponentResult CallComponentDispatch(ComponentInstance instance, ComponentParameters* params);

// Standard calls.
ComponentResult CallComponentCanDo(ComponentInstance instance, SInt16 selector);
ComponentResult GetComponentVersion(ComponentInstance instance);

// Called by a component's dispatcher: runs `function` (a ComponentFunctionThunk) over the
// parameter block. The ProcInfo describes the function's parameters in the 32-bit model the
// component was written for; it is kept for the component's tables and not needed to call.
ComponentResult CallComponentFunctionWithStorageProcInfo(Handle storage,
                                                         ComponentParameters* params,
                                                         ComponentFunctionThunk function,
                                                         ProcInfoType procInfo);

// --- The host -----------------------------------------------------------------------------

// The host application's main-bundle identifier (e.g. "com.corvane.Pellow"), which components
// read to decide whether they serve it. Set here by the host, or else the text of the program's
// exported `g_CFBundleMainIdentifier` (the main bundle's identifier); null clears what was set.
void SetComponentHostBundleIdentifier(const char* identifier);

// Copies the identifier (NUL-terminated, cut to fit); false when the host has none.
bool GetComponentHostBundleIdentifier(char* out, std::size_t outSize);

// --- Building parameter blocks ---------------------------------------------------------------

namespace ComponentCall {

template <class T>
std::uintptr_t ToSlot(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<std::uintptr_t>(value);
    else if constexpr (std::is_enum_v<T>)
        return static_cast<std::uintptr_t>(static_cast<std::underlying_type_t<T>>(value));
    else
        return static_cast<std::uintptr_t>(value);
}

template <class T>
T FromSlot(std::uintptr_t slot)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<T>(slot);
    else if constexpr (std::is_same_v<T, bool>)
        return slot != 0;
    else
        return static_cast<T>(slot);
}

} // namespace ComponentCall

// Sends `what` with the given arguments to an instance, one slot per argument.
template <class... Args>
ComponentResult CallComponent(ComponentInstance instance, SInt16 what, Args... args)
{
    static_assert(sizeof...(Args) <= ComponentParameters::kMaxParameters);
    ComponentParameters params;
    params.what = what;
    params.paramSize = static_cast<UInt8>(sizeof...(Args) * sizeof(std::uintptr_t));
    int i = 0;
    ((params.params[i++] = ComponentCall::ToSlot(args)), ...);
    (void)i;
    return CallComponentDispatch(instance, &params);
}
