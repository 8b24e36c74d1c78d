// The generators of the resource families; each writes its files into `folder` and answers
// false when one of them cannot be written.
#pragma once

#include <QString>

namespace Art {

bool WriteStockPhotos(const QString& folder);
bool WriteMaskArt(const QString& folder);
bool WriteButtonImages(const QString& folder);
bool WriteSkins(const QString& folder);
bool WriteAppIcon(const QString& folder);
bool WriteSounds(const QString& folder);

} // namespace Art
