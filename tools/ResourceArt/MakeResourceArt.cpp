// Writes Tessamo's pictures, clip-art masks, button images, window skins, application icon and
// sounds into the folder given on the command line (the source tree's resources/). Every file is
// drawn or synthesised here from seeded numbers, so a run on the same Qt gives the same files.
#include "Generators.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeResourceArt <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool ok = Art::WriteStockPhotos(folder) && Art::WriteMaskArt(folder) &&
                    Art::WriteButtonImages(folder) && Art::WriteSkins(folder) &&
                    Art::WriteAppIcon(folder) && Art::WriteSounds(folder);
    return ok ? 0 : 1;
}
