/*
 * Encodes a bitmap in memory, writes the bytes to a newly created file and stamps that file with a
 * Finder type and creator. Numbered saves ask one shared name generator for a free path, while
 * saves to a given path go through SaveEncoded; both meet in WriteAndStamp. The default type,
 * location and creator are plain globals without a lock, so calls belong on one thread. The
 * generator is set up lazily from the default location, unless a folder was chosen before the
 * first search.
 */
#include "CocoaX/NSBitmapImageRep_QuickSaveFile.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSBitmapImageRep_QGWorld.h"
#include "CoreX/CoreMachDebug.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

int sDefaultImageType = QuikSaveImageType_JPEG;
int sDefaultLocation = CoreNumberedFilename::kNumberedFolderPictures;
// Read at the moment of each stamp, so a change affects later saves and leaves files already
// written as they are.
std::uint32_t sDefaultCreatorCode = FOUR_CHAR_CODE("prvw");
QuickSaveFileTesting::BeforeCreateHook sBeforeCreateHook = nullptr;

// Built on the first call and kept for the life of the process, so the folder setters and the
// searches work on the same object.
CoreNumberedFilename& NumberedFilename()
{
    static CoreNumberedFilename sNumberedFilename;
    return sNumberedFilename;
}

struct ImageTypeInfo {
    const char* extension;
    OSType fileType;
};

// Values other than PNG and TIFF take the JPEG row, in step with KnownType and EncodedData, so
// that extension, Finder type and encoder agree. A new type has to be added to all three, and to
// StripExtension and saveToPictureFileName.
ImageTypeInfo InfoOfType(int imageType)
{
    switch (imageType) {
    case QuikSaveImageType_PNG:
        return {"png", FOUR_CHAR_CODE("PNGf")};
    case QuikSaveImageType_TIFF:
        return {"tiff", FOUR_CHAR_CODE("TIFF")};
    default:
        return {"jpg", FOUR_CHAR_CODE("JPEG")};
    }
}

// Folds any integer to one of the three enumerators: 1 and 2 pass through, while 0, 7 or -1 become
// JPEG.
QuikSaveImageType KnownType(int imageType)
{
    return imageType == QuikSaveImageType_PNG || imageType == QuikSaveImageType_TIFF
               ? static_cast<QuikSaveImageType>(imageType)
               : QuikSaveImageType_JPEG;
}

// Points the numbered-name generator at the default location when it holds no valid folder
// (never set, or the folder it held has gone).
bool ClassInitialize()
{
    CoreNumberedFilename& numbered = NumberedFilename();
    if (numbered.IsConstructed())
        return true;
    const bool fOk =
        numbered.Construct(static_cast<CoreNumberedFilename::folder_enum_t>(sDefaultLocation));
    return CocoaXVerifyText(fOk, " code : fOk=sNumberedFilename.Construct(sDefaultLocation)");
}

// Exists is kept apart from Failed because a taken name is worth another try under the next
// number, while other errors end the save.
enum class CreateResult { Written, Exists, Failed };

