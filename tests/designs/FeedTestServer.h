// A small HTTP server on 127.0.0.1 for the feed tests: each path answers as its route says.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>

class FeedTestServer {
public:
    struct Route {
        enum Kind { Answer, Stall, Endless, RedirectToSelf } kind = Answer;
        int status = 200;
        QByteArray body;
        int delayMs = 0; // before answering
    };

    FeedTestServer()
    {
        QObject::connect(&mServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = mServer.nextPendingConnection()) {
                socket->setParent(&mServer);
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { OnRead(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        mServer.listen(QHostAddress::LocalHost, 0);
    }

    void set(const QByteArray& path, const Route& route) { mRoutes[path] = {route}; }
    // The n-th request of `path` answers with the n-th route (the last one answers the rest).
    void setSequence(const QByteArray& path, const QList<Route>& routes) { mRoutes[path] = routes; }
    QString url(const QByteArray& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2")
            .arg(mServer.serverPort())
            .arg(QString::fromLatin1(path));
    }
    int hits(const QByteArray& path) const { return mHits.value(path); }
    // Open connections that carried a request (an aborted download closes its own). A
    // connection the client opened ahead and never used is its manager's business: it may sit
    // idle in the manager's pool, and a loaded machine leaves one behind now and then.
    int connections() const
    {
        const QList<QTcpSocket*> sockets = mServer.findChildren<QTcpSocket*>();
        return int(std::count_if(sockets.begin(), sockets.end(), [](const QTcpSocket* socket) {
            return socket->property(kAsked).toBool();
        }));
    }

private:
    static constexpr const char* kAsked = "tessamoAsked";

    void OnRead(QTcpSocket* socket)
    {
        QByteArray& pending = mPending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> line = pending.left(pending.indexOf("\r\n")).split(' ');
        const QByteArray path = line.size() > 1 ? line[1] : QByteArray("/");
        mPending.remove(socket);
        socket->setProperty(kAsked, true);
        ++mHits[path];
        const QList<Route> routes = mRoutes.value(path, {Route{Route::Answer, 404, "missing", 0}});
        const Route route = routes.at(std::min<qsizetype>(mHits[path], routes.size()) - 1);
        QTimer::singleShot(route.delayMs, socket,
                           [socket, route, path] { Answer(socket, route, path); });
    }

    static void Answer(QTcpSocket* socket, const Route& route, const QByteArray& path)
    {
        switch (route.kind) {
        case Route::Stall:
            return;
        case Route::RedirectToSelf:
            // Closed like every other answer: a kept-alive connection would sit in the shared
            // manager's pool for as long as it likes, and the tests count open connections.
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + path +
                          "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
            return;
        case Route::Endless: {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/atom+xml\r\n"
                          "Connection: close\r\n\r\n<feed>");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket] {
                if (socket->bytesToWrite() < (1 << 20))
                    socket->write(QByteArray(256 * 1024, ' '));
            });
            timer->start(1);
            return;
        }
        case Route::Answer:
            socket->write("HTTP/1.1 " + QByteArray::number(route.status) +
                          " Whatever\r\nContent-Type: application/atom+xml\r\nConnection: close\r\n"
                          "Content-Length: " +
                          QByteArray::number(route.body.size()) + "\r\n\r\n" + route.body);
            return;
        }
    }

    QTcpServer mServer;
    QHash<QByteArray, QList<Route>> mRoutes;
    QHash<QByteArray, int> mHits;
    QHash<QTcpSocket*, QByteArray> mPending;
};

// Runs the event loop until `done` or `timeoutMs` has passed; gives `done()`.
inline bool SpinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return done();
}
