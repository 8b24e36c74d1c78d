// The settings interface of a bookmark target: the object whose design the bookmarks panel reads
// and sets (the camera view). A target derives from this mix-in beside its QObject base and
// overrides the two basic messages; the rest are built on them and on design codes ("scripts":
// design-code text, see NSUIDesignCodes).
//
// Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// "bookmark.version": the key every settings dictionary carries, with the number 1.
extern const QString NSUIBookmarksPanel_BookmarkMasterVersionString;

class protocol_NSUIBookmarksPanel {
public:
    virtual ~protocol_NSUIBookmarksPanel() = default;

    // The current settings. `everyParameter` asks for every parameter, also of layers that are
    // off. The default is emptySettingsDictionary.
    virtual QVariantMap currentSettingsDictionary(bool everyParameter);
    // Applies settings; YES when they were applied. The default does nothing and answers NO.
    virtual bool setSettingsDictionary(const QVariantMap& settings);

    // A dictionary holding only "bookmark.version" = 1.
    QVariantMap emptySettingsDictionary() const;
    // The design-code text of a dictionary, with the default identifier.
    QString scriptFromDictionary(const QVariantMap& dictionary) const;
    // Reads the text and applies its dictionary of strings.
    bool setSettingsDictionaryScript(const QString& script);
    QString currentSettingsDictionaryScript(bool everyParameter);
    QString currentSettingsDictionaryScript() { return currentSettingsDictionaryScript(false); }
    QString emptySettingsDictionaryScript() const;
    // setSettingsDictionaryScript: with the sender's stringValue; a sender without one is
    // reported (" code : stringSettings") and nothing is applied.
    void takeSettingsDictionaryScriptFrom(QObject* sender);
    // The receiver's setStringValue: with currentSettingsDictionaryScript.
    void pushSettingsDictionaryScriptTo(QObject* receiver);
    bool setSettingsDictionaryStrings(const QVariantMap& strings);
};

// The bookmark target an object is; null for an object that is none (or nil).
protocol_NSUIBookmarksPanel* NSUIBookmarksTargetOf(QObject* object);
