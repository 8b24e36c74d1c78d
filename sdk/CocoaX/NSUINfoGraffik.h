// Graphic buttons: tool buttons whose off and on pictures are rendered at run time from a PDF
// resource or a named picture of the bundle, on a plate whose shape follows the button's kind.
// The title never shows as text: it names the artwork.
//
// Plates by kind: 1 a circle with the artwork in 0.8 of its side; 3 and 4 a circle with 0.9;
// 0, 2 and any other a rounded square (corner radius 8, 12 above a side of 64) covered by the
// artwork. Off: grey 0.1 at alpha 0.5, artwork at opacity 0.3; on: the current control tint's
// colour, artwork at 0.5.
//
// Main thread only.
#pragma once

#include "AppKit/NSImage.h"
#include "CocoaX/NSUIToolButton.h"
#include "CoreGraphics/CGContext.h"

#include <memory>

// Renders the pictures of graphic buttons: images drawn with their focus locked on them.
class NSUINfoGraffikImage {
public:
    // An image of `size` (points = pixels) for the artwork `name` in `state` on the plate of
    // `kind`: clear, then the plate and artwork in the rectangle inset by the margin (2 for a
    // non-zero kind). Nil (logged " code : image") when it cannot be made.
    static std::shared_ptr<NSImage> imageForSizeState(const QString& name, NSSize size, int state,
                                                      int kind = 0);
    // The plate and the artwork in `rect` (y up) of the current graphics context.
    static void drawRect(const QString& name, NSRect rect, int state, float margin, int kind);
    // The artwork: a PDF resource fitted into the rectangle at the opacity, else a named image
    // composited source-in at the rectangle's origin with that alpha, else nothing. A null name
    // logs "imageName".
    static void drawImage(const QString& name, NSRect rect, float opacity);
};

// The graphic-button category of tool buttons.
// initInfoGraffik: renders the button's pictures from its title for `kind`.
void initInfoGraffik(NSUIToolButton* button, int kind);
// Renders the off and on pictures of `imageName` at the button's size and makes them the cell's
// image and alternate image. A nil name logs "imageName".
void setButtonCellImages_forKind(NSUIToolButton* button, const QString& imageName, int kind);

class NSUINfoGraffik : public NSUIToolButton {
    Q_OBJECT
public:
    explicit NSUINfoGraffik(QWidget* parent = nullptr);
    // The same made with a title (the artwork's name) and a size, as an interface file makes it.
    NSUINfoGraffik(const QString& title, const QSize& size, QWidget* parent = nullptr);

    Q_INVOKABLE void setButtonKind(int kind) { mButtonKind = kind; }
    Q_INVOKABLE int buttonKind() const { return mButtonKind; }
    Q_INVOKABLE void setButtonName(const QString& name) { mButtonName = name; }
    Q_INVOKABLE QString buttonName() const { return mButtonName; }
    // YES when the name is set and equals `name` ignoring case.
    Q_INVOKABLE bool isButtonNamed(const QString& name) const;
    // Unless already so named: renders the pictures for that name and kind, keeps the name,
    // repaints.
    Q_INVOKABLE void setButtonImageName(const QString& name);
    // The title picks the artwork.
    void setTitle(const QString& title) override;
    QString title() const override { return mButtonName; }
    // Unless already so named, the image's name picks the artwork (an image without a name is
    // taken as it is).
    void setImage(std::shared_ptr<NSImage> image) override;

protected:
    // The graphic button's own initialisation for `kind`: the name from the title, the pictures,
    // lights-by-contents.
    void initToolAttributes(int kind);

private:
    int mButtonKind = 0;
    QString mButtonName;
};

// Kind 3.
class NSUINfoGraffikRound : public NSUINfoGraffik {
    Q_OBJECT
public:
    explicit NSUINfoGraffikRound(const QString& title = QString(), const QSize& size = QSize(),
                                 QWidget* parent = nullptr);
};

// Kind 2.
class NSUINfoGraffikRoundRect : public NSUINfoGraffik {
    Q_OBJECT
public:
    explicit NSUINfoGraffikRoundRect(const QString& title = QString(), const QSize& size = QSize(),
                                     QWidget* parent = nullptr);
};

// A toggle on kind 0.
class NSUINfoGraffikToggle : public NSUIToggleButton {
    Q_OBJECT
public:
    explicit NSUINfoGraffikToggle(const QString& title = QString(), const QSize& size = QSize(),
                                  QWidget* parent = nullptr);
};

// A toggle on kind 1.
class NSUINfoGraffikRadio : public NSUIToggleButton {
    Q_OBJECT
public:
    explicit NSUINfoGraffikRadio(const QString& title = QString(), const QSize& size = QSize(),
                                 QWidget* parent = nullptr);
};

// A push-on/push-off toggle on kind 4 (a round plate, artwork 0.9 of it). Its base is the toggle
// button, which keeps no kind, so it gets its kind through the graphic-button category.
class NSUINfoGraffikRoundPushOnPushOff : public NSUIToggleButton {
    Q_OBJECT
public:
    explicit NSUINfoGraffikRoundPushOnPushOff(const QString& title = QString(),
                                              const QSize& size = QSize(),
                                              QWidget* parent = nullptr);
};

bool import_NSUINfoGraffik();
