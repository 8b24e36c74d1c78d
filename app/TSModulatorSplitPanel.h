// The modulation panel: the modulator list above the mask list, each in a scroll view, with a
// split view between them. As the split view's delegate it keeps the divider between a quarter
// of the modulator list's height and its full height (each list's height counts 2 points more
// for the scroll view's border).
//
// Main thread only.
#pragma once

#include "AppKit/NSScrollView.h"
#include "AppKit/NSSplitView.h"
#include "CocoaX/NSUIMultiViewBox.h"

#include <QPointer>

class TessamoGeneratorModulator;

class TSModulatorSplitPanel : public NSUIMultiViewHolder {
    Q_OBJECT
public:
    using NSUIMultiViewHolder::NSUIMultiViewHolder;

    // The modulator list's frame height + 2; the mask list's. 0 for a missing list.
    Q_INVOKABLE double upperHeight() const;
    Q_INVOKABLE double lowerHeight() const;

    // The split view's delegate.
    Q_INVOKABLE double splitView_constrainMinCoordinate_ofSubviewAt(QObject* splitView,
                                                                    double proposed, int index);
    Q_INVOKABLE double splitView_constrainMaxCoordinate_ofSubviewAt(QObject* splitView,
                                                                    double proposed, int index);
    Q_INVOKABLE void splitViewDidResizeSubviews(QObject* notification);

    // Joins the box, tints both vertical scrollers graphite (a missing scroll view logs), then
    // redraws the split view.
    void awakeFromNib() override;

    // The modulator list when it is the modulation view (what the builder puts there).
    TessamoGeneratorModulator* modulator() const;

    // Outlets (not retained), in the interface's order.
    QPointer<NSView> _modScrollingView;
    QPointer<NSView> _maskScrollingView;
    QPointer<NSScrollView> _upperScrollView;
    QPointer<NSScrollView> _lowerScrollView;
    QPointer<NSSplitView> _splitView;
};

// The panel, titled "Modulation", at `frame` in `parent` (when given): the modulation view
// (TessamoGeneratorModulator_Build, reporting to `target` with `action`) in the upper scroll
// view, and the mask list (masks A, B and C, TSMaskViewHolder_Build each, reporting to the
// modulation view) in the lower one; the modulation view's mask outlets are set and it has
// awoken. The panel joins `box` (when given) at its own awakeFromNib, which has run.
TSModulatorSplitPanel* TSModulatorSplitPanel_Build(NSRect frame, QObject* target, const SEL& action,
                                                   NSUIMultiViewBox* box,
                                                   QWidget* parent = nullptr);
