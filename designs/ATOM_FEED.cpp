/*
 * Parses an Atom document once and reads entries from the kept tree on demand. The readers start
 * from FeedElement, which finds the root and the prefix that its children's names must carry.
 * newsItems builds an ATOM_FEED_ITEM from each matching child, and feedEntries indexes that list
 * by title. Items also convert themselves to and from keyed archives, for which import_ATOM_FEED
 * registers the class.
 */
#include "designs/ATOM_FEED.h"

#include "CoreX/CoreMachDebug.h"

#include <mutex>
#include <string>

const QString ATOM_FEED_ITEM::kEmptyTitle = QStringLiteral("<empty-title>");
const QString ATOM_FEED_ITEM::kEmptyContent = QStringLiteral("<empty-content>");
const QString ATOM_FEED_ITEM::kTitleKey = QStringLiteral("atom_feed_entry_title");
const QString ATOM_FEED_ITEM::kContentKey = QStringLiteral("atom_feed_entry_content");

ATOM_FEED_ITEM ATOM_FEED_ITEM::newsItemWith(const QString& title, const QString& content)
{
    ATOM_FEED_ITEM item;
    item.setTitle(title);
    item.setContent(content);
    return item;
}

void ATOM_FEED_ITEM::setTitle(const QString& title)
{
    // The test is for null, not for empty: an empty string that is not null is stored as it is.
    mTitle = title.isNull() ? kEmptyTitle : title;
}

void ATOM_FEED_ITEM::setContent(const QString& content)
{
    mContent = content.isNull() ? kEmptyContent : content;
}

void ATOM_FEED_ITEM::encodeWithCoder(NSCoder& coder) const
{
    // A field that was never set goes out as an invalid variant, not as an empty string, so it
    // stays distinct from a real empty title.
    coder.encodeObject(mTitle.isNull() ? QVariant() : QVariant(mTitle), kTitleKey);
    coder.encodeObject(mContent.isNull() ? QVariant() : QVariant(mContent), kContentKey);
}

std::optional<ATOM_FEED_ITEM> ATOM_FEED_ITEM::initWithCoder(const NSCoder& coder)
{
    const QVariant title = coder.decodeObjectForKey(kTitleKey);
    const QVariant content = coder.decodeObjectForKey(kContentKey);
    // The type is checked here because toString() would quietly turn a number into text. An
    // invalid variant passes, since it stands for a missing key.
    for (const QVariant* value : {&title, &content}) {
        if (value->isValid() && value->metaType().id() != QMetaType::QString) {
            coder.failWithError(QStringLiteral("an ATOM_FEED_ITEM field that is not a string"));
            return std::nullopt;
        }
    }
    ATOM_FEED_ITEM item;
    // Going through the setters turns the null string of a missing key into the placeholder.
    item.setTitle(title.isValid() ? title.toString() : QString());
    item.setContent(content.isValid() ? content.toString() : QString());
    return item;
}

void ATOM_FEED_ITEM::registerCodingClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        NSKeyedArchiverRegisterClass<ATOM_FEED_ITEM>(QStringLiteral("ATOM_FEED_ITEM"));
    });
}

