// A view holder that takes its size from a placeholder view of the interface, and that does not
// resize its subviews until it has awoken: while the builder lays it out, its subviews keep the
// frames they are given.
//
// Main thread only.
#pragma once

#include "CocoaX/NSUIMaskController.h"
#include "CocoaX/NSUIMultiViewBox.h"

#include <QPointer>

class TSMaskViewHolder : public NSUIViewHolder {
    Q_OBJECT
public:
    explicit TSMaskViewHolder(NSRect frame = NSRect{{0, 0}, {0, 0}}, QWidget* parent = nullptr);

    // Clears the flag: no subview resizing before awakeFromNib.
    void initViewAttributes() override;
    // Logs a missing placeholder, takes its size (keeping its own origin), then resizes its
    // subviews from then on.
    Q_INVOKABLE void awakeFromNib();
    Q_INVOKABLE bool autoResizes() const { return _autoResizes; }

    NSView* placeHolderViewForSize() const { return _placeHolderViewForSize.data(); }
    void setPlaceHolderViewForSize(NSView* view) { _placeHolderViewForSize = view; }

private:
    void setAutoResizes(bool flag);

    QPointer<NSView> _placeHolderViewForSize;
    bool _autoResizes = false;
};

// The box of one mask controller: `controller` (an NSUIMaskInstance or NSUIMaskReference made by
// the caller, with no parent yet) gets its twelve sliders (shape kind, opacity, angle and two
// parameters; screen kind, opacity, angle and three parameters; the operator), a live preview
// of its mask, and its title. The preview is the controller's target; it reports each mask
// change to `target` with `action`. The controller is placed in a TSMaskViewHolder, which takes
// its size, at the origin of `parent`. awakeFromNib has run for the sliders, the controller, the
// preview and the holder, in that order.
inline constexpr NSSize TSMaskViewHolder_Size{232, 206};
TSMaskViewHolder* TSMaskViewHolder_Build(NSUIMaskController* controller, const QString& title,
                                         QObject* target, const SEL& action,
                                         QWidget* parent = nullptr);
