/*
 * Shows the broadcast controls, two on/off buttons and a line for problems, and leaves the
 * broadcasting itself to mBroadcaster. Button actions and the application's launch and quit
 * notifications are passed on to the broadcaster. In the other direction the broadcaster, which is
 * given this view, can read and set the buttons and the problem line through the small accessors.
 * The buttons' states and the problem text live in the widgets, with no second copy here. At the
 * end a stateless adapter gives the broadcaster integer settings kept in the user defaults.
 */
#include "QVDigitizer/NSUICamBroadcastControl.h"

#include "AppKit/NSApplication.h"
#include "AppKit/NSNotificationCenter.h"
#include "AppKit/NSUserDefaults.h"

namespace {

constexpr CGFloat kButtonHeight = 22;
constexpr CGFloat kGap = 4;

// `action` is a selector name with its colon and must match a method of the target that takes the
// sender. The button has no frame yet; the caller sets it.
NSButton* MakeOnOffButton(NSView* parent, const QString& title, const char* action, QObject* target)
{
    auto* button = new NSButton;
    parent->addSubview(button);
    button->setButtonType(NSPushOnPushOffButton);
    button->setTitle(title);
    button->setTarget(target);
    button->setAction(SEL(action));
    return button;
}

} // namespace

// The broadcaster receives this view before the buttons and the problem line exist, so it must not
// call back into the accessors while it is being constructed.
NSUICamBroadcastControl::NSUICamBroadcastControl(NSRect frame, QWidget* parent,
                                                 SharedCameraBundle& component)
    : NSUITargetActionView(parent), mAllowCameraButton(nullptr), mRebroadcastButton(nullptr),
      mProblemLine(nullptr), mBroadcaster(*this, component)
{
    setFrame(frame);
    const NSRect b = bounds();
    const CGFloat half = (b.size.width - kGap) / 2;
    const CGFloat top = b.size.height - kButtonHeight;
    mRebroadcastButton =
        MakeOnOffButton(this, QStringLiteral("Broadcast"), "broadcastButtonChanged:", this);
    mRebroadcastButton->setFrame(NSMakeRect(0, top, half, kButtonHeight));
    // The flexible lower margin keeps the button at the top edge when the view grows, as y runs
    // upwards.
    mRebroadcastButton->setAutoresizingMask(NSViewWidthSizable | NSViewMinYMargin);
    mAllowCameraButton =
        MakeOnOffButton(this, QStringLiteral("Allow connections"), "cameraConnectChanged:", this);
    mAllowCameraButton->setFrame(NSMakeRect(half + kGap, top, half, kButtonHeight));
    mAllowCameraButton->setAutoresizingMask(NSViewWidthSizable | NSViewMinXMargin |
                                            NSViewMinYMargin);
    // Stays hidden until setAllowCameraButtonHidden(false) is called.
    mAllowCameraButton->setHidden(true);
    mProblemLine = new NSTextField;
    addSubview(mProblemLine);
    mProblemLine->setEditable(false);
    mProblemLine->setBordered(false);
    // In a view less than 26 high the line would get a negative height; it is held at 0.
    mProblemLine->setFrame(NSMakeRect(0, 0, b.size.width, std::max<CGFloat>(top - kGap, 0)));
    mProblemLine->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    mProblemLine->setHidden(true);

    // The buttons' states are restored at launch and kept at quit.
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The null object means the notification is accepted from any sender.
    center->addObserver(this, SEL("applicationDidFinishLaunching:"),
                        NSApplicationDidFinishLaunchingNotification, nullptr);
    center->addObserver(this, SEL("applicationWillTerminate:"),
                        NSApplicationWillTerminateNotification, nullptr);
}

