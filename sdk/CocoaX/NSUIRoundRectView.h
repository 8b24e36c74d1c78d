// Rounded boxes, circles and the stroked outline of the colour content family: each draws its
// shape in its bounds in its preset colour (AppKit-style names say which: RoundRect rounds all
// corners by a quarter of the shorter side, Corner10 by 10 points, Top and Bottom only those two
// corners). Main thread only.
#pragma once

#include "CocoaX/NSUIColorContentView.h"

// Declares views that differ in two choices, a colour taken from the base class and a shape chosen
// by the drawRect override. None of them adds a field, so colour, opacity and frame stay in the
// inherited state, and a view can be recoloured through its base without touching the shape. Most
// presets need no more than a constructor and drawRect; the accent and stroked views also override
// initColorContentView, because their bases do not supply the colour they want.
class NSUIBlackRoundRectView : public NSUIBlackOpaqueView {
    Q_OBJECT
public:
    // Q_INVOKABLE lets Qt's meta-object system construct the view from its class, and the two
    // defaults let it do so without arguments. The frame is then empty, so a size has to be given
    // before there is something to see.
    Q_INVOKABLE explicit NSUIBlackRoundRectView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

// Each class carries its own Q_OBJECT; without it the meta-object would be that of the base, and
// creating or naming the view through it would give the base class.
class NSUIDarkGreyRoundRectView : public NSUIDarkGreyOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIDarkGreyRoundRectView(NSRect frame = NSRect{},
                                                   QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

class NSUIGreyRoundRectView : public NSUIGreyOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIGreyRoundRectView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

class NSUIWhiteRoundRectView : public NSUIWhiteOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIWhiteRoundRectView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

// Differs from the plain round rect view in how corners scale: at 200 by 100 that one rounds by 25
// points and this one by 10, while at 200 by 40 both come to 10.
class NSUIBlackRoundRectViewCorner10 : public NSUIBlackOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIBlackRoundRectViewCorner10(NSRect frame = NSRect{},
                                                        QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

class NSUIDarkGreyRoundRectViewCorner10 : public NSUIDarkGreyOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIDarkGreyRoundRectViewCorner10(NSRect frame = NSRect{},
                                                           QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

class NSUIGreyRoundRectViewCorner10 : public NSUIGreyOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIGreyRoundRectViewCorner10(NSRect frame = NSRect{},
                                                       QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

// The medium grey family starts here, since that colour has no view with proportional corners.
class NSUIMedGreyRoundRectViewCorner10 : public NSUIMedGreyOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIMedGreyRoundRectViewCorner10(NSRect frame = NSRect{},
                                                          QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

class NSUIWhiteRoundRectViewCorner10 : public NSUIWhiteOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIWhiteRoundRectViewCorner10(NSRect frame = NSRect{},
                                                        QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

// A sibling of the fully rounded view, not a subclass: each shape derives straight from the
// colour, so changing one shape's drawing does not affect the others.
class NSUIBlackRoundRectTopViewCorner10 : public NSUIBlackOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIBlackRoundRectTopViewCorner10(NSRect frame = NSRect{},
                                                           QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

class NSUIDarkGreyRoundRectTopViewCorner10 : public NSUIDarkGreyOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIDarkGreyRoundRectTopViewCorner10(NSRect frame = NSRect{},
                                                              QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

class NSUIGreyRoundRectTopViewCorner10 : public NSUIGreyOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIGreyRoundRectTopViewCorner10(NSRect frame = NSRect{},
                                                          QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

class NSUIMedGreyRoundRectTopViewCorner10 : public NSUIMedGreyOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIMedGreyRoundRectTopViewCorner10(NSRect frame = NSRect{},
                                                             QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

class NSUIWhiteRoundRectTopViewCorner10 : public NSUIWhiteOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIWhiteRoundRectTopViewCorner10(NSRect frame = NSRect{},
                                                           QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

// The counterpart of the top view for the lower end of a stack; views placed between the two would
// be plain opaque ones of the same colour.
class NSUIBlackRoundRectBottomViewCorner10 : public NSUIBlackOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIBlackRoundRectBottomViewCorner10(NSRect frame = NSRect{},
                                                              QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

class NSUIDarkGreyRoundRectBottomViewCorner10 : public NSUIDarkGreyOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIDarkGreyRoundRectBottomViewCorner10(NSRect frame = NSRect{},
                                                                 QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

class NSUIGreyRoundRectBottomViewCorner10 : public NSUIGreyOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIGreyRoundRectBottomViewCorner10(NSRect frame = NSRect{},
                                                             QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

class NSUIMedGreyRoundRectBottomViewCorner10 : public NSUIMedGreyOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIMedGreyRoundRectBottomViewCorner10(NSRect frame = NSRect{},
                                                                QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

class NSUIWhiteRoundRectBottomViewCorner10 : public NSUIWhiteOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIWhiteRoundRectBottomViewCorner10(NSRect frame = NSRect{},
                                                              QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

// Has the general colour content view as its base because accent colours are not one of the fixed
// presets.
class NSUIAccentRoundRectView : public NSUIColorContentView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIAccentRoundRectView(NSRect frame = NSRect{},
                                                 QWidget* parent = nullptr);
    // Called by name from this class's constructor. It stays virtual, so a subclass override is
    // reached by later calls but not by the one made during construction.
    void initColorContentView() override;
    void drawRect(NSRect dirtyRect) override;
};

// The one shape here that derives from another shape, which is how it shares the accent set-up;
// its drawRect replaces the inherited one entirely.
class NSUIAccentRoundRectViewCorner10 : public NSUIAccentRoundRectView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIAccentRoundRectViewCorner10(NSRect frame = NSRect{},
                                                         QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

// Nothing forces the bounds to be square, so whoever lays the view out must give it equal sides to
// get a true circle.
class NSUIBlackCircleView : public NSUIBlackOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIBlackCircleView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

class NSUIDarkGreyCircleView : public NSUIDarkGreyOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIDarkGreyCircleView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

// Black, dark grey and grey are the colours that come as circles; white, medium grey and accent do
// not.
class NSUIGreyCircleView : public NSUIGreyOpaqueView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit NSUIGreyCircleView(NSRect frame = NSRect{}, QWidget* parent = nullptr);
    void drawRect(NSRect dirtyRect) override;
};

// Grey 0.75 outline 3 points wide around the rounded bounds (a quarter of the shorter side),
// filled at the view's opacity, which stays that of the transparent view (0).
class NSUIGreyStrokedRoundRectView : public NSUITransparentView {
    Q_OBJECT
public:
    // The constructor sets the outline's grey itself, after the transparent base has set up its
    // own colour and opacity.
    Q_INVOKABLE explicit NSUIGreyStrokedRoundRectView(NSRect frame = NSRect{},
                                                      QWidget* parent = nullptr);
    // Changes the grey and nothing else, which is why the interior keeps the transparent base's
    // opacity.
    void initColorContentView() override;
    // Draws with the context directly, because the outline needs a stroke alpha that differs from
    // the view's opacity.
    void drawRect(NSRect dirtyRect) override;
};

// Link-in function; true.
bool import_NSUIRoundRectView();
