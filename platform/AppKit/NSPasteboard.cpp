/*
 * Presents Qt MIME data as a pasteboard with named types. An instance works on one of three
 * sources: data it stages itself and copies to the system clipboard, a caller's writable data, or
 * a caller's read-only data. Writers first declare types through declareTypes or addTypes, then
 * store bytes with setData, which refuses undeclared types. Readers go through dataForType, which
 * converts pictures and text when the exact format is absent. Strings, property lists and URLs are
 * layered on these two calls.
 */
#include "AppKit/NSPasteboard.h"

#include "AppKit/NSPropertyList.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

const QString NSStringPboardType = QStringLiteral("NSStringPboardType");
const QString NSTIFFPboardType = QStringLiteral("NeXT TIFF v4.0 pasteboard type");
const QString NSPNGPboardType = QStringLiteral("Apple PNG pasteboard type");
const QString NSURLPboardType = QStringLiteral("Apple URL pasteboard type");
const QString NSGeneralPboard = QStringLiteral("Apple CFPasteboard general");
const QString NSDragPboard = QStringLiteral("Apple CFPasteboard drag");

namespace {

const QString kTextFormat = QStringLiteral("text/plain");
const QString kTiffFormat = QStringLiteral("image/tiff");
const QString kPngFormat = QStringLiteral("image/png");
const QString kUriListFormat = QStringLiteral("text/uri-list");

QByteArray Encode(const QImage& image, const char* format)
{
    // A null picture and a failed save both give a null array, which the readers treat as no data.
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return {};
    return bytes;
}

// The picture of MIME data in whichever form it came: PNG, TIFF, or Qt's own image.
QImage PictureOf(const QMimeData& mime)
{
    QImage image;
    // Each later form is tried only while the picture is still null, so PNG data that fails to
    // decode falls through to TIFF and then to Qt's image.
    if (mime.hasFormat(kPngFormat))
        image.loadFromData(mime.data(kPngFormat), "PNG");
    if (image.isNull() && mime.hasFormat(kTiffFormat))
        image.loadFromData(mime.data(kTiffFormat), "TIFF");
    if (image.isNull() && mime.hasImage())
        image = qvariant_cast<QImage>(mime.imageData());
    return image;
}

std::unique_ptr<QMimeData> CopyOf(const QMimeData& mime)
{
    // QMimeData is a QObject and cannot be copied directly, so its formats are transferred one by
    // one.
    auto copy = std::make_unique<QMimeData>();
    for (const QString& format : mime.formats())
        copy->setData(format, mime.data(format));
    return copy;
}

} // namespace

NSPasteboard* NSPasteboard::generalPasteboard()
{
    // Allocated once and never deleted, so the pointer stays valid until the process ends.
    static NSPasteboard* general = new NSPasteboard();
    return general;
}

// Each constructor sets just one of mStaged, mWritable and mReadOnly, and the other methods tell
// the kind of pasteboard by which one is set. Only this one owns its data.
NSPasteboard::NSPasteboard() : mName(NSGeneralPboard), mStaged(std::make_unique<QMimeData>()) {}

NSPasteboard::NSPasteboard(QMimeData* mimeData) : mName(NSDragPboard), mWritable(mimeData) {}

NSPasteboard::NSPasteboard(const QMimeData* mimeData) : mName(NSDragPboard), mReadOnly(mimeData) {}

NSPasteboard::~NSPasteboard() = default;

QString NSPasteboard::mimeFormatForType(const QString& type)
{
    if (type == NSStringPboardType)
        return kTextFormat;
    if (type == NSTIFFPboardType)
        return kTiffFormat;
    if (type == NSPNGPboardType)
        return kPngFormat;
    if (type == NSURLPboardType)
        return kUriListFormat;
    // Other types pass through unchanged and serve as the format name themselves;
    // typeForMimeFormat does the same in the other direction.
    return type;
}

QString NSPasteboard::typeForMimeFormat(const QString& format)
{
    // Also accepts a format with parameters, such as "text/plain;charset=utf-8".
    if (format == kTextFormat || format.startsWith(kTextFormat + QLatin1Char(';')))
        return NSStringPboardType;
    if (format == kTiffFormat)
        return NSTIFFPboardType;
    if (format == kPngFormat)
        return NSPNGPboardType;
    if (format == kUriListFormat)
        return NSURLPboardType;
    return format;
}

const QMimeData* NSPasteboard::mimeData() const
{
    if (mReadOnly != nullptr)
        return mReadOnly;
    if (mWritable != nullptr)
        return mWritable;
    // The general pasteboard reads the live clipboard, so it sees what other applications put
    // there. The staged data is read only when there is no clipboard.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        return clipboard->mimeData();
    return mStaged.get();
}

QMimeData* NSPasteboard::writableData()
{
    // Null marks a read-only pasteboard; the writing methods turn it into -1 or false.
    if (mReadOnly != nullptr)
        return nullptr;
    return mWritable != nullptr ? mWritable : mStaged.get();
}

void NSPasteboard::publish()
{
    if (!mStaged)
        return;
    // The clipboard takes ownership of what it is given and deletes it later. It therefore gets a
    // copy, and mStaged remains available for the next setData.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(CopyOf(*mStaged).release());
}

NSInteger NSPasteboard::clearContents()
{
    QMimeData* data = writableData();
    if (data == nullptr)
        return -1;
    data->clear();
    mDeclared.clear();
    mOwner = nullptr;
    // Publishing the emptied data clears the system clipboard as well. For a caller's own data
    // publish() does nothing.
    publish();
    return ++mChangeCount;
}