namespace {

const char* const kAtomNamespace = "http://www.w3.org/2005/Atom";

QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CoreXMLLimits ATOM_FEED::FeedLimits()
{
    CoreXMLLimits limits;
    // This is 67,108,864 bytes, so maxNodes below comes to 16,777,216 + 1,024 = 16,778,240.
    limits.maxBytes = 64u << 20;
    limits.maxDepth = 64;
    // The densest text a feed carries, a run of references like "&lt;", is a node every four
    // bytes; runs cost nothing until they are walked, which the reader never does.
    limits.maxNodes = limits.maxBytes / 4 + 1024;
    return limits;
}

std::unique_ptr<ATOM_FEED> ATOM_FEED::initWithData(const QByteArray& data, QString* error)
{
    std::string why;
    std::unique_ptr<CoreXMLDocument> document = CoreXMLDocument::CreateFromData(
        data.constData(), static_cast<size_t>(data.size()), true, FeedLimits(), &why);
    if (document == nullptr) {
        const QString text =
            QStringLiteral("RSSParseFailed: The XML parser could not parse the RSS data. (%1)")
                .arg(QString::fromStdString(why));
        // The reason goes either to the caller or to the log, so a caller that passes `error` has
        // to report it itself.
        if (error != nullptr)
            *error = text;
        else
            CoreMachDebugLog("%s\n", text.toUtf8().constData());
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique here.
    auto feed = std::unique_ptr<ATOM_FEED>(new ATOM_FEED());
    feed->mDocument = std::move(document);
    return feed;
}

CoreXMLTree ATOM_FEED::FeedElement(std::string& prefix) const
{
    // Cleared first and set again only on the prefixed success path, so a failed lookup leaves no
    // stale prefix with the caller.
    prefix.clear();
    const CoreXMLTree root =
        CoreXMLTree(mDocument->Root()).GetChild(0, kCFXMLNodeTypeElement, nullptr);
    std::string name;
    if (!root.IsValid() || !root.GetNodeValue(name))
        return {};
    // An unprefixed root is accepted by its name alone, and the prefix stays empty.
    if (root.IsNodeValue("feed"))
        return root;
    // "atom:feed", its prefix bound to the Atom namespace by the element itself.
    const size_t colon = name.find(':');
    if (colon == std::string::npos)
        return {};
    // For "atom:feed" the colon is at 4, so candidate is "atom:" and the binding looked up is
    // "xmlns:atom". The colon stays in the prefix so that callers can put it straight before a
    // name.
    const std::string candidate = name.substr(0, colon + 1);
    std::string uri;
    const std::string binding = "xmlns:" + name.substr(0, colon);
    if (!root.IsNodeValue((candidate + "feed").c_str()) || !root.HasAttribute(binding.c_str()) ||
        !root.GetAttribute(binding.c_str(), uri) || uri != kAtomNamespace)
        return {};
    prefix = candidate;
    return root;
}

bool ATOM_FEED::hasFeedElement() const
{
    std::string prefix;
    return FeedElement(prefix).IsValid();
}

QList<ATOM_FEED_ITEM> ATOM_FEED::newsItems() const
{
    QList<ATOM_FEED_ITEM> items;
    std::string prefix;
    const CoreXMLTree atomFeed = FeedElement(prefix);
    if (!CoreVerify(atomFeed.IsValid()))
        return items;
    // With the prefix "atom:" these become "atom:entry", "atom:title" and "atom:content". Children
    // must carry the root's own prefix to match.
    const std::string entryName = prefix + "entry";
    const std::string titleName = prefix + "title";
    const std::string contentName = prefix + "content";
    std::string text;
    // Entries are walked as siblings, so that a feed of n entries costs n steps, not n * n.
    for (CoreXMLTree child = atomFeed.GetChild(0, kCFXMLNodeTypeElement, nullptr); child.IsValid();
         child = child.GetNextElement()) {
        if (!child.IsNodeValue(entryName.c_str()))
            continue;
        // Declared inside the loop so that nothing carries over from the previous entry. If the
        // title is not found it stays null, and newsItemWith stores the placeholder.
        QString title;
        if (child.GetElementChildTextValue(titleName.c_str(), 0, text))
            title = Utf8(text);
        QString content;
        if (child.HasElement(contentName.c_str()) &&
            child.GetElementEntityText(contentName.c_str(), 0, text))
            content = stringWith_BR_ElementsConvertedTo_CRLF(Utf8(text));
        items.append(ATOM_FEED_ITEM::newsItemWith(title, content));
    }
    return items;
}

QVariantMap ATOM_FEED::feedEntries() const
{
    QVariantMap entries;
    // Entries without a title share the placeholder as their key, so the last of them is the one
    // kept. The map is sorted by title, not in document order.
    for (const ATOM_FEED_ITEM& item : newsItems())
        entries.insert(item.title(), QVariant::fromValue(item));
    return entries;
}

QString ATOM_FEED::titleText() const
{
    std::string prefix;
    const CoreXMLTree atomFeed = FeedElement(prefix);
    std::string text;
    // Unlike newsItems, this treats a missing feed element as an ordinary case and reports
    // nothing.
    if (!atomFeed.IsValid() || !atomFeed.HasElement((prefix + "title").c_str()) ||
        !atomFeed.GetElementChildTextValue((prefix + "title").c_str(), 0, text))
        return {};
    return Utf8(text);
}

QString ATOM_FEED::stringWith_BR_ElementsConvertedTo_CRLF(const QString& text)
{
    if (text.isNull())
        return {};
    QString converted = text;
    // Each match becomes a single line feed with no carriage return, despite the method's name.
    converted.replace(QStringLiteral("<br />"), QStringLiteral("\n"), Qt::CaseInsensitive);
    converted.replace(QStringLiteral("<br>"), QStringLiteral("\n"), Qt::CaseInsensitive);
    return converted;
}

bool import_ATOM_FEED()
{
    // Registration goes through call_once, so calling this repeatedly is harmless.
    ATOM_FEED_ITEM::registerCodingClass();
    return true;
}
