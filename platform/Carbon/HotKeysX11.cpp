// Hot keys over X11: passive key grabs on the root window of a private Xlib connection.
#include "Carbon/CarbonEventsPrivate.h"
#include "CoreFoundation/PlatformLog.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

// One registered chord. The registry owns it, and its address is the EventHotKeyRef the caller
// holds until UnregisterEventHotKey erases it.
struct OpaqueEventHotKeyRef {
    EventHotKeyID id;
    EventTargetRef target;
    KeyCode keycode;
    unsigned int modifiers; // X modifier mask, lock keys excluded
    // Set from the press that was sent until its release; presses arriving meanwhile are repeats
    // and send nothing.
    bool held;
};

namespace {

// State shared by the functions below. A null display means no connection is open; root and
// numLockMask count only while one is.
struct Connection {
    Display* display = nullptr;
    Window root = 0;
    unsigned int numLockMask = 0;
    // Held by pointer so that growing the vector does not move the objects callers refer to.
    std::vector<std::unique_ptr<OpaqueEventHotKeyRef>> hotKeys;
    // Gets the connection's descriptor after opening and -1 before closing; it stays set across
    // connections.
    HotKeyConnectionWatcher watcher = nullptr;
    // Set while DispatchHotKeyEvents runs; it blocks nested dispatching and the closing of the
    // display under the loop.
    bool dispatching = false;
};

Connection& State()
{
    static Connection sConnection;
    return sConnection;
}

// The modifiers compared with a chord. Masking with them drops Caps Lock and pointer button bits
// from an event's state.
constexpr unsigned int kChordModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// Searches the table in order; a code it lacks, such as 0x0A, gives NoSymbol, which registration
// reports as eventHotKeyInvalidErr.
KeySym KeySymOfVirtualKey(UInt32 keyCode)
{
    struct Entry {
        UInt32 keyCode;
        KeySym keySym;
    };
    static constexpr Entry kTable[] = {
        {0x00, XK_a},           {0x01, XK_s},          {0x02, XK_d},
        {0x03, XK_f},           {0x04, XK_h},          {0x05, XK_g},
        {0x06, XK_z},           {0x07, XK_x},          {0x08, XK_c},
        {0x09, XK_v},           {0x0B, XK_b},          {0x0C, XK_q},
        {0x0D, XK_w},           {0x0E, XK_e},          {0x0F, XK_r},
        {0x10, XK_y},           {0x11, XK_t},          {0x12, XK_1},
        {0x13, XK_2},           {0x14, XK_3},          {0x15, XK_4},
        {0x16, XK_6},           {0x17, XK_5},          {0x18, XK_equal},
        {0x19, XK_9},           {0x1A, XK_7},          {0x1B, XK_minus},
        {0x1C, XK_8},           {0x1D, XK_0},          {0x1E, XK_bracketright},
        {0x1F, XK_o},           {0x20, XK_u},          {0x21, XK_bracketleft},
        {0x22, XK_i},           {0x23, XK_p},          {0x24, XK_Return},
        {0x25, XK_l},           {0x26, XK_j},          {0x27, XK_apostrophe},
        {0x28, XK_k},           {0x29, XK_semicolon},  {0x2A, XK_backslash},
        {0x2B, XK_comma},       {0x2C, XK_slash},      {0x2D, XK_n},
        {0x2E, XK_m},           {0x2F, XK_period},     {0x30, XK_Tab},
        {0x31, XK_space},       {0x32, XK_grave},      {0x33, XK_BackSpace},
        {0x35, XK_Escape},      {0x41, XK_KP_Decimal}, {0x43, XK_KP_Multiply},
        {0x45, XK_KP_Add},      {0x4B, XK_KP_Divide},  {0x4C, XK_KP_Enter},
        {0x4E, XK_KP_Subtract}, {0x51, XK_KP_Equal},   {0x52, XK_KP_0},
        {0x53, XK_KP_1},        {0x54, XK_KP_2},       {0x55, XK_KP_3},
        {0x56, XK_KP_4},        {0x57, XK_KP_5},       {0x58, XK_KP_6},
        {0x59, XK_KP_7},        {0x5B, XK_KP_8},       {0x5C, XK_KP_9},
        {0x60, XK_F5},          {0x61, XK_F6},         {0x62, XK_F7},
        {0x63, XK_F3},          {0x64, XK_F8},         {0x65, XK_F9},
        {0x67, XK_F11},         {0x69, XK_F13},        {0x6A, XK_F16},
        {0x6B, XK_F14},         {0x6D, XK_F10},        {0x6F, XK_F12},
        {0x71, XK_F15},         {0x72, XK_Help},       {0x73, XK_Home},
        {0x74, XK_Page_Up},     {0x75, XK_Delete},     {0x76, XK_F4},
        {0x77, XK_End},         {0x78, XK_F2},         {0x79, XK_Page_Down},
        {0x7A, XK_F1},          {0x7B, XK_Left},       {0x7C, XK_Right},
        {0x7D, XK_Down},        {0x7E, XK_Up},
    };
    for (const Entry& entry : kTable)
        if (entry.keyCode == keyCode)
            return entry.keySym;
    return NoSymbol;
}

// Bits other than these four are dropped. Command with Shift gives Mod4Mask | ShiftMask, 0x40 |
// 0x01 = 0x41.
unsigned int XModifiersOf(UInt32 modifiers)
{
    unsigned int mask = 0;
    if (modifiers & shiftKey)
        mask |= ShiftMask;
    if (modifiers & controlKey)
        mask |= ControlMask;
    if (modifiers & optionKey)
        mask |= Mod1Mask;
    if (modifiers & cmdKey)
        mask |= Mod4Mask;
    return mask;
}

// The modifier bit that Num Lock sets on this display; 0 when it has none.
unsigned int FindNumLockMask(Display* display)
{
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned int mask = 0;
    // Unused slots of the map hold keycode 0, so a missing Num Lock key (also 0) would match them.
    if (map != nullptr && numLock != 0) {
        // The map has eight rows of max_keypermod keycodes, from Shift to Mod5. Num Lock found in
        // row 4 (Mod2) gives 1 << 4 = 0x10.
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                    mask = 1u << modifier;
    }
    if (map != nullptr)
        XFreeModifiermap(map);
    return mask;
}

// The lock-key states a chord is grabbed under, so that it works whatever they are.
std::vector<unsigned int> LockVariants()
{
    // X matches a passive grab against the exact modifier state, so each lock combination needs
    // its own grab. With Num Lock at 0x10 the variants are 0, 0x02, 0x10 and 0x12.
    const unsigned int numLock = State().numLockMask;
    if (numLock == 0)
        return {0, LockMask};
    return {0, LockMask, numLock, LockMask | numLock};
}

// Catches the X errors of a run of requests instead of Xlib's default handler, which ends the
// process. Xlib has one handler per process; this connection's requests are the only ones made
// while it is in place, and it is back before control returns to the caller.
int sTrappedError = 0;

// Keeps the first error, which decides the result of the run; Xlib ignores the value returned.
int TrapError(Display*, XErrorEvent* error)
{
    if (sTrappedError == 0)
        sTrappedError = error->error_code;
    return 0;
}

// Requests fail asynchronously, so a sync at each end ties errors to the requests between them.
// Traps share sTrappedError and must not overlap.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : mDisplay(display)
    {
        // Lets errors of earlier requests reach the previous handler, so that they are not counted
        // here.
        XSync(mDisplay, False);
        sTrappedError = 0;
        mPrevious = XSetErrorHandler(TrapError);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    ~ErrorTrap() { Finish(); }

    // Waits for the server to answer every request made so far; the first error, or 0.
    int Finish()
    {
        // The destructor calls this again after an explicit Finish; the handler must not be put
        // back twice.
        if (mDone)
            return sTrappedError;
        // The sync comes before the handler is restored, or a late error would go to the previous
        // handler.
        XSync(mDisplay, False);
        XSetErrorHandler(mPrevious);
        mDone = true;
        return sTrappedError;
    }

private:
    Display* mDisplay;
    XErrorHandler mPrevious = nullptr;
    bool mDone = false;
};

bool OpenConnection()
{
    Connection& state = State();
    if (state.display != nullptr)
        return true;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        PlatformLog("Global hot keys need an X display; cannot open \"%s\"\n",
                    name != nullptr ? name : "");
        return false;
    }
    state.display = display;
    state.root = DefaultRootWindow(display);
    // Needed before the first grab, since LockVariants reads it.
    state.numLockMask = FindNumLockMask(display);
    // A held key repeats as presses alone, not as release-press pairs, so repeats are told
    // from presses.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    if (state.watcher != nullptr)
        state.watcher(ConnectionNumber(display));
    return true;
}

