/*
 * Builds NSEvent objects, either from explicit values or from Qt mouse and key events, and
 * translates Qt's modifiers, key numbers and top-down points into the platform's forms. The Qt
 * factories rely on the converters further down: modifierFlagsFromQt and keyCodeFromQt for keys,
 * NSBasePointFromWidget and NSScreenPointFromGlobal for positions. Each point conversion has an
 * inverse, and both flip y about a height read at the time of the call. Separately, a file-wide
 * pointer records the event being handed out, which nested NSEventDispatchScope objects set and
 * restore.
 */
#include "AppKit/NSEvent.h"

#include "AppKit/NSWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

NSEvent::NSEvent() = default;
NSEvent::~NSEvent() = default;

// Values are stored unchecked. The key fields keep their defaults: empty characters and key code
// 0xFFFF.
std::unique_ptr<NSEvent> NSEvent::mouseEvent(NSEventType type, NSPoint location,
                                             NSPoint screenLocation, NSUInteger modifierFlags,
                                             NSInteger clickCount, NSWindow* window)
{
    auto event = std::make_unique<NSEvent>();
    event->mType = type;
    event->mLocation = location;
    event->mScreenLocation = screenLocation;
    event->mModifierFlags = modifierFlags;
    event->mClickCount = clickCount;
    // mWindow is a QPointer, so it turns null by itself if the window is destroyed while the event
    // is still held.
    event->mWindow = window;
    return event;
}

// Key events made here keep location (0, 0), screen location (0, 0) and click count 0.
std::unique_ptr<NSEvent> NSEvent::keyEvent(NSEventType type, NSUInteger modifierFlags,
                                           const QString& characters,
                                           const QString& charactersIgnoringModifiers,
                                           bool isARepeat, unsigned short keyCode, NSWindow* window)
{
    auto event = std::make_unique<NSEvent>();
    event->mType = type;
    event->mModifierFlags = modifierFlags;
    event->mCharacters = characters;
    event->mCharactersIgnoringModifiers = charactersIgnoringModifiers;
    event->mIsARepeat = isARepeat;
    event->mKeyCode = keyCode;
    event->mWindow = window;
    return event;
}

// `event` must not be null, but `widget` may be: the local position is then used unflipped and the
// event has no window.
std::unique_ptr<NSEvent> NSEvent::fromQMouseEvent(NSEventType type, const QMouseEvent* event,
                                                  const QWidget* widget, NSInteger clickCount)
{
    auto made = std::make_unique<NSEvent>();
    made->mType = type;
    made->mLocation = NSBasePointFromWidget(widget, event->position());
    made->mScreenLocation = NSScreenPointFromGlobal(event->globalPosition());
    made->mModifierFlags = modifierFlagsFromQt(event->modifiers());
    made->mClickCount = clickCount;
    // This stores whatever top-level widget holds the view, even one that is not an NSWindow;
    // window() sorts that out when asked.
    if (widget != nullptr)
        made->mWindow = widget->window();
    return made;
}

namespace {

bool IsModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

// The characters the platform gives for keys whose Qt text differs from it (or is empty).
QString CharactersOfKey(int key, bool keypad, const QString& text)
{
    // Keys are matched before the text is looked at, so these characters come out the same on
    // press and release and whatever modifiers are held. Other keys pass Qt's text through, which
    // may be empty.
    switch (key) {
    case Qt::Key_Enter:
        return QString(QChar(NSEnterCharacter));
    case Qt::Key_Return:
        // Some keyboards report keypad Enter as Return on the keypad.
        return QString(QChar(keypad ? NSEnterCharacter : NSCarriageReturnCharacter));
    case Qt::Key_Space:
        return QStringLiteral(" ");
    case Qt::Key_Tab:
        return QString(QChar(NSTabCharacter));
    case Qt::Key_Escape:
        return QString(QChar(char16_t{27}));
    // Qt's own text for Backspace is character 8, while callers of characters() expect 127.
    case Qt::Key_Backspace:
        return QString(QChar(NSDeleteCharacter));
    default:
        return text;
    }
}

} // namespace

