/*
 * Downloads feeds from a local server and checks which outcomes reach the target and which leave a
 * log line instead. The server answers from the test's own event loop, so nothing moves unless a
 * test turns that loop with SpinUntil. A request is finished when its QPointer goes null, whether
 * the target deleted it or it failed. The log is read before and after a request, and just the
 * added part is judged. The fixture lowers limits shared by the whole process and puts them back
 * afterwards.
 */
#include "designs/HTTP_GET_ATOM_FEED.h"

#include "FeedTestServer.h"
#include "TestSupport.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// XDG_STATE_HOME must be set before this is called, since the path is built directly from what
// getenv returns.
std::string LogText()
{
    return TessamoTest::ReadFile(std::string(std::getenv("XDG_STATE_HOME")) + "/Tessamo.log");
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// B comes before A on purpose: the map of entries sorts its keys, so the test expects A, B.
const QByteArray kFeed = "<?xml version='1.0'?><feed xmlns='http://www.w3.org/2005/Atom'>"
                         "<entry><title>B</title><content>b=1;</content></entry>"
                         "<entry><title>A</title><content>a=1;</content></entry></feed>";

} // namespace

// Records replies and owns the requests it is given, as a feed does.
class ReplyRecorder : public QObject {
    Q_OBJECT
public:
    // Called by name through SEL("replied:"), which is why it is Q_INVOKABLE and takes a plain
    // QObject. The count goes up before the cast is checked, so a reply of the wrong type still
    // shows as a reply, with no entries.
    Q_INVOKABLE void replied(QObject* request)
    {
        auto* get = qobject_cast<HTTP_GET_ATOM_FEED*>(request);
        ++replies;
        if (get != nullptr && get->atomFeed() != nullptr)
            entries = get->atomFeed()->feedEntries();
        // Deferred because the request may still be running its own code when it calls this. The
        // tests wait for this deletion.
        request->deleteLater();
    }
    int replies = 0;
    QVariantMap entries;
};

namespace {

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // DefaultLimits() returns a reference to shared settings, so the old values must be copied
        // before they are changed.
        mSaved = HTTP_GET_ATOM_FEED::DefaultLimits();
        HTTP_GET_ATOM_FEED::DefaultLimits().transferTimeoutMs = 400;
        HTTP_GET_ATOM_FEED::DefaultLimits().totalTimeoutMs = 8000;
        // 2 << 20 is 2097152, the number expected in the log line for "/endless".
        HTTP_GET_ATOM_FEED::DefaultLimits().maxBytes = 2 << 20;
    }
    void TearDown() override { HTTP_GET_ATOM_FEED::DefaultLimits() = mSaved; }

    HTTP_GET_ATOM_FEED::Limits mSaved;
};