NSUICamBroadcastControl::~NSUICamBroadcastControl()
{
    // The center does not own its observers; without this it would go on notifying a destroyed
    // view. One call removes both registrations.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

QString NSUICamBroadcastControl::broadcastProblem() const
{
    return mProblemLine->stringValue();
}

bool NSUICamBroadcastControl::areCameraConnectionAllowed() const
{
    return mBroadcaster.areCameraConnectionAllowed();
}

bool NSUICamBroadcastControl::isBroadcastEnabled() const
{
    return mBroadcaster.isBroadcastEnabled();
}

bool NSUICamBroadcastControl::isBroadcasting() const
{
    return mBroadcaster.isBroadcasting();
}

int NSUICamBroadcastControl::sharedCameraBufferNumber() const
{
    return mBroadcaster.SharedCameraBufferNumber();
}

void NSUICamBroadcastControl::startBroadcasting()
{
    mBroadcaster.startBroadcasting();
}

void NSUICamBroadcastControl::stopBroadcasting()
{
    mBroadcaster.stopBroadcasting();
}

void NSUICamBroadcastControl::broadcastFrame(CoreGraphics::BitmapContext& frame)
{
    mBroadcaster.broadcastFrame(frame);
}

// The sender is not needed: the button's state can be read through rebroadcastButtonState.
void NSUICamBroadcastControl::broadcastButtonChanged(QObject*)
{
    mBroadcaster.broadcastButtonChanged();
}

void NSUICamBroadcastControl::cameraConnectChanged(QObject*)
{
    mBroadcaster.cameraConnectChanged();
}

void NSUICamBroadcastControl::setComponentAllowCameraConnections(bool allowed)
{
    mBroadcaster.setComponentAllowCameraConnections(allowed);
}

void NSUICamBroadcastControl::applicationDidFinishLaunching(QObject*)
{
    // The adapter lives only for this call, so the broadcaster must not keep a reference to it.
    const NSUICamBroadcastUserDefaults defaults;
    mBroadcaster.applicationDidFinishLaunching(defaults);
}

void NSUICamBroadcastControl::applicationWillTerminate(QObject*)
{
    NSUICamBroadcastUserDefaults defaults;
    mBroadcaster.applicationWillTerminate(defaults);
    // Quitting may end the process before the defaults would write themselves.
    NSUserDefaults::standardUserDefaults()->synchronize();
}

bool NSUICamBroadcastControl::allowCameraButtonState() const
{
    // Whatever is not off counts as on, a mixed state included.
    return mAllowCameraButton->state() != NSOffState;
}

void NSUICamBroadcastControl::setAllowCameraButtonState(bool on)
{
    mAllowCameraButton->setState(on ? NSOnState : NSOffState);
}

void NSUICamBroadcastControl::setAllowCameraButtonHidden(bool hidden)
{
    mAllowCameraButton->setHidden(hidden);
}

bool NSUICamBroadcastControl::rebroadcastButtonState() const
{
    return mRebroadcastButton->state() != NSOffState;
}

void NSUICamBroadcastControl::setRebroadcastButtonState(bool on)
{
    mRebroadcastButton->setState(on ? NSOnState : NSOffState);
}

void NSUICamBroadcastControl::showBroadcastProblem(const std::string& text)
{
    const QString shown = QString::fromStdString(text);
    mProblemLine->setStringValue(shown);
    // The line may be narrower than the text: the whole of it is the line's tool tip.
    mProblemLine->setToolTip(shown);
    // An empty text clears the line and its tool tip and hides the line, so showing "" is how a
    // problem is taken back.
    mProblemLine->setHidden(shown.isEmpty());
}

// Tells a missing or unusable setting from a stored 0. The value is read as text and must be a
// whole number: " 12 " gives 12, while "1.5" and "yes" give no value.
std::optional<long> NSUICamBroadcastUserDefaults::integerForKey(const char* key) const
{
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    const QString name = QString::fromLatin1(key);
    if (!defaults->objectForKey(name).isValid())
        return std::nullopt;
    bool whole = false;
    const long value = defaults->stringForKey(name).trimmed().toLong(&whole);
    return whole ? std::optional<long>(value) : std::nullopt;
}

bool NSUICamBroadcastUserDefaults::setIntegerForKey(const char* key, long value)
{
    // Values outside 32 bits are refused, not cut: 2147483648 answers false and leaves the stored
    // setting as it was.
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    NSUserDefaults::standardUserDefaults()->setInteger(static_cast<NSInteger>(value),
                                                       QString::fromLatin1(key));
    return true;
}

NS_REGISTER_CLASS(NSUICamBroadcastControl);

// Passes the call on to the base view, so that importing this class imports its base too.
bool import_NSUICamBroadcastControl()
{
    return import_NSUITargetActionView();
}