// Creates `path` exclusively and writes `data` into it. A failed write or close (a full disk,
// a file-size limit) removes the file again, so no partial picture is left behind.
CreateResult CreateFileWithData(const char* path, const NSData& data)
{
    // O_EXCL makes the existence test and the creation one step, so a file that appears after the
    // name search is left untouched and gives EEXIST. The process umask narrows the mode 0666.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? CreateResult::Exists : CreateResult::Failed;
    const std::uint8_t* bytes = data.bytes();
    std::size_t left = data.length();
    bool ok = true;
    // A write may accept fewer bytes than asked, so pointer and remainder move on by what was
    // taken: of 10000 bytes, a first write of 4096 leaves 5904 for the next pass. Empty data skips
    // the loop.
    while (left > 0) {
        const ssize_t written = ::write(fd, bytes, left);
        // A signal arrived before anything was written; the same bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, since repeating a write that makes no progress might never
        // end.
        if (written <= 0) {
            ok = false;
            break;
        }
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    // Network file systems report a failed write only at close.
    if (::close(fd) != 0)
        ok = false;
    // Only a file created by this call can be removed here, because an existing one has already
    // returned at open.
    if (!ok) {
        ::unlink(path);
        return CreateResult::Failed;
    }
    return CreateResult::Written;
}

// The encoded file of a type; empty when the bitmap cannot be encoded.
NSData EncodedData(const NSBitmapImageRep& rep, int imageType, float jpegCompressionFactor)
{
    // The compression factor matters to the JPEG branch alone; PNG and TIFF ignore it.
    switch (imageType) {
    case QuikSaveImageType_PNG: {
        NSBitmapImageRepProperties properties;
        properties.interlaced = false;
        return rep.representationUsingType(NSPNGFileType, properties);
    }
    case QuikSaveImageType_TIFF:
        return rep.TIFFRepresentation();
    default: {
        NSBitmapImageRepProperties properties;
        properties.compressionFactor = jpegCompressionFactor;
        return rep.representationUsingType(NSJPEGFileType, properties);
    }
    }
}

// Both callers ask this before any file is created, so a failed encoding leaves no empty file
// behind. The type selects just the logged text.
bool ReportNoData(const NSData& data, int imageType)
{
    const bool hasData = data.length() > 0;
    if (KnownType(imageType) == QuikSaveImageType_JPEG)
        return CocoaXVerifyText(hasData, " code : JPEG_ImageData");
    return CocoaXVerifyText(hasData, " code : imageData");
}

// Writes encoded data to a new file at `path` and stamps it.
CreateResult WriteAndStamp(const char* path, const NSData& data, int imageType)
{
    // An Exists or Failed from the creation goes back without a report, because the numbered save
    // treats a taken name as normal and tries again.
    const CreateResult created = CreateFileWithData(path, data);
    if (created != CreateResult::Written)
        return created;
    const bool stamped = SetFileTypeCreatorCode(path, KnownType(imageType));
    CocoaXVerifyText(stamped, " code : SetFileTypeCreatorCode(filePath, imageType)");
    // A failed stamp answers Failed although the file is complete, which also stops a numbered
    // save from writing a second copy under another number.
    return stamped ? CreateResult::Written : CreateResult::Failed;
}

// Shared by the three saveAs functions. Bitmap, path and encoded data are checked in that order
// before the disk is touched, so a refusal by any of them creates nothing.
bool SaveEncoded(const NSBitmapImageRep* self, const QString& path, int imageType,
                 float jpegCompressionFactor)
{
    if (!CoreVerifyNil(self))
        return false;
    // Kept in a local because the pointer handed to WriteAndStamp points into it.
    const QByteArray utf8 = path.toUtf8();
    if (!CocoaXVerifyText(!path.isEmpty(), " code : inFilePathName"))
        return false;
    const NSData data = EncodedData(*self, imageType, jpegCompressionFactor);
    if (!ReportNoData(data, imageType))
        return false;
    const CreateResult result = WriteAndStamp(utf8.constData(), data, imageType);
    // A taken path is reported twice: here with its cause, then below as a save that did not
    // succeed.
    CocoaXVerifyText(result != CreateResult::Exists, " code : the file already exists");
    return CocoaXVerifyText(result == CreateResult::Written,
                            " code : [imageData writeToFile:inFilePathName atomically:YES]");
}

// The name format without its type's extension, and that extension, so that the generator
// adds it once. A format that does not end in it is kept whole.
std::string_view StripExtension(std::string_view format, int imageType, const char*& extension)
{
    // The returned view points into the caller's characters and must not outlive them. The
    // extension is a string literal and stays valid.
    extension = InfoOfType(imageType).extension;
    const auto strip = [&](std::string_view suffix) {
        // The strict size comparison keeps a format that consists of nothing but the suffix, such
        // as ".png", from becoming an empty name.
        if (format.size() > suffix.size() && format.ends_with(suffix)) {
            format.remove_suffix(suffix.size());
            return true;
        }
        return false;
    };
    if (KnownType(imageType) == QuikSaveImageType_TIFF) {
        // "Shot %03d.tif" becomes "Shot %03d" with the extension "tif", so the short spelling
        // survives. "Shot %03d.tiff" and a plain "Shot %03d" both keep "tiff".
        if (!strip(".tiff") && strip(".tif"))
            extension = "tif";
    } else {
        strip(KnownType(imageType) == QuikSaveImageType_PNG ? ".png" : ".jpg");
    }
    return format;
}

// Finds a free path without reserving it, so the file may still be taken before it is created. The
// array reference fixes the buffer size at compile time; a shorter buffer does not compile.
bool FindPath(char (&path)[1024], const char* nameFormat, int imageType)
{
    if (!ClassInitialize())
        return false;
    const char* fileExtension = nullptr;
    // Copied because a view cut before its suffix is not null-terminated at its new end, and the
    // generator is given a C string.
    const std::string format(StripExtension(nameFormat, imageType, fileExtension));
    const char* inNameFormatString = format.c_str();
    return CocoaXVerifyText(
        NumberedFilename().FindFirstAvailableNamedPath(path, inNameFormatString, fileExtension),
        " code : sNumberedFilename.FindFirstAvailableNamedPath("
        "firstUnixPathAvailable, inNameFormatString, fileExtension)");
}

} // namespace

// Stored unchecked. Unknown values turn into JPEG when they are used, so the getter returns
// exactly what was set.
void setQuikSaveImageType(int imageType)
{
    sDefaultImageType = imageType;
}

int defaultQuikSaveImageType()
{
    return sDefaultImageType;
}

