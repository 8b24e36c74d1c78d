// One download of an Atom feed: fetched over HTTP(S), parsed off the main thread, and handed to
// its requester on the main thread.
//
// backgroundGet() starts the transfer and returns at once. When the document has arrived and
// parses, the reply target is sent the reply action (a selector of one argument, the request) on
// the main thread; `atomFeed()` then holds the feed. No reply comes when the download or the
// parse fails: the failure is written to the debug log (one line: the address and the reason)
// and the request deletes itself. A download fails when:
// - the address is not an absolute http or https URL (no request is made at all);
// - the transfer is silent for longer than the transfer timeout, or takes longer than the total
//   timeout, or sends more than the byte cap (64 MiB);
// - it redirects more than the redirect limit, or to a less safe scheme;
// - the answer is not a 2xx status, is empty, or does not parse (ATOM_FEED::initWithData).
//
// Ownership: the request is a child of its reply target, so a target that dies takes its
// requests with it: their transfers are aborted and their replies never sent. The target owns the
// request once replied to and deletes it when done (deleteLater). Main thread only.
#pragma once

#include "AppKit/NSObjCRuntime.h"
#include "designs/ATOM_FEED.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkReply;
template <typename T>
class QFutureWatcher;

class HTTP_GET_ATOM_FEED : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int transferTimeoutMs = 30'000; // longest silence
        int totalTimeoutMs = 300'000;   // longest whole transfer
        qint64 maxBytes = 64 << 20;
        int maxRedirects = 5;
    };
    // The limits of requests started from now on (tests shorten them).
    static Limits& DefaultLimits();

    // Starts a download of `atom_feed_url`; null (reported " code : atom_feed_url") when the
    // address is not an http or https URL, and null (" code : replyTarget") without a target.
    static HTTP_GET_ATOM_FEED* backgroundGet(const QString& atom_feed_url, QObject* replyTarget,
                                             const SEL& replyAction);

    ~HTTP_GET_ATOM_FEED() override;

    // The downloaded feed once replied; null before.
    ATOM_FEED* atomFeed() const { return mFeed.get(); }
    const QUrl& feedURL() const { return mFeedURL; }

private:
    HTTP_GET_ATOM_FEED(const QUrl& url, QObject* replyTarget, const SEL& replyAction);

    void Start();
    void OnReadyRead();
    void OnFinished();
    void OnParsed();
    // Logs the failure once, stops everything and deletes the request later.
    void Fail(const QString& reason);
    void StopTransfer();

    QUrl mFeedURL;
    QPointer<QObject> mReplyTarget;
    SEL mReplyAction;
    Limits mLimits;
    QNetworkReply* mReply = nullptr;
    QByteArray mBody;
    QTimer mSilence;
    QTimer mDeadline;
    struct ParseResult {
        std::shared_ptr<ATOM_FEED> feed;
        QString error;
    };
    QFutureWatcher<ParseResult>* mParse = nullptr;
    std::shared_ptr<ATOM_FEED> mFeed;
    bool mDone = false;
};

// Link-in function of the module; always true.
bool import_HTTP_GET_ATOM_FEED();
