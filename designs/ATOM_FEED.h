// Atom feeds of designs: one parsed document (ATOM_FEED) and its entries (ATOM_FEED_ITEM).
//
// An entry is its title and its content text. Entries are also what the design feeds keep in the
// user defaults, archived under the class name "ATOM_FEED_ITEM" with the keys
// "atom_feed_entry_title" and "atom_feed_entry_content": caches written by one version are read
// by the next, so the name and keys never change.
#pragma once

#include "AppKit/NSKeyedArchiver.h"
#include "CoreX/CoreXMLTree.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class ATOM_FEED_ITEM {
public:
    // What a missing title or content is stored as.
    static const QString kEmptyTitle;   // "<empty-title>"
    static const QString kEmptyContent; // "<empty-content>"
    static const QString kTitleKey;     // "atom_feed_entry_title"
    static const QString kContentKey;   // "atom_feed_entry_content"

    // No title and no content (null strings) until set.
    ATOM_FEED_ITEM() = default;
    static ATOM_FEED_ITEM newsItemWith(const QString& title, const QString& content);

    const QString& title() const { return mTitle; }
    const QString& content() const { return mContent; }
    // A null string stores the placeholder.
    void setTitle(const QString& title);
    void setContent(const QString& content);

    // Keyed coding. A missing key decodes as its placeholder; a key holding anything but a
    // string refuses the item (and with it the archive).
    void encodeWithCoder(NSCoder& coder) const;
    static std::optional<ATOM_FEED_ITEM> initWithCoder(const NSCoder& coder);
    // Makes the class known to keyed archives (once; any thread).
    static void registerCodingClass();

    friend bool operator==(const ATOM_FEED_ITEM& a, const ATOM_FEED_ITEM& b)
    {
        return a.mTitle == b.mTitle && a.mContent == b.mContent;
    }

private:
    QString mTitle;
    QString mContent;
};
Q_DECLARE_METATYPE(ATOM_FEED_ITEM)

class ATOM_FEED {
public:
    // What a downloaded feed may be: 64 MiB, and nodes enough for that many bytes of entries
    // (every "&lt;br /&gt;" of a design code counts as four).
    static CoreXMLLimits FeedLimits();

    // The parsed document; null when the bytes are not a well-formed XML document within
    // FeedLimits(), with "RSSParseFailed: The XML parser could not parse the RSS data." and the
    // reason in `error` when given, else in one log line. The bytes are not kept.
    static std::unique_ptr<ATOM_FEED> initWithData(const QByteArray& data,
                                                   QString* error = nullptr);

    // True when the root element is the Atom feed element ("feed" in any case, or a prefixed
    // name whose prefix the element binds to the Atom namespace).
    bool hasFeedElement() const;
    // Entry title -> entry (QVariant of ATOM_FEED_ITEM); a later entry with the same title
    // replaces an earlier one. Empty, logged, without a feed element.
    QVariantMap feedEntries() const;
    // The same entries in document order, duplicates kept.
    QList<ATOM_FEED_ITEM> newsItems() const;
    // The text of the feed's own title element, or a null string.
    QString titleText() const;

    // `text` with every "<br />" and then every "<br>" (any case) replaced by a line feed; null
    // for null.
    static QString stringWith_BR_ElementsConvertedTo_CRLF(const QString& text);

private:
    ATOM_FEED() = default;

    // The feed element, and the prefix ("" or "atom:") its own names carry.
    CoreXMLTree FeedElement(std::string& prefix) const;

    std::unique_ptr<CoreXMLDocument> mDocument;
};

// Link-in function of the module; always true.
bool import_ATOM_FEED();
