/*
 * Puts a GIF on a sign controller over HTTP and has the controller show it. Send loads the file
 * into bytes_ and calls Start(0); each Start posts one request, and its finished signal leads to
 * Finish, which either calls Start(1) or closes the sending through End. Outcomes reach the caller
 * through End, which runs the callback given to Send. The request, bytes, callback and password
 * flag are members that hold one sending at a time, so a new Send has to wait until Busy() is
 * false. SendAndWait wraps the same path in a local event loop and turns an error text into an
 * exception.
 */
#include "sign/device/SignSender.h"

#include "sign/list/MessageListFile.h"

#include <QCoreApplication>
#include <QAuthenticator>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace sign {
namespace {

// The user name of a sign's web password; the controllers ask for the password alone.
const QString SignUser = QStringLiteral("admin");

// These words must stay the ones ReadSignAddress accepts, since Text() builds an address meant to
// be read back.
QString KindName(SignKind kind)
{
    return kind == SignKind::Wled ? QStringLiteral("wled") : QStringLiteral("awtrix");
}

// Qt reports an expired transfer timeout as a cancelled operation, which is why that case shares
// its text with TimeoutError. Dividing by 1000.0 keeps fractions: 2500 ms reads as 2.5 s.
QString Reason(QNetworkReply& reply, const QString& what, int timeoutMs)
{
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QCoreApplication::translate("sign", "the connection was refused");
    case QNetworkReply::HostNotFoundError:
        return QCoreApplication::translate("sign", "no such host");
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return QCoreApplication::translate("sign", "%1 got no answer within %2 s").arg(what).arg(timeoutMs / 1000.0);
    default:
        return QCoreApplication::translate("sign", "%1 failed: %2").arg(what, reply.errorString());
    }
}

} // namespace

// One of the two requests of a sending.
struct SignSender::Step {
    QString path;   // with the query
    bool upload;    // the file as multipart form data, else the JSON body
};

// The port is written even when the user left it out: "wled:sign" comes back as "wled:sign:80". An
// IPv6 host keeps its brackets, so the text can be parsed again.
QString SignAddress::Text() const
{
    return QStringLiteral("%1:%2:%3").arg(KindName(kind), host).arg(port);
}

