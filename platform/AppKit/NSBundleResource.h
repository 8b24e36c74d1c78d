// The main bundle's resources by name and type, as paths Qt can open.
#pragma once

#include <QString>

// The path of the main bundle's resource name.type; "" when there is none.
QString NSBundleResourcePath(const QString& name, const char* type);