void setQuikSaveLocation(int location)
{
    // Stored before the folder is tried, so that after a failure ClassInitialize tries this same
    // location again on the next search.
    sDefaultLocation = location;
    const bool fOk =
        NumberedFilename().Construct(static_cast<CoreNumberedFilename::folder_enum_t>(location));
    CocoaXVerifyText(fOk, " code : sNumberedFilename.Construct(sDefaultLocation)");
}

int defaultQuikSaveLocation()
{
    return sDefaultLocation;
}

bool setQuickSaveFolderUnixPathUTF8(const char* quickSaveFolderUnixPath)
{
    // The default location stays unchanged and remains the fallback should this folder disappear
    // later.
    const bool fOk = NumberedFilename().Construct(quickSaveFolderUnixPath);
    return CocoaXVerifyText(fOk, " code : sNumberedFilename.Construct(quickSaveFolderUnixPath)");
}

bool setQuickSaveFolderUnixPath(const QString& quickSaveFolderUnixPath)
{
    const QByteArray utf8 = quickSaveFolderUnixPath.toUtf8();
    // The byte array of a null string still gives a non-null pointer, so nullness is tested on the
    // QString itself; otherwise nil would pass as an empty path.
    const char* utf8_unix_path = quickSaveFolderUnixPath.isNull() ? nullptr : utf8.constData();
    if (!CoreVerify(utf8_unix_path))
        return false;
    const bool fOk = NumberedFilename().Construct(utf8_unix_path);
    return CocoaXVerifyText(fOk, " code : fOk=sNumberedFilename.Construct(utf8_unix_path)");
}

const char* quickSaveFolderUnixPath()
{
    // Even this getter can change state, since it may point the generator at the default location.
    CocoaXVerifyText(ClassInitialize(), " code : ClassInitialize()");
    CoreNumberedFilename& numbered = NumberedFilename();
    return numbered.IsConstructed() ? numbered.DefaultFolderPath() : "";
}

void setQuikCreatorCode(std::uint32_t creatorCode)
{
    sDefaultCreatorCode = creatorCode;
}

std::uint32_t defaultQuikCreatorCode()
{
    return sDefaultCreatorCode;
}

void setQuikCreatorPreviewApp()
{
    setQuikCreatorCode(FOUR_CHAR_CODE("prvw"));
}

void setQuikCreatorQuickTimeApp()
{
    setQuikCreatorCode(FOUR_CHAR_CODE("TVOD"));
}

void setQuikCreatorPhotoshopApp()
{
    setQuikCreatorCode(FOUR_CHAR_CODE("8BIM"));
}

void setQuikCreatoriPhotoApp()
{
    setQuikCreatorCode(FOUR_CHAR_CODE("iPho"));
}

bool setGrabFolderSubDirectory(const QString&)
{
    return false;
}

bool saveToNextNumberedFileName(const NSBitmapImageRep* self, const char* nameFormat)
{
    // A null format keeps the default type here and is then refused by the overload that takes a
    // type.
    int imageType = sDefaultImageType;
    if (nameFormat != nullptr) {
        const std::string_view format(nameFormat);
        // The first hit wins, wherever it stands: "a.png %d.jpg" is saved as JPEG. The test for
        // ".tif" covers ".tiff" as well.
        if (format.find(".jpg") != std::string_view::npos)
            imageType = QuikSaveImageType_JPEG;
        else if (format.find(".png") != std::string_view::npos)
            imageType = QuikSaveImageType_PNG;
        else if (format.find(".tif") != std::string_view::npos)
            imageType = QuikSaveImageType_TIFF;
    }
    const char* inNameFormatString = nameFormat;
    return CocoaXVerifyText(saveToNextNumberedFileName(self, inNameFormatString, imageType),
                            " code : [self saveToNextNumberedFileName:inNameFormatString "
                            "withQuikSaveImageType:imageType ]");
}

bool saveToNextNumberedFileName(const NSBitmapImageRep* self, const char* nameFormat, int imageType)
{
    if (!CoreVerifyNil(self) || !CoreVerifyNil(nameFormat))
        return false;
    // Encoded once, before the search, so that the name is taken soon after it was found free.
    const NSData data = EncodedData(*self, imageType, 0.75f);
    if (!ReportNoData(data, imageType))
        return false;
    // Each name that is found free and then turns out taken is passed over for good, so the
    // retries end with the names.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char firstUnixPathAvailable[1024];
        // Searched anew on every attempt, because the path of the previous one turned out to be
        // taken.
        if (!FindPath(firstUnixPathAvailable, nameFormat, imageType))
            return false;
        if (sBeforeCreateHook != nullptr)
            sBeforeCreateHook(firstUnixPathAvailable);
        // The same encoded bytes serve each attempt, so a retry costs a search and an open but no
        // new encoding.
        const CreateResult result = WriteAndStamp(firstUnixPathAvailable, data, imageType);
        if (result == CreateResult::Exists)
            continue;
        return CocoaXVerifyText(result == CreateResult::Written,
                                " code : result=[self saveToPictureFileName:filePath "
                                "withQuikSaveImageType:imageType]");
    }
    // Reached when 1000 found names in a row were taken before they could be created. A search
    // that finds no name has already returned above.
    return CocoaXVerifyText(false, " code : a free numbered name");
}

