// Design codes: a settings dictionary written as text, and read back into a dictionary of strings.
//
// The text form is one line per entry between two marker lines, every line ended by CR LF:
//
//     com.corvane.bookmark.begin;
//     bookmark.colorscheme=12;
//     bookmark.version=1;
//     com.corvane.bookmark.end;
//
// Entries are written in ascending order of their keys compared without regard to case. Nothing
// is escaped or quoted: a key or value holding ";", "=" or a line break does not come back as it
// went in. Published designs are written this way, so the form must not change.
//
// Numbers are written and read without regard to the C or Qt locale. Main thread only.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

class NSUIDesignCodes {
public:
    // The identifier of the marker lines when the caller names none.
    static const QString kDefaultIdentifier; // "com.corvane.bookmark"
    // The title of designs made from text or dictionaries without one.
    static const QString kDefaultTitle; // "Bookmark"

    // "<identifier>.begin;\r\n" and "<identifier>.end;\r\n".
    static QString beginCodeMarker(const QString& identifier);
    static QString endCodeMarker(const QString& identifier);

    // The design-code text of a dictionary. A value is written as its text: a string unchanged,
    // a boolean as 1 or 0, a number in the shortest form that reads back to the same value. An
    // invalid (null) value is reported through the verify log and skipped.
    static QString codeStringFromDictionary(const QVariantMap& dictionary,
                                            const QString& identifier = kDefaultIdentifier);

    // A design read from text (see setCodeString()).
    static NSUIDesignCodes codesWithCodeString(const QString& text,
                                               const QString& title = kDefaultTitle,
                                               const QString& identifier = kDefaultIdentifier);

    // A design whose dictionary is the given one written as text and read back, so that every
    // value becomes a string; title "Bookmark", default identifier.
    static NSUIDesignCodes codesWithCodeDictionary(const QVariantMap& dictionary);

    // An empty design with the default title and identifier.
    NSUIDesignCodes();
    // Sets the identifier and the title, then reads the text.
    NSUIDesignCodes(const QString& text, const QString& title, const QString& identifier);

    const QString& identifier() const { return mIdentifier; }
    void setIdentifier(const QString& identifier) { mIdentifier = identifier; }
    const QString& title() const { return mTitle; }
    void setTitle(const QString& title) { mTitle = title; }

    QString beginCodeMarker() const { return beginCodeMarker(mIdentifier); }
    QString endCodeMarker() const { return endCodeMarker(mIdentifier); }

    // The dictionary written as design-code text with this design's identifier.
    QString codeString() const;

    // The dictionary itself; after a read every key and value is a string.
    QVariantMap& codeDictionary() { return mDictionary; }
    const QVariantMap& codeDictionary() const { return mDictionary; }

    // Reads design-code text into the dictionary. Never fails: a null text (QString()) changes
    // nothing; any other text empties the dictionary first. Line breaks (CR LF, CR, LF) are
    // deleted, not treated as separators; the rest is split at ";" and each piece at "=". A piece
    // of exactly two parts is an entry, both parts kept exactly (spaces too, either may be empty);
    // a later entry replaces an earlier one with the same key; every other piece (marker lines,
    // empty pieces, pieces with two or more "=") is dropped. Markers and identifiers are ignored.
    void setCodeString(const QString& text);

    // Writes the dictionary as text with this design's identifier and reads that text back.
    void setCodeDictionary(const QVariantMap& dictionary);

    // The value for a key, or an invalid QVariant when there is none.
    QVariant objectForKey(const QString& key) const { return mDictionary.value(key); }

    // True when the key is present and its value is greater than `version`: as numbers when
    // both texts are numbers ("16" is more than "8.000000"), otherwise as text, character by
    // character and ignoring case.
    bool isVersionRequiredAndNotMet(const QString& key, const QString& version) const;
    // The same test against `value` written with six digits after the point ("2.000000").
    bool isDoubleValueRequiredAndNotMet(const QString& key, double value) const;
    // True when the key is present and (its value's integer reading is not 0) equals `flag`.
    bool hasBooleanValue(const QString& key, bool flag) const;

    // "<NSUIDesignCodes title:<title>>"
    QString description() const;

    // The text a value is written as in a design code.
    static QString DescriptionOfValue(const QVariant& value);
    // The integer reading of a value: for text, leading white space, an optional sign and the
    // digits up to the first other character (0 when there are none, saturated to 32 bits); for
    // numbers, the number truncated and saturated (NaN gives 0).
    static int32_t IntValueOf(const QVariant& value);

private:
    QString mIdentifier;
    QString mTitle;
    QVariantMap mDictionary;
};

// Link-in function of the module; always true.
bool import_NSUIDesignCodes();