SignAddress ReadSignAddress(const QString& text)
{
    // Group 1 is the kind, 2 the host, 3 the port digits. A plain host cannot hold a colon, so an
    // IPv6 address needs brackets to keep its colons apart from the one before the port.
    static const QRegularExpression form(QStringLiteral("^(wled|awtrix):([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(?::(\\d{1,5}))?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    SignAddress address;
    bool portOk = true;
    // Without a port the default of SignAddress stays. Five digits at most cannot overflow an int,
    // so the range test alone turns away 0 and values such as 70000.
    if (match.hasMatch() && !match.captured(3).isEmpty()) {
        address.port = match.captured(3).toInt();
        portOk = address.port >= 1 && address.port <= 65535;
    }
    if (!match.hasMatch() || !portOk)
        throw InputError(QCoreApplication::translate("sign", "\"%1\" is not wled:HOST[:PORT] or awtrix:HOST[:PORT]")
                             .arg(text)
                             .toStdString());
    address.kind = match.captured(1) == QStringLiteral("wled") ? SignKind::Wled : SignKind::Awtrix;
    address.host = match.captured(2);
    return address;
}

// Hands the name back with its letter case kept; the lower case WLED gets is applied in Start.
QString CheckSendName(const QString& name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]{1,24}$"));
    if (!allowed.match(name).hasMatch())
        throw InputError(QCoreApplication::translate("sign", "\"%1\" cannot name the animation on the sign: use 1 to "
                                                             "24 letters, digits, '-' or '_' (--send-name)")
                             .arg(name)
                             .toStdString());
    return name;
}

SignSender::SignSender() : manager_(std::make_unique<QNetworkAccessManager>())
{
    // A sign sits on the local network: a proxy of the environment would not reach it.
    manager_->setProxy(QNetworkProxy::NoProxy);
    // The password goes out only when a sign asks for it, and only once a sending.
    QObject::connect(manager_.get(), &QNetworkAccessManager::authenticationRequired,
                     [this](QNetworkReply*, QAuthenticator* authenticator) {
                         // Qt emits this signal again when the credentials are refused, so without
                         // the flag a wrong password would be offered over and over. Returning
                         // with the authenticator untouched lets the reply finish as a 401, which
                         // Finish reports.
                         if (!request_.password || passwordTried_)
                             return;
                         passwordTried_ = true;
                         authenticator->setUser(SignUser);
                         authenticator->setPassword(*request_.password);
                     });
}

SignSender::~SignSender() = default;

void SignSender::Send(const SendRequest& request, std::function<void(const SendResult&)> done)
{
    // Copied because the requests run after Send has returned, when the caller's object may be
    // gone.
    request_ = request;
    done_ = std::move(done);
    busy_ = true;
    passwordTried_ = false;
    QFile file(request.file);
    if (!file.open(QIODevice::ReadOnly)) {
        // On this path the callback runs before Send returns, so callers must not count on it
        // coming later.
        End({QCoreApplication::translate("sign", "sign %1: cannot read %2: %3")
                 .arg(request.sign.Text(), request.file, file.errorString())});
        return;
    }
    bytes_ = file.readAll();
    Start(0);
}

// Step 0 uploads the file, step 1 tells the sign to show it; the table below has no other entries.
void SignSender::Start(int step)
{
    const bool wled = request_.sign.kind == SignKind::Wled;
    const QString name = wled ? request_.name.toLower() : request_.name;
    const Step steps[2] = {{wled ? QStringLiteral("/upload") : QStringLiteral("/edit"), true},
                           {wled ? QStringLiteral("/json/state") : QStringLiteral("/api/custom?name=marquell"), false}};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // Brackets belong to the written address, not to the host itself: "[::1]" has 5 characters,
    // and mid(1, 3) leaves "::1".
    url.setHost(request_.sign.host.startsWith(QLatin1Char('[')) ? request_.sign.host.mid(1, request_.sign.host.size() - 2)
                                                                 : request_.sign.host);
    url.setPort(request_.sign.port);
    // setPath would encode a '?' as part of the path, so the query is split off. For
    // "/api/custom?name=marquell" the index is 11, giving "/api/custom" and "name=marquell"; with
    // no '?' the index is -1 and left(-1) returns the whole path.
    const qsizetype query = steps[step].path.indexOf(QLatin1Char('?'));
    url.setPath(steps[step].path.left(query));
    if (query >= 0)
        url.setQuery(steps[step].path.mid(query + 1));
    QNetworkRequest request(url);
    request.setTransferTimeout(request_.timeoutMs);

    QNetworkReply* reply = nullptr;
    if (steps[step].upload) {
        // The form field and file name as the controllers' own upload pages send them.
        const QString fileName = wled ? name + QStringLiteral(".gif") : QStringLiteral("/ICONS/%1.gif").arg(name);
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"data\"; filename=\"%1\"").arg(fileName));
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/gif"));
        part.setBody(bytes_);
        form->append(part);
        reply = manager_->post(request, form);
        // The form must outlive the transfer, because Qt reads from it while sending. Owned by the
        // reply, it is freed along with it.
        form->setParent(reply);
    } else {
        // The name must match the one uploaded in step 0. "Taxi" is uploaded to WLED as "taxi.gif"
        // and selected as "taxi.gif"; AWTRIX stores "/ICONS/Taxi.gif" and is asked for "Taxi",
        // without folder or extension.
        const QJsonObject body =
            wled ? QJsonObject{{QStringLiteral("seg"),
                                QJsonArray{QJsonObject{{QStringLiteral("fx"), 53}, {QStringLiteral("n"), name + QStringLiteral(".gif")}}}}}
                 : QJsonObject{{QStringLiteral("icon"), name}};
        // Set for the JSON body alone: for the upload Qt writes the multipart content type itself,
        // with the boundary it needs.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        reply = manager_->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    QObject::connect(reply, &QNetworkReply::finished, manager_.get(), [this, reply, step] { Finish(reply, step); });
}

