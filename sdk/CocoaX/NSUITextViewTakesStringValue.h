// A text view that can stand where a text field's string value is expected, and the value
// transformer between plain strings and the attributed text such a view shows.
//
// Main thread only.
#pragma once

#include "AppKit/NSAttributedString.h"
#include "AppKit/NSTextView.h"
#include "AppKit/NSValueTransformer.h"

class NSUITextViewTakesStringValue : public NSTextView {
    Q_OBJECT
public:
    explicit NSUITextViewTakesStringValue(QWidget* parent = nullptr);

    // A copy of the whole text.
    Q_INVOKABLE QString stringValue() const;
    // Replaces the whole text. Nothing thrown while doing so leaves the library: it is logged
    // (" code : setString") and the text stays as it was.
    Q_INVOKABLE void setStringValue(const QString& value);
    // setStringValue: with the sender's stringValue (nothing for a sender without one).
    Q_INVOKABLE void takeStringValueFrom(QObject* sender);
};

// Named in interface bindings by its class name. Model values are plain strings (QString);
// shown values are attributed strings in the user's fixed-pitch font at the small system size.
class NSAttributedString_NSCFString_ValueTransformer : public NSValueTransformer {
    Q_OBJECT
public:
    Q_INVOKABLE NSAttributedString_NSCFString_ValueTransformer() = default;

    // The font attribute: the user's fixed-pitch font at the small system font size. Built on
    // first use and kept.
    static const NSAttributeDictionary& defaultTextAttributes();
    static int transformedValueClass() { return qMetaTypeId<NSAttributedString>(); }
    bool allowsReverseTransformation() const override { return true; }

    // nil gives nil; a string, an attributed string (copied: the caller's is never changed), an
    // object answering string or stringValue, or a number give attributed text with the default
    // attributes over its whole length; anything else the text "!!!<description>(<class>)!!!".
    QVariant transformedValue(const QVariant& value) const override;
    // nil gives nil; an attributed string its plain text; a string itself; an object answering
    // stringValue, or a number, that text; anything else "###<description>(<class>)###".
    QVariant reverseTransformedValue(const QVariant& value) const override;
};

bool import_NSUITextViewTakesStringValue();
bool import_NSAttributedString_NSCFString_ValueTransformer();