// Called wherever the registry may have become or stayed empty, including failed registrations, so
// a connection does not outlive its use.
void CloseConnectionIfUnused()
{
    Connection& state = State();
    if (state.display == nullptr || !state.hotKeys.empty() || state.dispatching)
        return;
    // The watcher hears of the closing while the descriptor is still open, and so can stop
    // watching it before the number is reused.
    if (state.watcher != nullptr)
        state.watcher(-1);
    XCloseDisplay(state.display);
    state.display = nullptr;
    state.root = 0;
    state.numLockMask = 0;
}

// Releases the same lock variants that Grab asked for. Errors are trapped and dropped when the
// trap goes out of scope.
void Ungrab(const OpaqueEventHotKeyRef& hotKey)
{
    Connection& state = State();
    ErrorTrap trap(state.display);
    for (unsigned int lock : LockVariants())
        XUngrabKey(state.display, hotKey.keycode, hotKey.modifiers | lock, state.root);
}

OSStatus Grab(const OpaqueEventHotKeyRef& hotKey)
{
    Connection& state = State();
    int error = 0;
    {
        // The inner block ends this trap before Ungrab below sets up its own.
        ErrorTrap trap(state.display);
        // The asynchronous modes keep keyboard and pointer events flowing; a synchronous grab
        // would freeze them until released.
        for (unsigned int lock : LockVariants())
            XGrabKey(state.display, hotKey.keycode, hotKey.modifiers | lock, state.root, False,
                     GrabModeAsync, GrabModeAsync);
        error = trap.Finish();
    }
    if (error == 0)
        return noErr;
    // Only this client's grabs are released: another client's grab of the chord stays.
    Ungrab(hotKey);
    // BadAccess is the server's answer when another client already holds a grab on the same key
    // and modifiers.
    return error == BadAccess ? eventHotKeyExistsErr : eventInternalErr;
}

} // namespace