// Classifies the key first, because a modifier key gives NSFlagsChanged on both press and release
// and carries no characters. For other keys the characters are settled before the modifier-free
// form, which starts as a copy of them.
std::unique_ptr<NSEvent> NSEvent::fromQKeyEvent(const QKeyEvent* event, const QWidget* widget)
{
    auto made = std::make_unique<NSEvent>();
    const int key = event->key();
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    if (IsModifierKey(key))
        made->mType = NSFlagsChanged;
    else
        made->mType = event->type() == QEvent::KeyRelease ? NSKeyUp : NSKeyDown;
    made->mModifierFlags = modifierFlagsFromQt(event->modifiers());
    if (made->mType != NSFlagsChanged) {
        made->mCharacters = CharactersOfKey(key, keypad, event->text());
        // Without modifiers: the key's own character, lower case for letters unless Shift.
        QString plain = made->mCharacters;
        // With one of these modifiers held, Qt's text may be a control character or empty, so the
        // plain character is rebuilt from the key number. Qt's Ctrl+C has text of code 3, but
        // Key_C - Key_A is 2, giving 'c', or 'C' with Shift.
        if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) {
            // Letters must be tested before the wider printable range, which includes them: Qt
            // numbers letter keys by their capitals, so that branch would give 'C' for an
            // unshifted C. Keys outside both ranges, such as Return, keep the characters found
            // above.
            if (key >= Qt::Key_A && key <= Qt::Key_Z) {
                const QChar letter(char16_t(u'a' + (key - Qt::Key_A)));
                plain = (event->modifiers() & Qt::ShiftModifier) ? QString(letter.toUpper())
                                                                 : QString(letter);
            } else if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
                plain = QString(QChar(char16_t(key)));
            }
        }
        made->mCharactersIgnoringModifiers = plain;
    }
    made->mIsARepeat = event->isAutoRepeat();
    made->mKeyCode = keyCodeFromQt(key, event->modifiers());
    if (widget != nullptr)
        made->mWindow = widget->window();
    return made;
}

// Maps each Qt modifier separately and combines the bits: Qt Control with Shift gives 1 << 20 | 1
// << 17, that is 0x120000. Caps Lock is not among Qt's modifiers, so NSAlphaShiftKeyMask is never
// set here.
NSUInteger NSEvent::modifierFlagsFromQt(Qt::KeyboardModifiers modifiers)
{
    NSUInteger flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= NSShiftKeyMask;
    if (modifiers & Qt::ControlModifier)
        flags |= NSCommandKeyMask;
    if (modifiers & Qt::MetaModifier)
        flags |= NSControlKeyMask;
    if (modifiers & Qt::AltModifier)
        flags |= NSAlternateKeyMask;
    if (modifiers & Qt::KeypadModifier)
        flags |= NSNumericPadKeyMask;
    return flags;
}

// The tables are indexed by distance from Key_0 or Key_A, so their order must follow Qt's
// consecutive key numbers, not the key codes.
unsigned short NSEvent::keyCodeFromQt(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Keypad and main-row digits share Qt key numbers and differ only in the modifier, so the
    // keypad has to be tested first. Key_7 gives 89 with KeypadModifier and 26 without.
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) {
        static constexpr unsigned short kKeypadDigits[10] = {82, 83, 84, 85, 86,
                                                             87, 88, 89, 91, 92};
        return kKeypadDigits[key - Qt::Key_0];
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        static constexpr unsigned short kLetters[26] = {0,  11, 8,  2,  14, 3,  5,  4,  34,
                                                        38, 40, 37, 46, 45, 31, 35, 12, 15,
                                                        1,  17, 32, 9,  13, 7,  16, 6};
        return kLetters[key - Qt::Key_A];
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        static constexpr unsigned short kDigits[10] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
        return kDigits[key - Qt::Key_0];
    }
    switch (key) {
    case Qt::Key_Return:
        // The same keypad test is made in CharactersOfKey, so code 76 goes with NSEnterCharacter
        // and 36 with the carriage return.
        return keypad ? 76 : 36;
    case Qt::Key_Enter:
        return 76;
    case Qt::Key_Tab:
        return 48;
    case Qt::Key_Space:
        return 49;
    case Qt::Key_Backspace:
        return 51;
    case Qt::Key_Escape:
        return 53;
    case Qt::Key_Delete:
        return 117;
    case Qt::Key_Home:
        return 115;
    case Qt::Key_End:
        return 119;
    case Qt::Key_PageUp:
        return 116;
    case Qt::Key_PageDown:
        return 121;
    case Qt::Key_Left:
        return 123;
    case Qt::Key_Right:
        return 124;
    case Qt::Key_Down:
        return 125;
    case Qt::Key_Up:
        return 126;
    case Qt::Key_Shift:
        return 56;
    case Qt::Key_Control:
        return 55; // Command
    case Qt::Key_Meta:
        return 59; // Control
    case Qt::Key_Alt:
        return 58;
    case Qt::Key_CapsLock:
        return 57;
    default:
        return 0xFFFF;
    }
}

