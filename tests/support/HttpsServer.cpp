/*
 * Makes a throwaway certificate with openssl and answers https requests on the loopback address
 * from a table of responses. A test first makes the certificate and hands it to the server, then
 * calls listen() and serve(), and builds addresses with url(). Each accepted connection gathers
 * its request in a buffer of its own, while the response table and the request count are shared by
 * all connections.
 */
#include "support/HttpsServer.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>

namespace plumo::test {

TestCertificate TestCertificate::make(const QString& folder) {
    const QString cert = folder + QStringLiteral("/cert.pem");
    const QString key = folder + QStringLiteral("/key.pem");
    const int rc =
        run(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
             QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // A failed run gives a null certificate and key, so the caller can tell that no server can be
    // set up.
    if (rc != 0) return {QSslCertificate(), QSslKey()};
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(cert);
    // The key type must match the elliptic curve key requested from openssl above.
    return {certificates.value(0), QSslKey(contents(key), QSsl::Ec)};
}

HttpsServer::HttpsServer(const TestCertificate& certificate, QObject* parent)
    : QObject(parent), server_(new QSslServer(this)) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(certificate.certificate);
    ssl.setPrivateKey(certificate.key);
    // Clients are not asked for a certificate of their own.
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_->setSslConfiguration(ssl);
    // With QSslServer this signal comes once encryption is established, so accept() gets sockets
    // ready for plain reads and writes.
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, &HttpsServer::accept);
}

HttpsServer::~HttpsServer() = default;

// Port 0 lets the system pick a free one, so url() is only useful after this has succeeded.
bool HttpsServer::listen() { return server_->listen(QHostAddress::LocalHost, 0); }

QUrl HttpsServer::url(const QString& path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(server_->serverPort()).arg(path));
}

void HttpsServer::serve(const QString& path, Response response) {
    responses_.insert(path, std::move(response));
}

void HttpsServer::accept() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        auto* buffer = new QByteArray;
        // The buffer lives exactly as long as its socket, which deletes itself after
        // disconnecting.
        connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // A request may arrive in pieces, so nothing is answered before the blank line that
            // ends the headers.
            if (!buffer->contains("\r\n\r\n")) return;
            ++requests_;
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            // "GET /a HTTP/1.1" gives "/a"; a query string would be part of the key looked up.
            const QString path = QString::fromLatin1(requestLine.value(1));
            const Response response = responses_.value(path, Response{"absent", 404, std::nullopt});
            const qint64 length = response.declaredLength.value_or(response.body.size());
            QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) +
                              (response.status == 200 ? " OK" : " Not Found") +
                              "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                              QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
            socket->write(head + response.body);
            // Closes only after the pending bytes are written. A 10-byte body declared as 100 thus
            // ends 90 bytes early for the client.
            socket->disconnectFromHost();
        });
    }
}

}  // namespace plumo::test