// Runs the same search as a save but creates nothing, so a later save may land on another path.
// The bitmap is checked for null and not encoded.
QString nextNumberedFileNameString(const NSBitmapImageRep* self, const char* nameFormat,
                                   int imageType)
{
    if (!CoreVerifyNil(self) || !CoreVerifyNil(nameFormat))
        return QString();
    char firstUnixPathAvailable[1024];
    if (!FindPath(firstUnixPathAvailable, nameFormat, imageType))
        return QString();
    return QString::fromUtf8(firstUnixPathAvailable);
}

// Unknown types go to saveAsJPEG with its factor of 0.75. A failure is reported inside the save
// and once more here, which shows the route in the log.
bool saveToPictureFileName(const NSBitmapImageRep* self, const QString& inFilePathName,
                           int imageType)
{
    switch (imageType) {
    case QuikSaveImageType_PNG:
        return CocoaXVerifyText(saveAsPNG(self, inFilePathName),
                                " code : result=[saveImageRep saveAsPNG:inFilePathName]");
    case QuikSaveImageType_TIFF:
        return CocoaXVerifyText(saveAsTIFF(self, inFilePathName),
                                " code : result=[saveImageRep saveAsTIFF:inFilePathName]");
    default:
        return CocoaXVerifyText(saveAsJPEG(self, inFilePathName),
                                " code : result=[saveImageRep saveAsJPEG:inFilePathName]");
    }
}

bool saveAsJPEG(const NSBitmapImageRep* self, const QString& path)
{
    return saveAsJPEG(self, path, 0.75f);
}

bool saveAsJPEG(const NSBitmapImageRep* self, const QString& path, float compressionFactor)
{
    return SaveEncoded(self, path, QuikSaveImageType_JPEG, compressionFactor);
}

bool saveAsPNG(const NSBitmapImageRep* self, const QString& path)
{
    return SaveEncoded(self, path, QuikSaveImageType_PNG, 0.75f);
}

bool saveAsTIFF(const NSBitmapImageRep* self, const QString& path)
{
    return SaveEncoded(self, path, QuikSaveImageType_TIFF, 0.75f);
}

bool SetFileTypeCreatorCode(const char* in_pathname, QuikSaveImageType type)
{
    if (!CoreVerifyNil(in_pathname))
        return false;
    const OSType filetype = InfoOfType(type).fileType;
    const OSType creator = sDefaultCreatorCode;
    FSRef fileRef{};
    // FSPathMakeRef resolves existing items, which is why stamping has to follow the write.
    const bool bool_FSRef_ConstructFromPath =
        FSPathMakeRef(reinterpret_cast<const UInt8*>(in_pathname), &fileRef, nullptr) == noErr;
    if (!CocoaXVerifyText(bool_FSRef_ConstructFromPath,
                          " code : bool_FSRef_ConstructFromPath(fileRef, in_pathname)"))
        return false;

    // Stays false when the catalog information cannot be read, so a failed read and a failed write
    // share the report at the end.
    bool result = false;
    FSCatalogInfo info{};
    if (FSGetCatalogInfo(&fileRef, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) ==
        noErr) {
        FInfo finderInfo{};
        // The Finder information is copied out, changed in two fields and copied back, so the
        // flags and the other fields keep the values just read.
        std::memcpy(&finderInfo, info.finderInfo, sizeof(finderInfo));
        // A file that already carries both codes is left alone, which spares a catalog write.
        if (finderInfo.fdType == filetype && finderInfo.fdCreator == creator)
            return true;
        finderInfo.fdType = filetype;
        finderInfo.fdCreator = creator;
        std::memcpy(info.finderInfo, &finderInfo, sizeof(finderInfo));
        result = FSSetCatalogInfo(&fileRef, kFSCatInfoFinderInfo, &info) == noErr;
    }
    return CocoaXVerifyText(
        result, " code : result = FSRef_SetFileTypeCreator(fileRef, filetype, creator )");
}

bool import_NSBitmapImageRep_QuickSaveFile()
{
    return import_NSBitmapImageRep_QGWorld();
}

// The hook stays in place for later numbered saves in the process, so a test must set null again
// when it is done.
void QuickSaveFileTesting::SetBeforeCreateHook(BeforeCreateHook hook)
{
    sBeforeCreateHook = hook;
}