NSUInteger NSEvent::currentModifierFlags()
{
    // Asks for the present keyboard state instead of the state as of the last event Qt delivered.
    return modifierFlagsFromQt(QGuiApplication::queryKeyboardModifiers());
}

// A QObject cannot be copied, so the fields are carried over one by one; a field added to the
// class must be added here too.
std::unique_ptr<NSEvent> NSEvent::copyEvent() const
{
    auto copy = std::make_unique<NSEvent>();
    copy->mType = mType;
    copy->mLocation = mLocation;
    copy->mScreenLocation = mScreenLocation;
    copy->mModifierFlags = mModifierFlags;
    copy->mCharacters = mCharacters;
    copy->mCharactersIgnoringModifiers = mCharactersIgnoringModifiers;
    copy->mKeyCode = mKeyCode;
    copy->mIsARepeat = mIsARepeat;
    copy->mClickCount = mClickCount;
    copy->mWindow = mWindow;
    return copy;
}

NSWindow* NSEvent::window() const
{
    // The cast gives null both for a window that has gone and for a top-level widget of another
    // class.
    return qobject_cast<NSWindow*>(mWindow.data());
}

// Goes through the top-level widget, then flips y about its height. For a view at (20, 50) in a
// window 300 high, local (5, 10) becomes (25, 60) from the top and (25, 240) in base coordinates.
NSPoint NSBasePointFromWidget(const QWidget* widget, QPointF local)
{
    if (widget == nullptr)
        return NSPoint{CGFloat(local.x()), CGFloat(local.y())};
    const QWidget* top = widget->window();
    const QPointF inTop = widget->mapTo(top, local);
    return NSPoint{CGFloat(inTop.x()), CGFloat(top->height() - inTop.y())};
}

// Inverse of NSBasePointFromWidget: it flips first, then maps down into the widget, so base (25,
// 240) in that example returns to (5, 10). The round trip holds only while the window's height is
// unchanged.
QPointF NSWidgetPointFromBase(const QWidget* widget, NSPoint base)
{
    if (widget == nullptr)
        return QPointF(base.x, base.y);
    const QWidget* top = widget->window();
    const QPointF inTop(base.x, top->height() - base.y);
    return widget->mapFrom(top, inTop);
}

CGFloat NSPrimaryScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? CGFloat(screen->geometry().height()) : CGFloat(0);
}

// On a primary screen 1080 high, global y 100 becomes 980. A point above that screen, at global y
// -200, becomes 1280.
NSPoint NSScreenPointFromGlobal(QPointF global)
{
    return NSPoint{CGFloat(global.x()), CGFloat(NSPrimaryScreenHeight() - global.y())};
}

QPointF NSGlobalPointFromScreen(NSPoint screen)
{
    return QPointF(screen.x, NSPrimaryScreenHeight() - screen.y);
}

namespace {

// Borrowed, not owned: the event must outlive the scope that put it here.
NSEvent* sDispatching = nullptr;

} // namespace

// The initializer saves the outer event before the body replaces it. Scopes must end in reverse
// order of creation, as local variables do, or a stale event would be restored.
NSEventDispatchScope::NSEventDispatchScope(NSEvent* event) : mPrevious(sDispatching)
{
    sDispatching = event;
}

NSEventDispatchScope::~NSEventDispatchScope()
{
    sDispatching = mPrevious;
}

NSEvent* NSEventDispatchScope::current()
{
    return sDispatching;
}
