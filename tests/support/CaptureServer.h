#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <vector>

namespace plumo::test {

// One HTTP request as it reached the server.
struct CapturedRequest {
    QByteArray method;
    QByteArray target;
    // Header names in lower case.
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;
};

// An HTTP server on 127.0.0.1 that answers 200 to every request (or the whole response given)
// and keeps what it received.
class CaptureServer : public QObject {
public:
    CaptureServer();
    explicit CaptureServer(QByteArray response);
    QUrl url() const;
    const std::vector<CapturedRequest>& requests() const { return requests_; }
    // Connections opened, whether or not they sent a whole request.
    int connections() const { return connections_; }

private:
    QTcpServer server_;
    std::vector<CapturedRequest> requests_;
    int connections_ = 0;
    QByteArray response_;
};

}  // namespace plumo::test
