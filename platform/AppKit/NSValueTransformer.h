// Value transformers: objects that turn a model value into a shown value and back, found by
// name. A transformer class registered with NS_REGISTER_CLASS and given a Q_INVOKABLE default
// constructor is found by its class name; one instance per name is made on first use.
//
// Main thread only.
#pragma once

#include "AppKit/NSObjCRuntime.h"

#include <QObject>
#include <QVariant>

class NSValueTransformer : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE NSValueTransformer() = default;

    // The transformer registered under `name`, else a new instance of the class of that name
    // (kept under the name); nil when neither exists.
    static NSValueTransformer* valueTransformerForName(const QString& name);
    // Registers `transformer` under `name` (the registry keeps it for the process's life; nil
    // removes the name).
    static void setValueTransformer(NSValueTransformer* transformer, const QString& name);

    // The base passes values through unchanged and allows no reverse.
    virtual bool allowsReverseTransformation() const { return false; }
    virtual QVariant transformedValue(const QVariant& value) const { return value; }
    // Reverses when allowed; otherwise answers an invalid value.
    virtual QVariant reverseTransformedValue(const QVariant& value) const;
};
