/*
 * Turns the settings messages that deal in text and controls into calls of two virtual ones:
 * script text is parsed into design codes whose dictionary goes to setSettingsDictionary, and the
 * dictionary from currentSettingsDictionary goes back through codes to text. A target that
 * overrides those two therefore gets the script and control messages working on its own settings.
 */
#include "designs/protocol_NSUIBookmarksPanel.h"

#include "AppKit/NSObjCRuntime.h"
#include "CocoaX/CocoaXVerify.h"
#include "designs/NSUIDesignCodes.h"

const QString NSUIBookmarksPanel_BookmarkMasterVersionString = QStringLiteral("bookmark.version");

QVariantMap protocol_NSUIBookmarksPanel::currentSettingsDictionary(bool /*everyParameter*/)
{
    return emptySettingsDictionary();
}

bool protocol_NSUIBookmarksPanel::setSettingsDictionary(const QVariantMap& /*settings*/)
{
    return false;
}

QVariantMap protocol_NSUIBookmarksPanel::emptySettingsDictionary() const
{
    return {{NSUIBookmarksPanel_BookmarkMasterVersionString, 1}};
}

QString protocol_NSUIBookmarksPanel::scriptFromDictionary(const QVariantMap& dictionary) const
{
    return NSUIDesignCodes::codesWithCodeDictionary(dictionary).codeString();
}

bool protocol_NSUIBookmarksPanel::setSettingsDictionaryScript(const QString& script)
{
    return setSettingsDictionary(NSUIDesignCodes::codesWithCodeString(script).codeDictionary());
}

QString protocol_NSUIBookmarksPanel::currentSettingsDictionaryScript(bool everyParameter)
{
    return scriptFromDictionary(currentSettingsDictionary(everyParameter));
}

QString protocol_NSUIBookmarksPanel::emptySettingsDictionaryScript() const
{
    return scriptFromDictionary(emptySettingsDictionary());
}

void protocol_NSUIBookmarksPanel::takeSettingsDictionaryScriptFrom(QObject* sender)
{
    // Stays null unless the sender answers stringValue, and null is what the check below reports.
    // An empty text that is not null passes and goes on to be parsed.
    QString stringSettings;
    if (respondsToSelector(sender, SEL("stringValue")))
        stringSettings = performSelector(sender, SEL("stringValue")).toString();
    if (!CocoaXVerifyText(!stringSettings.isNull(), " code : stringSettings"))
        return;
    setSettingsDictionaryScript(stringSettings);
}

void protocol_NSUIBookmarksPanel::pushSettingsDictionaryScriptTo(QObject* receiver)
{
    const QString stringSettings = currentSettingsDictionaryScript();
    if (!CocoaXVerifyText(!stringSettings.isNull(), " code : stringSettings"))
        return;
    performSelector(receiver, SEL("setStringValue:"), QVariant(stringSettings));
}

bool protocol_NSUIBookmarksPanel::setSettingsDictionaryStrings(const QVariantMap& strings)
{
    // The values go on as they are, so an override of setSettingsDictionary has to cope with text
    // as well as numbers.
    return setSettingsDictionary(strings);
}

protocol_NSUIBookmarksPanel* NSUIBookmarksTargetOf(QObject* object)
{
    // A cross-cast from the QObject base to the mix-in beside it, which needs run-time type
    // information.
    return dynamic_cast<protocol_NSUIBookmarksPanel*>(object);
}
