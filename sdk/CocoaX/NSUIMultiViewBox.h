// Multi-view boxes: a reset-and-lock box that shows one of several member panels in the same
// place. Members are view holders kept under a unique title and installed into a placeholder
// view; exactly one is visible once one has been selected. The pop-up box lists the titles in a
// pop-up button, sorted without regard to case, and keeps it in step with the member shown.
//
// Titles (multiViewTitle): a view's tool tip when it has one, else "view_id:" followed by the
// view's address in lower-case hexadecimal (the whole address, at least eight digits) and a
// newline. A titled holder takes its title from its title object instead.
//
// Members stay in the box for its life. Failures are logged checks answered with NO or nil; a
// failed selection leaves the member shown in place. Main thread only.
#pragma once

#include "AppKit/NSMenu.h"
#include "AppKit/NSPopUpButton.h"
#include "AppKit/NSView.h"
#include "CocoaX/NSUIRetroBox.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <optional>

class NSUIMultiViewBox;

// The title of any view (the NSView category): see above.
QString NSView_multiViewTitle(const NSView* view);

// A plain container view; draws nothing.
class NSUIViewHolder : public NSView {
    Q_OBJECT
public:
    explicit NSUIViewHolder(NSRect frame = NSRect{{0, 0}, {0, 0}}, QWidget* parent = nullptr);
    // The initialisation hook (the base does nothing).
    virtual void initViewAttributes() {}
    Q_INVOKABLE virtual QString multiViewTitle() const;
};

// A holder that registers itself with its box when the interface file is loaded.
class NSUIMultiViewHolder : public NSUIViewHolder {
    Q_OBJECT
public:
    using NSUIViewHolder::NSUIViewHolder;

    NSUIMultiViewBox* multiViewBox() const { return _multiViewBox.data(); }
    void setMultiViewBox(NSUIMultiViewBox* box) { _multiViewBox = box; }
    // Logs "_multiViewBox" when the outlet is missing; otherwise joins the box
    // (addSenderToViewList:).
    Q_INVOKABLE virtual void awakeFromNib();

private:
    QPointer<NSUIMultiViewBox> _multiViewBox;
};

// A holder titled by another object (a text field, a button): its stringValue, else its title,
// else its tool tip, else "multiViewTitle". It joins its box when first selected.
class NSUIMultiViewHolderTitled : public NSUIMultiViewHolder {
    Q_OBJECT
public:
    using NSUIMultiViewHolder::NSUIMultiViewHolder;

    QObject* multiViewTitleValue() const { return _multiViewTitleValue.data(); }
    void setMultiViewTitleValue(QObject* object) { _multiViewTitleValue = object; }
    // Only checks the title object ("_multiViewTitleValue").
    void awakeFromNib() override;
    QString multiViewTitle() const override;

private:
    QPointer<QObject> _multiViewTitleValue;
};

// A view that installs another view inside itself: its outlet's view at load, or on request.
class NSUIViewPlaceholder : public NSView {
    Q_OBJECT
public:
    explicit NSUIViewPlaceholder(NSRect frame = NSRect{{0, 0}, {0, 0}}, QWidget* parent = nullptr);
    virtual void initViewAttributes() {}

    NSView* installThisView() const { return mInstallThisView.data(); }
    void setInstallThisView(NSView* view) { mInstallThisView = view; }
    // Installs installThisView when it is set.
    Q_INVOKABLE void awakeFromNib();
    NSView* initialView() const { return mInstallThisView.data(); }
    // Adds the view as a subview, lets it autoresize as if its superview had been the
    // placeholder's size, and marks the placeholder for display.
    void installView(NSView* view);
    // installView: with the sender when it is a view; otherwise logs "sender".
    Q_INVOKABLE void installSender(QObject* sender);

private:
    QPointer<NSView> mInstallThisView;
};

class NSUIMultiViewBox : public NSUIResetLockBox {
    Q_OBJECT
public:
    explicit NSUIMultiViewBox(QWidget* parent = nullptr);
    ~NSUIMultiViewBox() override;

    NSUIViewPlaceholder* viewPlaceholder() const { return _viewPlaceholder.data(); }
    void setViewPlaceholder(NSUIViewPlaceholder* placeholder) { _viewPlaceholder = placeholder; }

    // Makes the dictionary when there is none: the placeholder's initial view under its title,
    // or empty without one.
    void createViewDictionary();
    // The lock box's, a check of the dictionary, then refreshControllerList.
    void awakeFromNib() override;

    bool addView(NSView* view) { return addView_selectView(view, false); }
    // Adds a multi-view holder under its title and installs it in the placeholder; with
    // `select`, shows it when nothing is shown yet. A title already taken is refused (logged)
    // and the refused view hidden. YES when added.
    bool addView_selectView(NSView* view, bool select);
    Q_INVOKABLE void addSenderToViewList(QObject* sender);
    bool isViewMember(const NSView* view) const;
    // Nil: NO. A member: shows it. Another view: adds it, shown when nothing is shown yet.
    bool selectView(NSView* view);
    // Shows the member of that title and hides the one shown before; the controller
    // (pop-up) moves to the title. Unknown title: logged, NO, nothing changes.
    bool selectViewByMultiViewTitle(const QString& title);
    NSView* selectedView() const { return _selectedVisibleView.data(); }
    // The placeholder's initial view (missing ones logged).
    NSView* defaultView() const;
    bool selectViewDefault() { return selectView(defaultView()); }
    Q_INVOKABLE void selectDefaultPanel(QObject* sender);
    Q_INVOKABLE void selectedViewByMenuItem(QObject* sender);
    Q_INVOKABLE void selectedViewChanged(QObject* sender);
    // Forces a full redraw of the member shown.
    void refreshSelectedView();
    // The member titles, as kept.
    QStringList memberTitles() const;

    // The chooser's side: the title it shows, moving it to a title, rebuilding its list. The
    // plain box has no chooser: the placeholder's initial view's title, NO, nothing.
    virtual QString controllerSelection() const;
    virtual bool setControllerSelection(const QString& title);
    virtual void refreshControllerList() {}

protected:
    const std::optional<QMap<QString, QPointer<NSView>>>& viewsByTitle() const
    {
        return _viewsByTitle;
    }

private:
    QPointer<NSUIViewPlaceholder> _viewPlaceholder;
    std::optional<QMap<QString, QPointer<NSView>>> _viewsByTitle;
    QPointer<NSView> _selectedVisibleView;
};

class NSUIMultiViewPopUpBox : public NSUIMultiViewBox {
    Q_OBJECT
public:
    using NSUIMultiViewBox::NSUIMultiViewBox;

    NSPopUpButton* popupButton() const { return _popupButton.data(); }
    void setPopupButton(NSPopUpButton* popUp) { _popupButton = popUp; }
    // The box's, then a check of the pop-up outlet ("_popupButton").
    void awakeFromNib() override;
    // The pop-up's selected title (a missing pop-up or selection is logged).
    QString controllerSelection() const override;
    // Selects the pop-up item of that title; YES when the pop-up now shows it. A null title
    // logs "multiViewTitle" and answers NO.
    bool setControllerSelection(const QString& title) override;
    // One item per member title in case-insensitive order, each choosing its member; the
    // member shown stays selected.
    void refreshControllerList() override;

private:
    QPointer<NSPopUpButton> _popupButton;
};

bool import_NSUIMultiViewBox();
