#pragma once
// A tiny HTTP server on 127.0.0.1 for the online tests: it reads one POST per
// connection and answers with whatever the test sets, or never answers.
// It runs on the test's own thread; the client's waits let it work.
#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

class HttpStub : public QObject {
 public:
  // The answer to a request body: status and body (JSON text).
  struct Answer {
    int status = 200;
    QByteArray body;
  };
  std::function<Answer(const QJsonObject& request)> answer;
  bool silent = false;          // accept and read, never answer
  // Requests left without an answer when this says so.
  std::function<bool(const QJsonObject& request)> ignore;
  QList<QJsonObject> requests;  // every request body seen
  int connections = 0;

  HttpStub() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        ++connections;
        s->setParent(this);
        QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
      }
    });
  }
  quint16 port() const { return server_.serverPort(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port()) + "/query"; }
  // Answers every request with these rows ({"rows": [...]}).
  void rows(const QByteArray& rowsJson) {
    answer = [rowsJson](const QJsonObject&) { return Answer{200, "{\"rows\":" + rowsJson + "}"}; };
  }
  // Stops listening: a later connection is refused.
  void close() { server_.close(); }

 private:
  void onRead(QTcpSocket* s) {
    QByteArray& buf = buffers_[s];
    buf += s->readAll();
    const int end = buf.indexOf("\r\n\r\n");
    if (end < 0) return;
    int length = 0;
    for (const QByteArray& line : buf.left(end).split('\n'))
      if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toInt();
    if (buf.size() < end + 4 + length) return;
    const QJsonObject req = QJsonDocument::fromJson(buf.mid(end + 4, length)).object();
    buffers_.remove(s);
    requests << req;
    if (silent || (ignore && ignore(req))) return;
    Answer a = answer ? answer(req) : Answer{404, {}};
    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: application/json\r\n" +
                     "Content-Length: " + QByteArray::number(a.body.size()) +
                     "\r\nConnection: close\r\n\r\n" + a.body;
    s->write(out);
    s->disconnectFromHost();
  }
  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> buffers_;
};
