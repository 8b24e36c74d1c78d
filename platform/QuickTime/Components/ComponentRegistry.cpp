/*
 * Keeps the process-wide list of components and their open instances, and carries calls from a
 * host to a component's entry point. Records come from an in-process routine or from a checked and
 * loaded shared object, and the first search or count scans the component folders. A call looks
 * its instance up, copies the entry point and storage under the registry mutex, and runs the entry
 * point after letting the mutex go. Handles are tested for membership before they are
 * dereferenced. File loading is serialised by a second mutex, taken before the first.
 */
#include "QuickTime/Components.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

// Filled in completely before it joins the registry. After that only instanceCount changes, under
// the registry mutex.
struct ComponentRecord {
    ComponentDescription description{};
    ComponentRoutine entry = nullptr;
    std::string name;
    std::string info;
    std::string path; // canonical path of the shared object, "" for a routine of this process
    std::vector<std::string> strings200;
    SInt32 instanceCount = 0;
};

// What a ComponentInstance points to. `storage` belongs to the component: the registry hands it
// back with each call but does not free it.
struct ComponentInstanceRecord {
    ComponentRecord* component = nullptr;
    Handle storage = nullptr;
};

namespace {

// Records are never freed: a component's address stays valid for the life of the process, as
// hosts keep Component values around, and its shared object stays loaded.
struct Registry {
    // Guards the components, the instances and their storage, the counts and the host identifier.
    // It is not recursive, so it must be free whenever a component's code runs.
    std::mutex mutex;
    // Held by pointer so that a record keeps its address when the vector grows. The order is that
    // of registration, and searches follow it.
    std::vector<std::unique_ptr<ComponentRecord>> components;
    // The open instances. Being in this set is what makes a handle valid.
    std::set<ComponentInstanceRecord*> instances;
    std::string hostIdentifier;
    // Tells an identifier set to "" from one that was not set.
    bool hasHostIdentifier = false;
    // Serialises dlopen: a component's load-time code may call back into the registry, so
    // loading runs without `mutex` held.
    std::mutex loadMutex;
    std::once_flag foldersScanned;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry; // never destroyed: components may call at exit
    return *registry;
}

void Report(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "Component Manager: %s: %s\n", what, detail.c_str());
}

// Compares addresses only, so `c` may be any pointer value. The caller holds the mutex.
bool IsComponentLocked(const Registry& r, const ComponentRecord* c)
{
    for (const auto& owned : r.components)
        if (owned.get() == c)
            return true;
    return false;
}

// A Component argument may be an open instance standing for its component.
ComponentRecord* ResolveLocked(Registry& r, Component c)
{
    if (c == nullptr)
        return nullptr;
    // The cast pointer serves only as a key until the set confirms it; reading through it earlier
    // could touch memory that is not an instance.
    auto* asInstance = reinterpret_cast<ComponentInstanceRecord*>(c);
    if (r.instances.count(asInstance) != 0)
        return asInstance->component;
    return IsComponentLocked(r, c) ? c : nullptr;
}

// A zero type, subtype or manufacturer matches anything, and so does a zero mask. With mask 6 and
// wanted flags 2, a component with flags 3 matches (3 & 6 = 2), but one with flags 7 does not (7 &
// 6 = 6).
bool Matches(const ComponentDescription& have, const ComponentDescription* looking)
{
    if (looking == nullptr)
        return true;
    if (looking->componentType != 0 && looking->componentType != have.componentType)
        return false;
    if (looking->componentSubType != 0 && looking->componentSubType != have.componentSubType)
        return false;
    if (looking->componentManufacturer != 0 &&
        looking->componentManufacturer != have.componentManufacturer)
        return false;
    const UInt32 mask = looking->componentFlagsMask;
    return (have.componentFlags & mask) == (looking->componentFlags & mask);
}

