/*
 * Records the HTTP requests sent to a loopback port. Each connection gathers its bytes until a
 * whole request is there, stores it, writes the fixed response and closes. This all happens in
 * socket signals, so the owning thread must run its event loop for a request to be answered.
 */
#include "CaptureServer.h"

#include <QTcpSocket>

#include <memory>

namespace plumo::test {

CaptureServer::CaptureServer()
    : CaptureServer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}") {}

CaptureServer::CaptureServer(QByteArray response) : response_(std::move(response)) {
    // No port is given, so the system picks a free one and url() reads it back.
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            // Shared by the handler's copies, since one request may arrive over several readyRead
            // signals.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) return;
                CapturedRequest request;
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                request.target = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon < 0) continue;
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                           lines[i].mid(colon + 1).trimmed());
                }
                const qsizetype length = request.headers.value("content-length").toLongLong();
                // With the blank line at 60 and a length of 5, 69 bytes are needed; until then,
                // the next readyRead parses again from the start.
                if (buffer->size() < end + 4 + length) return;
                request.body = buffer->mid(end + 4, length);
                requests_.push_back(request);
                // Emptied so that later bytes cannot record this request twice.
                buffer->clear();
                socket->write(response_);
                socket->disconnectFromHost();
            });
        }
    });
}

QUrl CaptureServer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()));
}

}  // namespace plumo::test
