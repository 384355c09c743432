#pragma once

#include <QHash>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>

#include <optional>

class QSslServer;

namespace plumo::test {

// A self-signed certificate for 127.0.0.1 made with openssl in `folder`; null when openssl is
// missing.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
    static TestCertificate make(const QString& folder);
};

// A loopback https server for the tests: serves fixed responses by path, one request per
// connection, and counts what it was asked.
class HttpsServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        QByteArray body;
        int status = 200;
        // A Content-Length larger than the body, and the connection closed after the body: a
        // download cut short.
        std::optional<qint64> declaredLength;
    };

    explicit HttpsServer(const TestCertificate& certificate, QObject* parent = nullptr);
    ~HttpsServer() override;

    bool listen();
    QUrl url(const QString& path) const;
    void serve(const QString& path, Response response);
    void serve(const QString& path, const QByteArray& body) {
        serve(path, Response{body, 200, {}});
    }
    int requests() const { return requests_; }

private:
    void accept();

    QSslServer* server_;
    QHash<QString, Response> responses_;
    int requests_ = 0;
};

}  // namespace plumo::test