void CopyCString(char* out, std::size_t outSize, const std::string& text)
{
    if (out == nullptr || outSize == 0)
        return;
    // One byte is kept for the terminator: with outSize 4, "Camera" becomes "Cam".
    const std::size_t n = std::min(text.size(), outSize - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::string FolderFromEnvironment(const char* variable, const char* homeRelative)
{
    const char* value = std::getenv(variable);
    // A relative or empty value is ignored and $HOME is used instead. `homeRelative` is added only
    // to $HOME, since the variable already names the whole folder.
    if (value != nullptr && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return {};
    return std::string(home) + homeRelative;
}

std::string UserComponentFolder()
{
    const std::string data = FolderFromEnvironment("XDG_DATA_HOME", "/.local/share");
    // An empty base has to stay empty, or the result would be a folder under the file system's
    // root. RegisterComponentFolders skips the empty string.
    return data.empty() ? data : data + "/QuickTime/Components";
}

const char* const kLocalComponentFolder = "/usr/local/lib/QuickTime/Components";
const char* const kSystemComponentFolder = "/usr/lib/QuickTime/Components";

// Despite its name it removes nothing: it answers the instance if it is open, else null. The
// caller holds the mutex and must keep it while reading the instance.
ComponentInstanceRecord* TakeInstanceLocked(Registry& r, ComponentInstance instance)
{
    return r.instances.count(instance) != 0 ? instance : nullptr;
}

void ReleaseInstance(ComponentInstanceRecord* instance)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Only the call that erases the instance lowers the count and deletes it, so a second release
    // of the same pointer does nothing.
    if (r.instances.erase(instance) != 0) {
        --instance->component->instanceCount;
        delete instance;
    }
}

// Calls the entry point directly with the instance as its single argument. No registry lock may be
// held, because the component may set its storage or count its instances during the call.
ComponentResult SendStandard(ComponentRoutine entry, Handle storage, SInt16 what,
                             ComponentInstance instance)
{
    ComponentParameters params;
    params.what = what;
    params.paramSize = sizeof(std::uintptr_t);
    params.params[0] = ComponentCall::ToSlot(instance);
    return entry(&params, storage);
}

} // namespace

// --- Registration -------------------------------------------------------------------------------

Component RegisterComponentRoutine(const ComponentDescription* description, ComponentRoutine entry,
                                   const char* name, const char* const* strings200,
                                   UInt32 strings200Count)
{
    // There is no check for duplicates here: registering the same routine twice gives two
    // components. The path stays empty, which keeps such records apart from those of files.
    if (description == nullptr || entry == nullptr)
        return nullptr;
    auto record = std::make_unique<ComponentRecord>();
    record->description = *description;
    record->entry = entry;
    record->name = name != nullptr ? name : "";
    for (UInt32 i = 0; strings200 != nullptr && i < strings200Count; ++i)
        record->strings200.emplace_back(strings200[i] != nullptr ? strings200[i] : "");
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.components.push_back(std::move(record));
    return r.components.back().get();
}

Component RegisterComponentFile(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    std::error_code error;
    // Resolves symbolic links and relative parts, so that one file reached under two names is
    // recognised as already registered.
    const std::string canonical = std::filesystem::canonical(path, error).string();
    if (error) {
        Report("cannot find component file", path);
        return nullptr;
    }
    Registry& r = TheRegistry();
    // Held to the end of the function, so two threads cannot both find the file missing from the
    // list and register it twice. `mutex` is taken inside it for short stretches only.
    std::lock_guard<std::mutex> loading(r.loadMutex);
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        for (const auto& c : r.components)
            if (c->path == canonical)
                return c.get();
    }
    {
        const int fd = ::open(canonical.c_str(), O_RDONLY | O_CLOEXEC);
        // This text stands if open fails, as the check then does not run. Otherwise a failed check
        // replaces it with its own reason.
        char why[160] = "it cannot be opened";
        const bool loadable = fd >= 0 && CheckComponentFile(fd, why, sizeof why);
        if (fd >= 0)
            ::close(fd);
        if (!loadable) {
            Report((std::string("skipped, ") + why).c_str(), canonical);
            return nullptr;
        }
    }
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a later call.
    // RTLD_LOCAL keeps the component's symbols out of the global scope, as every component file
    // exports a record of the same name.
    void* library = ::dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        Report("cannot load", why != nullptr ? why : canonical);
        return nullptr;
    }
    const auto* registration =
        static_cast<const ComponentRegistration*>(::dlsym(library, "ComponentRegistrationRecord"));
    ComponentRoutine entry = nullptr;
    // The version is tested before the other fields are read. A missing record, another version, a
    // null name or an unknown entry point all leave `entry` null and share the refusal below.
    if (registration != nullptr && registration->version == ComponentRegistration::kVersion &&
        registration->entryPointName != nullptr)
        entry = reinterpret_cast<ComponentRoutine>(::dlsym(library, registration->entryPointName));
    if (entry == nullptr) {
        Report("not a component (no registration record or entry point)", canonical);
        ::dlclose(library);
        return nullptr;
    }
    auto record = std::make_unique<ComponentRecord>();
    record->description = registration->description;
    record->entry = entry;
    record->name = registration->name != nullptr ? registration->name : "";
    record->info = registration->info != nullptr ? registration->info : "";
    record->path = canonical;
    for (UInt32 i = 0; registration->strings200 != nullptr && i < registration->strings200Count;
         ++i) {
        const char* s = registration->strings200[i];
        record->strings200.emplace_back(s != nullptr ? s : "");
    }
    // The shared object stays loaded for the life of the process: hosts keep pointers into it.
    std::lock_guard<std::mutex> lock(r.mutex);
    r.components.push_back(std::move(record));
    return r.components.back().get();
}

