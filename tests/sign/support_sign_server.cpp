/*
 * Plays a sign's HTTP server on a local port, so that client code can be tested against good,
 * failing and silent answers. The server object lives in its own thread: it collects each request,
 * records it under a mutex and then replies as the chosen Answer says, while the test reads the
 * record from its own thread. ReadFormFile takes an uploaded file back out of a recorded request,
 * and ClosedPort gives a port for the case where nothing answers.
 */
#include "sign/support_sign_server.h"

#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <map>

#include <gtest/gtest.h>

namespace sign::testing {

class SignServer::Thread : public QThread {};

class SignServer::Impl : public QTcpServer {
public:
    explicit Impl(Answer answer) : answer_(answer)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        });
    }

    std::vector<Received> Requests() const
    {
        QMutexLocker lock(&mutex_);
        return requests_;
    }

private:
    void Read(QTcpSocket* socket)
    {
        // A request may arrive in pieces, so bytes gather per socket and the headers are parsed
        // again on each arrival until the body is complete.
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Received request;
        qsizetype length = 0;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "content-type")
                request.contentType = value;
            else if (name == "authorization")
                request.authorization = value;
        }
        // The 4 is the blank line's CR LF CR LF: with headers ending at 100 and a length of 20,
        // the request is whole at 124 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.clear();
        const bool upload = request.target == "/upload" || request.target == "/edit";
        const bool authorised = request.authorization == "Basic " + QByteArray("admin:").append(Password).toBase64();
        {
            // Recorded before any reply, so a client that has its answer can rely on the request
            // being in Requests(); silent and refused requests are recorded too.
            QMutexLocker lock(&mutex_);
            requests_.push_back(request);
        }
        // The connection stays open without an answer, which leaves the client to its own timeout.
        if (answer_ == Answer::Silent)
            return;
        if (answer_ == Answer::Unauthorized || (answer_ == Answer::Password && !authorised))
            return Reply(socket, "401 Unauthorized", "text/plain", "Unauthorized",
                         "WWW-Authenticate: Basic realm=\"sign\"\r\n");
        if (answer_ == Answer::NotFound)
            return Reply(socket, "404 Not Found", "text/plain", "FileNotFound");
        if (answer_ == Answer::ServerError)
            return Reply(socket, "500 Internal Server Error", "text/plain", "ErrorParsingJson");
        // Upload targets still get their usual answers here; any other request gets a web page
        // with status 200, so the status alone does not show the failure.
        if (answer_ == Answer::NotJson && !upload)
            return Reply(socket, "200 OK", "text/html", "<html><body>Router login</body></html>");
        if (request.method != "POST")
            return Reply(socket, "404 Not Found", "text/plain", "Not Found");
        if (request.target == "/upload")
            return Reply(socket, "200 OK", "text/plain", "File Uploaded!");
        if (request.target == "/json/state")
            return Reply(socket, "200 OK", "application/json", "{\"success\":true}");
        if (request.target == "/edit")
            return Reply(socket, "200 OK", "text/plain", "");
        if (request.target.startsWith("/api/custom?"))
            return Reply(socket, "200 OK", "text/plain", "OK");
        Reply(socket, "404 Not Found", "text/plain", "Not Found");
    }

    void Reply(QTcpSocket* socket, const QByteArray& status, const QByteArray& type, const QByteArray& body,
               const QByteArray& headers = {})
    {
        // Extra headers are inserted as they are, so each must bring its own line end.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n" + headers + "Connection: close\r\n\r\n" + body);
        // Qt sends what is still waiting to be written before it closes the socket.
        socket->disconnectFromHost();
    }

    const Answer answer_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    mutable QMutex mutex_;
    std::vector<Received> requests_;  // guarded by mutex_
};

SignServer::SignServer(Answer answer) : thread_(std::make_unique<Thread>())
{
    // No parent is given, because Qt does not move an object that has one to another thread.
    impl_ = new Impl(answer);
    impl_->moveToThread(thread_.get());
    thread_->start();
    // Listening has to start in the server's own thread. The blocking call also makes sure port_
    // is set before the constructor goes on; port 0 asks the system for a free one, and
    // serverPort() stays 0 if listening failed.
    QMetaObject::invokeMethod(
        impl_, [this] { impl_->listen(QHostAddress::LocalHost, 0); port_ = impl_->serverPort(); },
        Qt::BlockingQueuedConnection);
    EXPECT_NE(port_, 0) << "the test sign does not listen";
}

SignServer::~SignServer()
{
    // The server is deleted in its own thread while the event loop still runs; after quit() this
    // blocking call would never return.
    QMetaObject::invokeMethod(impl_, [this] { delete impl_; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

std::vector<Received> SignServer::Requests() const
{
    return impl_->Requests();
}

// Listens briefly to learn a free port number, then closes it, so nothing of this process answers
// there.
uint16_t ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const uint16_t port = server.serverPort();
    server.close();
    return port;
}

// Reads the first part of a multipart form, and gives nullopt for another content type, a missing
// boundary or an unfinished part.
std::optional<FormFile> ReadFormFile(const Received& request)
{
    const qsizetype at = request.contentType.indexOf("boundary=");
    if (!request.contentType.startsWith("multipart/form-data") || at < 0)
        return std::nullopt;
    // Takes all that follows "boundary=", so the boundary must be the header's last parameter;
    // quotes around it are removed.
    QByteArray boundary = request.contentType.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    const qsizetype start = request.body.indexOf(delimiter);
    const qsizetype headersEnd = request.body.indexOf("\r\n\r\n", start);
    // The line break before the closing delimiter belongs to the delimiter, not to the file. With
    // headersEnd at 80 and end at 90, the file is the 6 bytes from 84.
    const qsizetype end = request.body.indexOf("\r\n" + delimiter, headersEnd);
    if (start < 0 || headersEnd < 0 || end < 0)
        return std::nullopt;
    FormFile file;
    for (const QByteArray& line : request.body.mid(start, headersEnd - start).split('\n')) {
        if (!line.toLower().startsWith("content-disposition:"))
            continue;
        for (const QByteArray& parameter : line.split(';')) {
            const QByteArray item = parameter.trimmed();
            if (item.startsWith("name="))
                file.field = item.mid(5).replace('"', "");
            else if (item.startsWith("filename="))
                file.fileName = item.mid(9).replace('"', "");
        }
    }
    file.bytes = request.body.mid(headersEnd + 4, end - headersEnd - 4);
    return file;
}

} // namespace sign::testing
