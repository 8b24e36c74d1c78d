// Pasteboards over Qt's MIME data: the general pasteboard over QClipboard, and the pasteboard of
// a drag over the drag's QMimeData.
//
// Types are the platform's type names. Each is carried under one MIME format:
//   NSStringPboardType   "text/plain", UTF-8 (ASCII data set for it is UTF-8 already)
//   NSTIFFPboardType     "image/tiff"; setting TIFF data also offers the picture as "image/png"
//   NSPNGPboardType      "image/png"
//   NSURLPboardType      "text/uri-list" (one URL per line, as Qt and the desktop write it)
//   any other type       the format of exactly that name (the system's own row types)
// Reading TIFF from a pasteboard that has only a PNG (or a picture from another application)
// converts it; a picture that cannot be decoded reads as no data.
//
// Writing follows the platform: declareTypes:owner: clears the pasteboard and says which types
// will come, then setData:forType: (or the string and property-list forms) fills them; data for a
// type that was not declared (or added with addTypes:owner:) is refused. A declared type with no
// data yet is listed by types but has no data. Owners are not asked for data later: every value is
// set at once.
//
// The general pasteboard publishes a fresh QMimeData to the clipboard after each change (the
// clipboard owns it). A drag pasteboard writes into the QMimeData it was made over (whoever starts
// the drag owns it) or only reads a QMimeData it was given as const.
//
// Main thread only.
#pragma once

#include "AppKit/NSGeometry.h"
#include "AppKit/NSObjCRuntime.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>

class QMimeData;

extern const QString NSStringPboardType; // "NSStringPboardType"
extern const QString NSTIFFPboardType;   // "NeXT TIFF v4.0 pasteboard type"
extern const QString NSPNGPboardType;    // "Apple PNG pasteboard type"
extern const QString NSURLPboardType;    // "Apple URL pasteboard type"

extern const QString NSGeneralPboard; // "Apple CFPasteboard general"
extern const QString NSDragPboard;    // "Apple CFPasteboard drag"

class NSPasteboard {
public:
    // The pasteboard of the clipboard, made on first use; lives until the end of the process.
    static NSPasteboard* generalPasteboard();

    // A pasteboard that writes into `mimeData` (not owned; it must outlive the pasteboard).
    explicit NSPasteboard(QMimeData* mimeData);
    // A pasteboard that only reads `mimeData` (not owned): every write is refused.
    explicit NSPasteboard(const QMimeData* mimeData);
    ~NSPasteboard();
    NSPasteboard(const NSPasteboard&) = delete;
    NSPasteboard& operator=(const NSPasteboard&) = delete;

    // NSGeneralPboard or NSDragPboard.
    QString name() const { return mName; }

    // Clears the pasteboard and declares `types`; the new change count (-1 when read-only).
    // `owner` is kept weakly and never asked for data.
    NSInteger declareTypes(const QStringList& types, QObject* owner);
    // Declares more types, keeping the data already set; the change count.
    NSInteger addTypes(const QStringList& types, QObject* owner);
    // Clears the pasteboard; the new change count.
    NSInteger clearContents();
    NSInteger changeCount() const { return mChangeCount; }

    // The types the pasteboard holds or has declared, in declaration order, then the types of
    // MIME formats present that were not declared (formats of another application read as the
    // types above; unknown formats as their own names).
    QStringList types() const;
    // The first of `types` the pasteboard has; a null QString when none.
    QString availableTypeFromArray(const QStringList& types) const;

    // Sets the data of a declared type; NO when the type was not declared or the pasteboard only
    // reads.
    bool setData(const QByteArray& data, const QString& type);
    // The data of a type; a null QByteArray when it holds none.
    QByteArray dataForType(const QString& type) const;
    // Text as UTF-8 data of the type.
    bool setString(const QString& string, const QString& type);
    // The type's data read as UTF-8; a null QString when it holds none.
    QString stringForType(const QString& type) const;
    // A property list as its XML data; NO when it is not a property list or the type was not
    // declared.
    bool setPropertyList(const QVariant& plist, const QString& type);
    // The property list of the type's data; nullopt when it holds none or it does not read as a
    // property list (the reason, for outside data, goes to `error`).
    std::optional<QVariant> propertyListForType(const QString& type,
                                                QString* error = nullptr) const;

    // The MIME data read by this pasteboard now (the clipboard's for the general pasteboard).
    const QMimeData* mimeData() const;

    // The MIME format that carries a type.
    static QString mimeFormatForType(const QString& type);
    // The type carried by a MIME format.
    static QString typeForMimeFormat(const QString& format);

private:
    NSPasteboard(); // the general pasteboard
    QMimeData* writableData();
    void publish();

    QString mName;
    // The general pasteboard stages its content here and publishes copies.
    std::unique_ptr<QMimeData> mStaged;
    QMimeData* mWritable = nullptr;
    const QMimeData* mReadOnly = nullptr;
    QStringList mDeclared;
    QPointer<QObject> mOwner;
    NSInteger mChangeCount = 0;
};

// [url writeToPasteboard:]: adds NSURLPboardType when it is not declared and sets the URL; NO
// for an invalid URL or a read-only pasteboard.
bool NSURLWriteToPasteboard(const QUrl& url, NSPasteboard& pasteboard);
// [NSURL URLFromPasteboard:]: the first valid URL of NSURLPboardType; an empty QUrl when there
// is none.
QUrl NSURLFromPasteboard(const NSPasteboard& pasteboard);
