// Quick save: a bitmap (a snapshot of the composition) written as a JPEG, PNG or TIFF file under
// the next free numbered name in one folder, and stamped with a Finder file type and creator.
//
// The settings are class-wide (one set per process) and main thread only. Every save reports a
// failure through the verify log and answers false; nothing throws. A save never replaces a
// file: the file is created exclusively, and a numbered save that finds its name taken after
// the search moves on to the next free number. A write that fails (a full disk) removes what it
// had written. A file that was written stays, even when stamping it fails.
#pragma once

#include "AppKit/NSBitmapImageRep.h"
#include "CoreX/CoreUserFolder.h"

#include <QString>

#include <cstdint>

enum QuikSaveImageType : int {
    QuikSaveImageType_JPEG = 0, // JPEG at compression factor 0.75, "jpg", 'JPEG'
    QuikSaveImageType_PNG = 1,  // PNG, not interlaced, "png", 'PNGf'
    QuikSaveImageType_TIFF = 2, // TIFF, "tiff", 'TIFF'
};
// Any other value is saved as JPEG.

// ---- Class-wide settings ----

// The type of formats that name none (initially JPEG).
void setQuikSaveImageType(int imageType);
int defaultQuikSaveImageType();

// Points the quick-save folder at that folder of the user domain (a
// CoreNumberedFilename::folder_enum_t, initially the Pictures folder); the folder is not
// created. A failure is reported and the folder is left unset.
void setQuikSaveLocation(int location);
int defaultQuikSaveLocation();

// Points the quick-save folder at an existing folder given as a UTF-8 POSIX path; false,
// reported, when it is not one. A null QString is nil (reported).
bool setQuickSaveFolderUnixPathUTF8(const char* quickSaveFolderUnixPath);
bool setQuickSaveFolderUnixPath(const QString& quickSaveFolderUnixPath);
// The quick-save folder's POSIX path, set up from the default location when none is set; ""
// (reported) when there is none. Valid until the folder changes.
const char* quickSaveFolderUnixPath();

// The Finder creator code stamped on saved files (initially 'prvw').
void setQuikCreatorCode(std::uint32_t creatorCode);
std::uint32_t defaultQuikCreatorCode();
void setQuikCreatorPreviewApp();   // 'prvw'
void setQuikCreatorQuickTimeApp(); // 'TVOD'
void setQuikCreatorPhotoshopApp(); // '8BIM'
void setQuikCreatoriPhotoApp();    // 'iPho'

// Does nothing; false.
bool setGrabFolderSubDirectory(const QString& subDirectory);

// ---- Saving a bitmap (`self`, null reported) ----

// Saves under the next free name in the quick-save folder: the name format (one integer
// conversion, such as "Tessamo %04d") filled with 0..999, then "." and the extension of the
// type. The type is the one the format names (".jpg", else ".png", else ".tif", tested
// case-sensitively anywhere in it), else the default type. A format that already ends in its
// type's extension (".jpg", ".png", ".tiff" or ".tif") keeps it and gets no second one.
[[nodiscard]] bool saveToNextNumberedFileName(const NSBitmapImageRep* self, const char* nameFormat);
// The same with a given type (and no detection).
[[nodiscard]] bool saveToNextNumberedFileName(const NSBitmapImageRep* self, const char* nameFormat,
                                              int imageType);
// The full path that such a save would take now; a null QString when there is none.
QString nextNumberedFileNameString(const NSBitmapImageRep* self, const char* nameFormat,
                                   int imageType);

// Writes the bitmap to a new file at `path` with the encoder of the type, then stamps it.
// False, with nothing written, when the path already exists.
[[nodiscard]] bool saveToPictureFileName(const NSBitmapImageRep* self, const QString& path,
                                         int imageType);
[[nodiscard]] bool saveAsJPEG(const NSBitmapImageRep* self, const QString& path);
[[nodiscard]] bool saveAsJPEG(const NSBitmapImageRep* self, const QString& path,
                              float compressionFactor);
[[nodiscard]] bool saveAsPNG(const NSBitmapImageRep* self, const QString& path);
[[nodiscard]] bool saveAsTIFF(const NSBitmapImageRep* self, const QString& path);

// Stamps an existing file with the Finder file type of `type` and the default creator; true
// when the file carries them (also when it already did, or when its file system keeps no Finder
// information).
bool SetFileTypeCreatorCode(const char* path, QuikSaveImageType type);

// Link-in function; answers import_NSBitmapImageRep_QGWorld().
bool import_NSBitmapImageRep_QuickSaveFile();

namespace QuickSaveFileTesting {
// Called with the path a numbered save is about to create, after the search found it free.
// Tests use it to take the name in between; null (the default) for none.
using BeforeCreateHook = void (*)(const char* path);
void SetBeforeCreateHook(BeforeCreateHook hook);
} // namespace QuickSaveFileTesting