TEST_F(DownloadTest, OnlyWholeTwoHundredRepliesThatParseAreReplies)
{
    // A freshly built Limits keeps the built-in 64 MiB, whatever SetUp wrote to the shared
    // defaults.
    EXPECT_EQ(HTTP_GET_ATOM_FEED::Limits().maxBytes, 64 << 20);
    FeedTestServer server;
    using Route = FeedTestServer::Route;
    server.set("/ok", {Route::Answer, 200, kFeed});
    // The error replies carry a feed that would parse, so it is the status that must refuse them.
    server.set("/404", {Route::Answer, 404, kFeed});
    server.set("/500", {Route::Answer, 500, kFeed});
    server.set("/stall", {Route::Stall, 0, {}, 0});
    // The server sends "<feed>" and then blocks of 262144 bytes without end. Eight blocks and
    // those six bytes make 2097158, just over the limit.
    server.set("/endless", {Route::Endless, 0, {}, 0});
    server.set("/loop", {Route::RedirectToSelf, 0, {}, 0});
    server.set("/html", {Route::Answer, 200, "<html><body>Maintenance & more"});
    server.set("/empty", {Route::Answer, 200, ""});
    struct Case {
        const char* path;
        bool replied;
        const char* reason; // in the log line
    };
    // An empty reason matches any text, so those rows check the address and the number of lines
    // but not the wording.
    const Case cases[] = {
        {"/ok", true, ""},
        {"/404", false, ""},
        {"/500", false, ""},
        {"/stall", false, ""},
        {"/endless", false, "more than 2097152 bytes"},
        {"/loop", false, ""},
        {"/html", false, "RSSParseFailed"},
        {"/empty", false, "ATOMNoData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string url = server.url(c.path).toStdString();
        // The length of the log so far marks where this request's output begins.
        const std::string before = LogText();
        ReplyRecorder target;
        QPointer<HTTP_GET_ATOM_FEED> request =
            HTTP_GET_ATOM_FEED::backgroundGet(server.url(c.path), &target, SEL("replied:"));
        ASSERT_TRUE(request);
        // Every outcome releases the request: replied and deleted by the target, or failed.
        EXPECT_TRUE(SpinUntil([&] { return request.isNull(); }));
        EXPECT_EQ(target.replies, c.replied ? 1 : 0);
        const std::string logged = LogText().substr(before.size());
        if (c.replied) {
            EXPECT_EQ(target.entries.keys(),
                      (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
            EXPECT_EQ(logged.find(url), std::string::npos);
        } else {
            // One line, and only one, for the failure: the address and the reason.
            EXPECT_EQ(CountOf(logged, "\n"), 1) << logged;
            EXPECT_EQ(CountOf(logged, "HTTP_GET_ATOM_FEED: " + url + ": "), 1) << logged;
            EXPECT_NE(logged.find(c.reason), std::string::npos) << logged;
        }
        // Lets work in the shared thread pool finish, so that it cannot run on into the next case.
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
        // The server does not close a stalled connection itself, so reaching zero there means the
        // client closed it.
        EXPECT_TRUE(SpinUntil([&] { return server.connections() == 0; }))
            << "the transfer was not closed";
    }
    // A second hit proves that the redirect was followed before the request gave up.
    EXPECT_GE(server.hits("/loop"), 2);
}

TEST_F(DownloadTest, AddressesThatAreNotHttpStartNothing)
{
    ReplyRecorder target;
    const char* addresses[] = {
        "",        "not a url",           "ftp://127.0.0.1/feed", "file:///etc/passwd",
        "http://", "javascript:alert(1)", "//127.0.0.1/feed"};
    for (const char* address : addresses) {
        const std::string before = LogText();
        EXPECT_EQ(
            HTTP_GET_ATOM_FEED::backgroundGet(QString::fromUtf8(address), &target, SEL("replied:")),
            nullptr)
            << address;
        EXPECT_NE(LogText().substr(before.size()).find(" code : atom_feed_url"), std::string::npos);
    }
    EXPECT_TRUE(target.children().isEmpty());
    // The address is fine here; the null target alone is enough to refuse the request.
    EXPECT_EQ(HTTP_GET_ATOM_FEED::backgroundGet(QStringLiteral("http://127.0.0.1/"), nullptr,
                                                SEL("replied:")),
              nullptr);
}

TEST_F(DownloadTest, ATargetThatDiesTakesItsRequestAndIsNeverCalled)
{
    FeedTestServer server;
    // The 300 ms delay leaves time to delete the target before the answer, and stays below the 400
    // ms transfer timeout so that the timeout is not what ends the request.
    server.set("/slow", {FeedTestServer::Route::Answer, 200, kFeed, 300});
    auto* target = new ReplyRecorder();
    QPointer<HTTP_GET_ATOM_FEED> request =
        HTTP_GET_ATOM_FEED::backgroundGet(server.url("/slow"), target, SEL("replied:"));
    ASSERT_TRUE(request);
    // Waits until the server has seen the request, so the target dies during a transfer and not
    // before it.
    SpinUntil([&] { return server.hits("/slow") == 1; });
    delete target;
    // Checked without turning the event loop: the request must go together with its target, not
    // later.
    EXPECT_TRUE(request.isNull());
    // The answer comes to a closed connection; nothing is delivered anywhere.
    SpinUntil([] { return false; }, 600);
    EXPECT_TRUE(SpinUntil([&] { return server.connections() == 0; }));
}

} // namespace

#include "HTTP_GET_ATOM_FEEDTest.moc"