// Turns the virtual key into a keysym, then into this keyboard's keycode, and grabs it. The
// registry and outRef are filled in only after the grab succeeds.
OSStatus RegisterEventHotKey(UInt32 keyCode, UInt32 modifiers, EventHotKeyID hotKeyID,
                             EventTargetRef target, UInt32, EventHotKeyRef* outRef)
{
    if (outRef == nullptr || target == nullptr)
        return paramErr;
    *outRef = nullptr;
    const KeySym keySym = KeySymOfVirtualKey(keyCode);
    if (keySym == NoSymbol)
        return eventHotKeyInvalidErr;
    if (!OpenConnection())
        return eventInternalErr;
    Connection& state = State();
    const KeyCode keycode = XKeysymToKeycode(state.display, keySym);
    if (keycode == 0) {
        CloseConnectionIfUnused();
        return eventHotKeyInvalidErr;
    }
    const unsigned int xModifiers = XModifiersOf(modifiers);
    // X lets a client repeat its own grab without an error, so duplicates are found here. The
    // registry is not empty on this return, so the connection stays open.
    for (const auto& held : state.hotKeys)
        if (held->keycode == keycode && held->modifiers == xModifiers)
            return eventHotKeyExistsErr;

    auto hotKey = std::make_unique<OpaqueEventHotKeyRef>(
        OpaqueEventHotKeyRef{hotKeyID, target, keycode, xModifiers, false});
    const OSStatus error = Grab(*hotKey);
    if (error != noErr) {
        CloseConnectionIfUnused();
        return error;
    }
    *outRef = hotKey.get();
    // Moving the pointer leaves the object where it is, so the reference just handed out stays
    // valid.
    state.hotKeys.push_back(std::move(hotKey));
    return noErr;
}

// The reference is looked up by address before it is read, so one that is not registered gives
// eventHotKeyInvalidErr without being dereferenced.
OSStatus UnregisterEventHotKey(EventHotKeyRef hotKey)
{
    Connection& state = State();
    const auto found = std::find_if(state.hotKeys.begin(), state.hotKeys.end(),
                                    [hotKey](const auto& held) { return held.get() == hotKey; });
    if (hotKey == nullptr || found == state.hotKeys.end())
        return eventHotKeyInvalidErr;
    // Comes before the erase, which destroys the keycode and modifiers that Ungrab reads.
    Ungrab(**found);
    state.hotKeys.erase(found);
    CloseConnectionIfUnused();
    return noErr;
}

// With a connection already open the watcher gets its descriptor at once, so it may be set before
// or after the first registration.
void SetHotKeyConnectionWatcher(HotKeyConnectionWatcher watcher)
{
    Connection& state = State();
    state.watcher = watcher;
    if (watcher != nullptr && state.display != nullptr)
        watcher(ConnectionNumber(state.display));
}

void DispatchHotKeyEvents()
{
    Connection& state = State();
    if (state.display == nullptr || state.dispatching)
        return;
    // A handler may unregister keys, the last one too: the connection closes after the loop.
    state.dispatching = true;
    // XPending does not wait for input, and XNextEvent is reached only when an event is queued.
    while (XPending(state.display) > 0) {
        XEvent event;
        XNextEvent(state.display, &event);
        if (event.type != KeyPress && event.type != KeyRelease)
            continue;
        const unsigned int keycode = event.xkey.keycode;
        // Control with Caps Lock on arrives as 0x06; the mask 0x4D leaves 0x04, ControlMask.
        const unsigned int chord = event.xkey.state & kChordModifiers;
        for (const auto& hotKey : state.hotKeys) {
            if (hotKey->keycode != keycode)
                continue;
            if (event.type == KeyRelease) {
                // The modifiers may be let go first: a release ends the press of the key.
                if (hotKey->held) {
                    // Changed before the handler runs, since the handler may unregister this key
                    // and destroy the object.
                    hotKey->held = false;
                    SendHotKeyEvent(hotKey->target, hotKey->id, kEventHotKeyReleased);
                    break;
                }
                // Another chord on the same key may be the one held, so the search goes on.
                continue;
            }
            if (hotKey->modifiers != chord)
                continue;
            if (!hotKey->held) {
                hotKey->held = true;
                SendHotKeyEvent(hotKey->target, hotKey->id, kEventHotKeyPressed);
            }
            break; // the registry may have changed inside the handlers
        }
    }
    // Cleared first, because CloseConnectionIfUnused does nothing while it is set.
    state.dispatching = false;
    CloseConnectionIfUnused();
}
