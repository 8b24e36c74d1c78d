/*
 * Downloads a feed, parses it on a worker and replies to the target through its selector. Start
 * launches the transfer and two timers, OnReadyRead gathers the body, OnFinished checks the answer
 * and queues the parse, and OnParsed stores the feed and sends the action. Failures after the
 * start meet in Fail. Fail and OnParsed set mDone, which makes later callbacks return early, so a
 * request ends once.
 */
#include "designs/HTTP_GET_ATOM_FEED.h"

#include "CoreX/CoreMachDebug.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

// One manager for the main thread, owned by the application.
QNetworkAccessManager* Manager()
{
    // The QPointer turns null when the application object destroys the manager, so a later
    // application gets a new one. Without an application the result is null and backgroundGet
    // refuses.
    static QPointer<QNetworkAccessManager> manager;
    if (manager.isNull() && QCoreApplication::instance() != nullptr)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager.data();
}

} // namespace

HTTP_GET_ATOM_FEED::Limits& HTTP_GET_ATOM_FEED::DefaultLimits()
{
    // The constructor copies these into mLimits, so a change here does not affect requests already
    // running.
    static Limits limits;
    return limits;
}

HTTP_GET_ATOM_FEED* HTTP_GET_ATOM_FEED::backgroundGet(const QString& url, QObject* replyTarget,
                                                      const SEL& replyAction)
{
    const QUrl atom_feed_url(url, QUrl::StrictMode);
    // QUrl lower-cases the scheme, so "HTTP" passes too. The host test rejects addresses such as
    // "http:feed", which have a scheme but no server.
    const bool usable = atom_feed_url.isValid() && !atom_feed_url.host().isEmpty() &&
                        (atom_feed_url.scheme() == u"http" || atom_feed_url.scheme() == u"https");
    if (!CoreX::Detail::VerifyCheck(usable, __func__, __FILE__, __LINE__,
                                    " code : atom_feed_url") ||
        !CoreVerify(replyTarget != nullptr) || !CoreVerify(Manager()))
        return nullptr;
    auto* request = new HTTP_GET_ATOM_FEED(atom_feed_url, replyTarget, replyAction);
    request->Start();
    return request;
}

HTTP_GET_ATOM_FEED::HTTP_GET_ATOM_FEED(const QUrl& url, QObject* replyTarget,
                                       const SEL& replyAction)
    : QObject(replyTarget), mFeedURL(url), mReplyTarget(replyTarget), mReplyAction(replyAction),
      mLimits(DefaultLimits())
{
}

HTTP_GET_ATOM_FEED::~HTTP_GET_ATOM_FEED()
{
    StopTransfer();
    if (mParse != nullptr) {
        // A parse still running finishes on its worker and is dropped there: the watcher goes
        // with the request, so nothing reaches the target.
        mParse->disconnect(this);
    }
}

void HTTP_GET_ATOM_FEED::Start()
{
    QNetworkRequest request(mFeedURL);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(mLimits.maxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(mLimits.transferTimeoutMs);
    mReply = Manager()->get(request);
    mReply->setParent(this);
    connect(mReply, &QNetworkReply::readyRead, this, &HTTP_GET_ATOM_FEED::OnReadyRead);
    connect(mReply, &QNetworkReply::finished, this, &HTTP_GET_ATOM_FEED::OnFinished);
    connect(mReply, &QNetworkReply::metaDataChanged, this, [this] {
        // Arriving headers count as activity. An announced length over the cap fails the request
        // before its body is gathered; OnReadyRead still enforces the cap when no length is
        // announced.
        mSilence.start();
        const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > mLimits.maxBytes)
            Fail(QStringLiteral("announces %1 bytes, more than %2")
                     .arg(length.toLongLong())
                     .arg(mLimits.maxBytes));
    });

    mSilence.setSingleShot(true);
    mSilence.setInterval(mLimits.transferTimeoutMs);
    connect(&mSilence, &QTimer::timeout, this,
            [this] { Fail(QStringLiteral("no data for %1 ms").arg(mLimits.transferTimeoutMs)); });
    mSilence.start();
    // This timer is not restarted by arriving data, so a server that trickles bytes and keeps
    // resetting mSilence is still cut off.
    mDeadline.setSingleShot(true);
    mDeadline.setInterval(mLimits.totalTimeoutMs);
    connect(&mDeadline, &QTimer::timeout, this, [this] {
        Fail(QStringLiteral("not complete after %1 ms").arg(mLimits.totalTimeoutMs));
    });
    mDeadline.start();
}

