#pragma once
// A sign on this machine: an HTTP server that answers the requests of a sending as the
// controllers' documentation and firmware answer them, on a thread of its own so that a test
// may wait for a program it started.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace sign::testing {

// How the sign answers.
enum class Answer {
    AsDevice,      // WLED: "File Uploaded!", then {"success":true}; AWTRIX: "" then "OK"
    Unauthorized,  // 401 asking for a password, to every request
    NotFound,      // 404 to every request
    ServerError,   // 500 to every request
    Silent,        // takes every request and never answers
    NotJson,       // the upload as the device, then an HTML page
    Password,      // as the device, once the request carries the password, else 401
};

struct Received {
    QByteArray method;
    QByteArray target;  // path and query
    QByteArray contentType;
    QByteArray authorization;
    QByteArray body;
};

// The file of a multipart form body.
struct FormFile {
    QByteArray field;
    QByteArray fileName;
    QByteArray bytes;
};
std::optional<FormFile> ReadFormFile(const Received& request);

class SignServer {
public:
    // The password Answer::Password takes, as user "admin".
    static constexpr const char* Password = "s3cret pass";

    explicit SignServer(Answer answer = Answer::AsDevice);
    ~SignServer();
    SignServer(const SignServer&) = delete;
    SignServer& operator=(const SignServer&) = delete;

    uint16_t Port() const { return port_; }
    std::vector<Received> Requests() const;

private:
    class Impl;
    class Thread;
    std::unique_ptr<Thread> thread_;
    Impl* impl_ = nullptr;  // lives on thread_, deleted there
    uint16_t port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on.
uint16_t ClosedPort();

} // namespace sign::testing