NSInteger NSPasteboard::declareTypes(const QStringList& types, QObject* owner)
{
    // Declaring starts afresh: old contents and types go, and the change count rises by one. A
    // negative result means that the pasteboard is read-only.
    if (clearContents() < 0)
        return -1;
    mOwner = owner;
    for (const QString& type : types) {
        if (!mDeclared.contains(type))
            mDeclared.append(type);
    }
    return mChangeCount;
}

NSInteger NSPasteboard::addTypes(const QStringList& types, QObject* owner)
{
    // Unlike declareTypes, this keeps the contents and the earlier types and leaves the change
    // count as it was, though the owner is replaced.
    if (writableData() == nullptr)
        return -1;
    mOwner = owner;
    for (const QString& type : types) {
        if (!mDeclared.contains(type))
            mDeclared.append(type);
    }
    return mChangeCount;
}

QStringList NSPasteboard::types() const
{
    // Declared types come first and are listed even before any data is stored for them.
    QStringList out = mDeclared;
    if (const QMimeData* mime = mimeData()) {
        for (const QString& format : mime->formats()) {
            const QString type = typeForMimeFormat(format);
            if (!out.contains(type))
                out.append(type);
        }
        // Qt may hold a picture without a TIFF format. It is still offered as TIFF because
        // dataForType can encode it on request.
        if (mime->hasImage() && !out.contains(NSTIFFPboardType))
            out.append(NSTIFFPboardType);
    }
    return out;
}

QString NSPasteboard::availableTypeFromArray(const QStringList& types) const
{
    // The caller's order decides: the first of its types that is held wins, whatever the order on
    // the pasteboard.
    const QStringList held = this->types();
    for (const QString& type : types) {
        if (held.contains(type))
            return type;
    }
    return {};
}

bool NSPasteboard::setData(const QByteArray& data, const QString& type)
{
    QMimeData* mime = writableData();
    if (mime == nullptr || !mDeclared.contains(type))
        return false;
    mime->setData(mimeFormatForType(type), data);
    if (type == NSTIFFPboardType) {
        // Applications on this desktop read pictures as PNG far more often than as TIFF.
        QImage image;
        // A TIFF that cannot be decoded is still stored as given; only the extra PNG is left out.
        if (image.loadFromData(data, "TIFF")) {
            const QByteArray png = Encode(image, "PNG");
            if (!png.isEmpty())
                mime->setData(kPngFormat, png);
        }
    }
    publish();
    return true;
}

QByteArray NSPasteboard::dataForType(const QString& type) const
{
    const QMimeData* mime = mimeData();
    if (mime == nullptr)
        return {};
    const QString format = mimeFormatForType(type);
    // Stored bytes are returned untouched when the exact format is present; the conversions below
    // are fallbacks.
    if (mime->hasFormat(format))
        return mime->data(format);
    // Covers text that Qt can supply although the plain "text/plain" format is not listed.
    if (type == NSStringPboardType && mime->hasText())
        return mime->text().toUtf8();
    if (type == NSTIFFPboardType)
        return Encode(PictureOf(*mime), "TIFF");
    if (type == NSPNGPboardType)
        return Encode(PictureOf(*mime), "PNG");
    return {};
}

bool NSPasteboard::setString(const QString& string, const QString& type)
{
    return setData(string.toUtf8(), type);
}

QString NSPasteboard::stringForType(const QString& type) const
{
    const QByteArray data = dataForType(type);
    if (data.isNull())
        return {};
    return QString::fromUtf8(data);
}

bool NSPasteboard::setPropertyList(const QVariant& plist, const QString& type)
{
    // Checked before serialising to spare the work; setData makes the same test again.
    if (writableData() == nullptr || !mDeclared.contains(type))
        return false;
    const std::optional<QByteArray> data = NSPropertyListSerialization::dataWithPropertyList(plist);
    return data && setData(*data, type);
}

std::optional<QVariant> NSPasteboard::propertyListForType(const QString& type, QString* error) const
{
    const QByteArray data = dataForType(type);
    // Missing data gets its own message here, while errors in parsing are reported by the
    // serializer.
    if (data.isNull()) {
        if (error != nullptr)
            *error = QStringLiteral("no data of type %1").arg(type);
        return std::nullopt;
    }
    return NSPropertyListSerialization::propertyListWithData(data, error);
}

bool NSURLWriteToPasteboard(const QUrl& url, NSPasteboard& pasteboard)
{
    // The type has to be added first because setData refuses undeclared types. Adding rather than
    // declaring keeps what is already on the pasteboard.
    if (!url.isValid() || pasteboard.addTypes({NSURLPboardType}, nullptr) < 0)
        return false;
    return pasteboard.setData(url.toEncoded() + "\r\n", NSURLPboardType);
}

QUrl NSURLFromPasteboard(const NSPasteboard& pasteboard)
{
    const QByteArray data = pasteboard.dataForType(NSURLPboardType);
    // text/uri-list: one URL per line, lines starting with '#' are comments.
    for (const QByteArray& line : data.split('\n')) {
        // Lines end in "\r\n", so splitting at '\n' leaves a '\r' that trimming removes.
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(trimmed, QUrl::StrictMode);
        // Malformed and relative entries are skipped, and the first absolute URL is returned. If
        // there is none, the result is an empty QUrl.
        if (url.isValid() && !url.isRelative())
            return url;
    }
    return {};
}