void HTTP_GET_ATOM_FEED::OnReadyRead()
{
    if (mDone || mReply == nullptr)
        return;
    mSilence.start();
    // One byte beyond the room is requested to detect an overrun. With a cap of 100 and 90 bytes
    // held, room is 10: reading 11 fails the request, while 10 fit exactly.
    const qint64 room = mLimits.maxBytes - mBody.size();
    const QByteArray chunk = mReply->read(room + 1);
    if (chunk.size() > room) {
        Fail(QStringLiteral("more than %1 bytes").arg(mLimits.maxBytes));
        return;
    }
    mBody += chunk;
}

void HTTP_GET_ATOM_FEED::OnFinished()
{
    if (mDone || mReply == nullptr)
        return;
    // Takes in what is still unread before the result is judged. This may call Fail, which clears
    // mReply, so mDone must be checked again before mReply is used below.
    OnReadyRead();
    if (mDone)
        return;
    if (mReply->error() != QNetworkReply::NoError) {
        Fail(mReply->errorString());
        return;
    }
    // A missing status attribute reads as 0 and is refused. A 204 passes here but fails below for
    // its empty body.
    const int status = mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        Fail(QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    // The body is taken out first because StopTransfer clears mBody. StopTransfer also ends both
    // timers, so the parse has no time limit.
    QByteArray body = std::exchange(mBody, QByteArray());
    StopTransfer();
    if (body.isEmpty()) {
        Fail(QStringLiteral("ATOMNoData: Unknown error."));
        return;
    }
    // The parse runs on a worker; the body moves there and is freed when it is parsed.
    mParse = new QFutureWatcher<ParseResult>(this);
    // Connected before setFuture, so that a parse that ends quickly is not missed. The lambda
    // captures the body and not the request, which may be deleted while the worker runs.
    connect(mParse, &QFutureWatcher<ParseResult>::finished, this, &HTTP_GET_ATOM_FEED::OnParsed);
    mParse->setFuture(QtConcurrent::run([body = std::move(body)] {
        ParseResult result;
        result.feed = ATOM_FEED::initWithData(body, &result.error);
        return result;
    }));
}

void HTTP_GET_ATOM_FEED::OnParsed()
{
    if (mDone)
        return;
    // result() returns a copy, which is why ParseResult holds the feed by shared_ptr.
    ParseResult result = mParse->result();
    if (result.feed == nullptr) {
        Fail(result.error);
        return;
    }
    // The state is complete before the action runs, because the target reads atomFeed() there and
    // may dispose of the request. No member is touched after that call.
    mDone = true;
    mFeed = std::move(result.feed);
    if (mReplyTarget.isNull()) {
        deleteLater();
        return;
    }
    // The target owns the request from here on.
    performSelector(mReplyTarget.data(), mReplyAction, this);
}

void HTTP_GET_ATOM_FEED::Fail(const QString& reason)
{
    if (mDone)
        return;
    mDone = true;
    // User name and password are removed from the address before it is logged.
    CoreMachDebugLog("HTTP_GET_ATOM_FEED: %s: %s\n",
                     mFeedURL.toDisplayString(QUrl::RemoveUserInfo).toUtf8().constData(),
                     reason.toUtf8().constData());
    StopTransfer();
    // Deletion is deferred because Fail runs inside signals of the reply and of the timers, which
    // are members of this object.
    deleteLater();
}

void HTTP_GET_ATOM_FEED::StopTransfer()
{
    mSilence.stop();
    mDeadline.stop();
    if (mReply != nullptr) {
        // mReply is cleared and disconnected before abort(), since abort() emits finished and
        // would otherwise re-enter OnFinished. A second call finds null and skips this block.
        QNetworkReply* reply = std::exchange(mReply, nullptr);
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    mBody.clear();
}

bool import_HTTP_GET_ATOM_FEED()
{
    return import_ATOM_FEED();
}