void GetComponentFolderPaths(char (&user)[1024], char (&local)[1024], char (&system)[1024])
{
    // The parameters are references to arrays, so sizeof gives 1024 and not the size of a pointer.
    CopyCString(user, sizeof(user), UserComponentFolder());
    CopyCString(local, sizeof(local), kLocalComponentFolder);
    CopyCString(system, sizeof(system), kSystemComponentFolder);
}

void RegisterComponentFolders()
{
    // This order decides precedence: components in the user's folder are registered first and so
    // are found first by FindNextComponent.
    const std::string folders[] = {UserComponentFolder(), kLocalComponentFolder,
                                   kSystemComponentFolder};
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        std::error_code error;
        std::vector<std::string> files;
        // A folder that does not exist sets `error`, and the loop is then skipped without a log
        // line. An error midway ends the listing but keeps the files found so far.
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code typeError;
            if (it->path().extension() == ".so" && it->is_regular_file(typeError))
                files.push_back(it->path().string());
        }
        // Directory order is unspecified. Sorting gives the same registration order, and so the
        // same search results, on each run.
        std::sort(files.begin(), files.end());
        for (const std::string& file : files)
            (void)RegisterComponentFile(file.c_str());
    }
}

// --- Search and information ---------------------------------------------------------------------

namespace {

void ScanFoldersOnce()
{
    // Threads that arrive during the scan wait for it to finish. Callers must not hold the
    // registry mutex, since registering each file takes it.
    std::call_once(TheRegistry().foldersScanned, [] { RegisterComponentFolders(); });
}

} // namespace

Component FindNextComponent(Component after, const ComponentDescription* looking)
{
    ScanFoldersOnce();
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.components.begin();
    if (after != nullptr) {
        // An `after` that is neither a component nor an open instance resolves to null, which
        // equals no record, so the search ends with null instead of starting over.
        ComponentRecord* from = ResolveLocked(r, after);
        it = std::find_if(r.components.begin(), r.components.end(),
                          [from](const auto& c) { return c.get() == from; });
        if (it == r.components.end())
            return nullptr;
        // Steps past `after` itself, so a caller that passes back each result walks all matches
        // once and then gets null.
        ++it;
    }
    for (; it != r.components.end(); ++it)
        if (Matches((*it)->description, looking))
            return it->get();
    return nullptr;
}

SInt32 CountComponents(const ComponentDescription* looking)
{
    ScanFoldersOnce();
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return static_cast<SInt32>(
        std::count_if(r.components.begin(), r.components.end(),
                      [looking](const auto& c) { return Matches(c->description, looking); }));
}

OSErr GetComponentInfo(Component component, ComponentDescription* description, char* name,
                       std::size_t nameSize, char* info, std::size_t infoSize)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    ComponentRecord* c = ResolveLocked(r, component);
    // Nothing has been written at this point, so the caller's buffers keep their contents when the
    // component is unknown.
    if (c == nullptr)
        return invalidComponentID;
    if (description != nullptr)
        *description = c->description;
    CopyCString(name, nameSize, c->name);
    CopyCString(info, infoSize, c->info);
    return noErr;
}

OSErr GetComponentIndString(Component component, Str255 out, SInt16 listID, SInt16 index)
{
    if (out == nullptr)
        return paramErr;
    // Leaves an empty Pascal string for the error returns below.
    out[0] = 0;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    ComponentRecord* c = ResolveLocked(r, component);
    if (c == nullptr)
        return invalidComponentID;
    // The test for index < 1 comes before the cast, which would turn a negative index into a huge
    // one. With three strings, indexes 1 to 3 are valid and read elements 0 to 2.
    if (listID != 200 || index < 1 || static_cast<std::size_t>(index) > c->strings200.size())
        return resNotFound;
    const std::string& text = c->strings200[static_cast<std::size_t>(index) - 1];
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    // The first byte holds the length and no terminator is written. A text of 300 bytes gives
    // length 255, which with the length byte fills the 256 bytes of a Str255.
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
    return noErr;
}

// --- Instances ----------------------------------------------------------------------------------

OSErr OpenAComponent(Component component, ComponentInstance* outInstance)
{
    if (outInstance == nullptr)
        return paramErr;
    *outInstance = nullptr;
    Registry& r = TheRegistry();
    ComponentInstanceRecord* instance = nullptr;
    ComponentRoutine entry = nullptr;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        ComponentRecord* c = ResolveLocked(r, component);
        if (c == nullptr)
            return invalidComponentID;
        // The instance is entered and counted before the open call, because
        // SetComponentInstanceStorage ignores instances that are not in the set.
        instance = new ComponentInstanceRecord{c, nullptr};
        r.instances.insert(instance);
        ++c->instanceCount;
        entry = c->entry;
    }
    const ComponentResult opened = SendStandard(entry, nullptr, kComponentOpenSelect, instance);
    if (opened != noErr) {
        // A component may have made its storage before failing: the close call lets it free
        // that, and the instance stops counting so that later opens are not refused.
        (void)SendStandard(entry, GetComponentInstanceStorage(instance), kComponentCloseSelect,
                           instance);
        ReleaseInstance(instance);
        // By now the instance is deleted, and the caller's pointer is still the null stored at the
        // start.
        return static_cast<OSErr>(opened);
    }
    *outInstance = instance;
    return noErr;
}

