#pragma once
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;

namespace sign {

// The controllers a GIF can be sent to.
enum class SignKind { Wled, Awtrix };

// Where a sign is: "wled:HOST[:PORT]" or "awtrix:HOST[:PORT]", port 80 when not given.
struct SignAddress {
    SignKind kind = SignKind::Wled;
    QString host;
    int port = 80;  // 1-65535

    QString Text() const;  // as it is written
};
// Throws InputError naming what is wrong.
SignAddress ReadSignAddress(const QString& text);

// The name the animation gets on the sign: letters, digits, '-' and '_', 1 to 24 of them, as
// the controllers' file systems take it inside one folder. Throws InputError otherwise.
QString CheckSendName(const QString& name);

// One sending: the GIF file at `file` under `name`.
struct SendRequest {
    SignAddress sign;
    QString file;
    QString name;
    std::optional<QString> password;  // sent, as HTTP basic auth, only when the sign asks
    int timeoutMs = 10000;            // for each request, from its last sign of life
};

// How a sending ended: no error when done; else one line "sign KIND:HOST:PORT: reason".
struct SendResult {
    QString error;
    bool wantsPassword = false;  // the sign asked for a password: none was given, or it refused it
};

// Sends over Qt Network without blocking: the two requests one after the other, then `done`
// on this thread's event loop. WLED: the file as a multipart upload to /upload (field "data",
// the name in lower case with ".gif"), then {"seg":[{"fx":53,"n":"NAME.gif"}]} to /json/state,
// which plays it with the image effect. AWTRIX: the file to /edit as /ICONS/NAME.gif, then
// {"icon":"NAME"} to /api/custom?name=marquell. One sending at a time.
class SignSender {
public:
    SignSender();
    ~SignSender();
    SignSender(const SignSender&) = delete;
    SignSender& operator=(const SignSender&) = delete;

    void Send(const SendRequest& request, std::function<void(const SendResult&)> done);
    bool Busy() const { return busy_; }

private:
    struct Step;
    void Start(int step);
    void Finish(QNetworkReply* reply, int step);
    void End(const SendResult& result);

    std::unique_ptr<QNetworkAccessManager> manager_;
    SendRequest request_;
    std::function<void(const SendResult&)> done_;
    QByteArray bytes_;
    bool busy_ = false;
    bool passwordTried_ = false;
};

// Sends and waits in an event loop of its own, for the command line. Throws SendError.
class SendError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
void SendAndWait(const SendRequest& request);

} // namespace sign
