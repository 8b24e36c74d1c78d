// The open panel: a modal file chooser over QFileDialog.
//
// File types are file-name extensions without the dot ("png", "tiff"); the any-type code "****"
// lets every file be chosen. The chosen files come back as file URLs in the order the user
// chose them. Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

inline constexpr int NSCancelButton = 0;
inline constexpr int NSOKButton = 1;

class NSOpenPanel {
public:
    // A new panel for one choice (one file, no folders).
    static NSOpenPanel openPanel() { return NSOpenPanel(); }

    void setAllowsMultipleSelection(bool flag) { mAllowsMultipleSelection = flag; }
    bool allowsMultipleSelection() const { return mAllowsMultipleSelection; }

    // Runs the panel in `directory` (empty: wherever the desktop starts) with `file` chosen,
    // listing the files of `types` (empty: every file). NSOKButton when the user confirmed a
    // choice, NSCancelButton otherwise.
    int runModalForDirectory_file_types(const QString& directory, const QString& file,
                                        const QStringList& types);
    // The files chosen by the last confirmed run.
    QList<QUrl> URLs() const { return mURLs; }

    // The dialog's name filters for these types: one filter of the listed extensions (each also
    // in upper case), then "All files (*)" when the any-type code is among them or nothing is
    // listed.
    static QStringList nameFiltersForTypes(const QStringList& types);

private:
    NSOpenPanel() = default;

    bool mAllowsMultipleSelection = false;
    QList<QUrl> mURLs;
};