ComponentInstance OpenComponent(Component component)
{
    ComponentInstance instance = nullptr;
    return OpenAComponent(component, &instance) == noErr ? instance : nullptr;
}

OSErr CloseComponent(ComponentInstance instance)
{
    Registry& r = TheRegistry();
    ComponentRoutine entry = nullptr;
    Handle storage = nullptr;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (TakeInstanceLocked(r, instance) == nullptr)
            return static_cast<OSErr>(badComponentInstance);
        // Copied while the lock is held, so that the close call can run without it.
        entry = instance->component->entry;
        storage = instance->storage;
    }
    const ComponentResult closed = SendStandard(entry, storage, kComponentCloseSelect, instance);
    // Done after the close call, so the component can still reach its storage while closing. It
    // happens even if that call returned an error, so the handle is invalid afterwards in either
    // case.
    ReleaseInstance(instance);
    return static_cast<OSErr>(closed);
}

SInt32 CountComponentInstances(Component component)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    ComponentRecord* c = ResolveLocked(r, component);
    // An unknown component gives 0, the same as one without open instances.
    return c != nullptr ? c->instanceCount : 0;
}

void SetComponentInstanceStorage(ComponentInstance instance, Handle storage)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // An instance that is not open is ignored without notice. The former handle is simply
    // overwritten, so freeing it is up to the component.
    if (TakeInstanceLocked(r, instance) != nullptr)
        instance->storage = storage;
}

Handle GetComponentInstanceStorage(ComponentInstance instance)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Null means either that the instance is not open or that no storage has been set.
    return TakeInstanceLocked(r, instance) != nullptr ? instance->storage : nullptr;
}

ComponentResult CallComponentDispatch(ComponentInstance instance, ComponentParameters* params)
{
    if (params == nullptr)
        return paramErr;
    Registry& r = TheRegistry();
    ComponentRoutine entry = nullptr;
    Handle storage = nullptr;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (TakeInstanceLocked(r, instance) == nullptr)
            return badComponentInstance;
        // After this block the call works on copies. Storage set during the call therefore reaches
        // the component from the next call on, not this one.
        entry = instance->component->entry;
        storage = instance->storage;
    }
    return entry(params, storage);
}

ComponentResult CallComponentCanDo(ComponentInstance instance, SInt16 selector)
{
    // A negative selector survives the trip through its slot: -1 is sign-extended to all one bits,
    // and FromSlot<SInt16> narrows it to -1 again.
    return CallComponent(instance, kComponentCanDoSelect, selector);
}

ComponentResult GetComponentVersion(ComponentInstance instance)
{
    return CallComponent(instance, kComponentVersionSelect);
}

ComponentResult CallComponentFunctionWithStorageProcInfo(Handle storage,
                                                         ComponentParameters* params,
                                                         ComponentFunctionThunk function,
                                                         ProcInfoType /*procInfo*/)
{
    // A dispatch table row without a function thus answers like a selector the component does not
    // know.
    if (function == nullptr || params == nullptr)
        return badComponentSelector;
    return function(params, storage);
}

// --- The host -----------------------------------------------------------------------------------

void SetComponentHostBundleIdentifier(const char* identifier)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // An empty string counts as set, so it hides the program's exported identifier; only null
    // brings that back into use.
    r.hasHostIdentifier = identifier != nullptr;
    r.hostIdentifier = identifier != nullptr ? identifier : "";
}

bool GetComponentHostBundleIdentifier(char* out, std::size_t outSize)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Cleared first, so that a false answer leaves an empty string in the buffer.
    if (out != nullptr && outSize > 0)
        out[0] = '\0';
    if (r.hasHostIdentifier) {
        CopyCString(out, outSize, r.hostIdentifier);
        return true;
    }
    // A program that names its main bundle does so through this exported global.
    const auto* programIdentifier =
        static_cast<const char* const*>(::dlsym(RTLD_DEFAULT, "g_CFBundleMainIdentifier"));
    // dlsym gives the address of the variable, not its text, hence the two null tests: one for a
    // missing symbol, one for a variable that is still null. The result is not kept, so each call
    // sees the variable's present value.
    if (programIdentifier == nullptr || *programIdentifier == nullptr)
        return false;
    CopyCString(out, outSize, *programIdentifier);
    return true;
}
