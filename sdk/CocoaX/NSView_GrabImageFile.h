// Grabs of what a view shows, as bitmaps, and saved to the quick-save folder under the next free
// numbered name (NSBitmapImageRep_QuickSaveFile.h). Main thread only.
#pragma once

#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/NSView.h"

#include <QString>

#include <memory>

// A new bitmap (premultiplied, alpha-first 32-bit words, first row at the top) of what the view
// shows in its bounds. Null without a report when the view cannot draw (hidden, or empty), and
// null with a report when the grab fails.
std::shared_ptr<NSBitmapImageRep> newBitmapGrabViewContents(NSView* self);

// Grabs the view and saves the grab with saveToNextNumberedFileName (the format picks the
// type); answers the grab either way, null when there is none. Failures are reported.
std::shared_ptr<NSBitmapImageRep> grabViewToNextNumberedFileName(NSView* self,
                                                                 const char* nameFormat);
// The same with the name format "New Picture %04d.jpg".
std::shared_ptr<NSBitmapImageRep> grabViewToNextNumberedFileName(NSView* self);

// The category's class messages: they do nothing and answer false.
struct NSViewGrabImageFile {
    static bool setGrabFolderSubDirectory(const QString& subDirectory);
    static bool setGrabFileNameFormat(const QString& nameFormat);
};

// Link-in function; true.
bool import_NSView_GrabImageFile();