// The HTTP status is examined before reply->error(), because Qt also reports 4xx and 5xx answers
// as errors and the status makes the clearer message. Each failing branch calls End once and
// returns.
void SignSender::Finish(QNetworkReply* reply, int step)
{
    // The reply is still emitting its signal here, so it may only be deleted later; it stays
    // readable for the rest of this method.
    reply->deleteLater();
    const bool wled = request_.sign.kind == SignKind::Wled;
    const QString what = QStringLiteral("POST %1").arg(reply->request().url().path());
    const QString sign = QCoreApplication::translate("sign", "sign %1: ").arg(request_.sign.Text());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() == 401) {
        if (request_.password)
            End({sign + QCoreApplication::translate("sign", "%1: the sign did not take the password").arg(what), true});
        else
            End({sign +
                     QCoreApplication::translate(
                         "sign", "%1: the sign asks for a password (--password-file or MARQUELL_SIGN_PASSWORD)")
                         .arg(what),
                 true});
        return;
    }
    // Gives, for example, "POST /upload answered 404 Not Found". The trim drops the space left
    // over when the answer has no reason phrase.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        End({sign +
             QCoreApplication::translate("sign", "%1 answered %2 %3")
                 .arg(what)
                 .arg(status.toInt())
                 .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                 .trimmed()});
        return;
    }
    // Covers requests that got no HTTP answer at all and those that broke off after a good status.
    if (reply->error() != QNetworkReply::NoError) {
        End({sign + Reason(*reply, what, request_.timeoutMs)});
        return;
    }
    const QByteArray answer = reply->readAll();
    // The upload is judged by its status alone; only the answer to the second request is checked
    // for content.
    if (step == 0) {
        Start(1);
        return;
    }
    // The answers the controllers give to a state change they took.
    if (wled) {
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(answer, &error);
        if (error.error != QJsonParseError::NoError || !json.isObject()) {
            End({sign +
                 QCoreApplication::translate("sign", "%1 answered something that is not JSON; is it a WLED controller?")
                     .arg(what)});
            return;
        }
        // A missing key, a number or the text "true" all differ from the JSON value true and count
        // as failure. The quoted answer is cut to 200 bytes to keep the message short.
        if (json.object().value(QStringLiteral("success")) != QJsonValue(true)) {
            End({sign +
                 QCoreApplication::translate("sign", "%1 answered %2, not success")
                     .arg(what, QString::fromUtf8(answer.left(200)))});
            return;
        }
    } else if (answer.trimmed() != "OK") {
        End({sign +
             QCoreApplication::translate("sign", "%1 answered \"%2\", not OK; is it an AWTRIX 3 controller?")
                 .arg(what, QString::fromUtf8(answer.left(200)))});
        return;
    }
    // An empty error text is what marks success.
    End({});
}

void SignSender::End(const SendResult& result)
{
    busy_ = false;
    bytes_.clear();
    // The callback may start the next sending.
    auto done = std::move(done_);
    // Cleared before the call: clearing afterwards would wipe the callback of a sending started
    // from inside this one.
    done_ = nullptr;
    done(result);
}

void SendAndWait(const SendRequest& request)
{
    SignSender sender;
    QEventLoop loop;
    SendResult result;
    sender.Send(request, [&](const SendResult& ended) {
        result = ended;
        loop.quit();
    });
    // When the file could not be read, the callback has already run and its quit() had no loop to
    // end; exec() would then wait forever.
    if (sender.Busy())
        loop.exec();
    if (!result.error.isEmpty())
        throw SendError(result.error.toStdString());
}

} // namespace sign
