/*
 * Builds the name filters from the extension list, runs a modal QFileDialog with them and keeps
 * the chosen URLs for the caller to fetch afterwards.
 */
#include "AppKit/NSOpenPanel.h"

#include <QFileDialog>

QStringList NSOpenPanel::nameFiltersForTypes(const QStringList& types)
{
    QStringList patterns;
    bool anyType = types.isEmpty();
    for (const QString& type : types) {
        if (type == QStringLiteral("****")) {
            anyType = true;
            continue;
        }
        if (type.isEmpty())
            continue;
        // Both spellings are listed for file systems that distinguish case. The types "png" and
        // "****" give "Pictures (*.png *.PNG)" followed by "All files (*)".
        patterns << QStringLiteral("*.") + type.toLower() << QStringLiteral("*.") + type.toUpper();
    }
    // Needed when the list holds both "png" and "PNG", or an extension without letters, whose two
    // spellings are equal.
    patterns.removeDuplicates();
    QStringList filters;
    if (!patterns.isEmpty())
        filters << QStringLiteral("Pictures (%1)").arg(patterns.join(QLatin1Char(' ')));
    if (anyType)
        filters << QStringLiteral("All files (*)");
    return filters;
}

int NSOpenPanel::runModalForDirectory_file_types(const QString& directory, const QString& file,
                                                 const QStringList& types)
{
    // Cleared before the dialog opens, so a cancelled run leaves no URLs from an earlier one.
    mURLs.clear();
    QFileDialog dialog(nullptr, QString(), directory);
    dialog.setFileMode(mAllowsMultipleSelection ? QFileDialog::ExistingFiles
                                                : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFiltersForTypes(types));
    if (!file.isEmpty())
        dialog.selectFile(file);
    if (dialog.exec() != QDialog::Accepted)
        return NSCancelButton;
    mURLs = dialog.selectedUrls();
    return mURLs.isEmpty() ? NSCancelButton : NSOKButton;
}
