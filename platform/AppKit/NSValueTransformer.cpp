/*
 * Finds value transformers by name, first among the registered ones and then by making an instance
 * of the class with that name. Instances made here are owned by MadeTransformers, while the
 * registry holds only QPointers and so never keeps a transformer alive.
 */
#include "AppKit/NSValueTransformer.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <vector>

namespace {

QHash<QString, QPointer<NSValueTransformer>>& Registry()
{
    static QHash<QString, QPointer<NSValueTransformer>> registry;
    return registry;
}

// The instances made from registered classes, kept for the life of the process.
std::vector<std::unique_ptr<NSValueTransformer>>& MadeTransformers()
{
    static std::vector<std::unique_ptr<NSValueTransformer>> made;
    return made;
}

} // namespace

NSValueTransformer* NSValueTransformer::valueTransformerForName(const QString& name)
{
    auto& registry = Registry();
    const auto found = registry.constFind(name);
    // An entry whose transformer has been destroyed reads as null; the lookup then goes on to the
    // class, and a new instance replaces the entry.
    if (found != registry.constEnd() && !found->isNull())
        return found->data();
    const Class cls = NSClassFromString(name);
    if (cls == nullptr || !cls->inherits(&NSValueTransformer::staticMetaObject))
        return nullptr;
    auto* transformer = qobject_cast<NSValueTransformer*>(cls->newInstance());
    if (transformer == nullptr)
        return nullptr;
    MadeTransformers().emplace_back(transformer);
    registry.insert(name, transformer);
    return transformer;
}

void NSValueTransformer::setValueTransformer(NSValueTransformer* transformer, const QString& name)
{
    // Removing a name does not block it: the next lookup may still make an instance from a class
    // so named.
    if (transformer == nullptr)
        Registry().remove(name);
    else
        Registry().insert(name, transformer);
}

QVariant NSValueTransformer::reverseTransformedValue(const QVariant& value) const
{
    return allowsReverseTransformation() ? value : QVariant();
}
