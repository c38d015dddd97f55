#pragma once

// A peer of the stand-in that speaks the link's frames by hand over TLS, as a program written
// apart from the client would: it sends what the client never would and sees every frame that
// reaches it, pushes included.

#include "data/core/password.h"
#include "data/stream/frame.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/stream/serializer.h"
#include "tests/support/devserverthread.h"
#include "tests/support/linkfixture.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>

struct RawPeer
{
    QSslSocket socket;
    Data::Stream::FrameDecoder decoder;
    Data::Stream::QtSerializer serializer;
    QList<Data::Response> answers;
    // Everything read, as it came (the pushes of bare records among it).
    QList<QVariant> values;

    explicit RawPeer(quint16 port, bool tls = true)
    {
        if (tls) {
            QSslConfiguration configuration = socket.sslConfiguration();
            configuration.setCaCertificates(QSslCertificate::fromPath(DevServerThread::caFile()));
            socket.setSslConfiguration(configuration);
            socket.connectToHostEncrypted(QStringLiteral("localhost"), port);
        } else {
            socket.connectToHost(QHostAddress::LocalHost, port);
        }
    }
    bool ready() { return LinkFixture::waitFor([this] { return socket.isEncrypted(); }); }
    void sendBytes(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    void sendImage(const QByteArray &image) { sendBytes(Data::Stream::encodeFrame(qCompress(image))); }
    void send(const Data::Request &request) { sendValue(request.toVariant()); }
    // A pushed record, or a bare one.
    void sendValue(const QVariant &value) { sendBytes(Data::Stream::encodeFrame(serializer.serialize(value))); }
    bool closedWithin(int ms)
    {
        return LinkFixture::waitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, ms);
    }
    // Whether the answer to a request is in, without waiting for it.
    bool answered(const Data::Request &request)
    {
        decoder.feed(socket.readAll());
        QByteArray payload;
        while (decoder.next(payload)) {
            values.append(serializer.deserialize(payload));
            answers.append(Data::Response(values.last()));
        }
        return std::any_of(answers.cbegin(), answers.cend(),
                           [&](const Data::Response &answer) { return answer.hash() == request.hash(); });
    }
    // The answer to a request, once it has come.
    Data::Response answerTo(const Data::Request &request, int ms = 15000)
    {
        Data::Response found;
        LinkFixture::waitFor(
            [&] {
                decoder.feed(socket.readAll());
                QByteArray payload;
                while (decoder.next(payload)) {
                    values.append(serializer.deserialize(payload));
                    answers.append(Data::Response(values.last()));
                }
                for (const Data::Response &answer : qAsConst(answers)) {
                    if (answer.hash() == request.hash()) {
                        found = answer;
                        return true;
                    }
                }
                return false;
            },
            ms);
        return found;
    }

    static Data::Request loginRequest(const QString &user, const QString &password)
    {
        Data::Request login(Data::UserLoginType);
        login.setParameter(QStringLiteral("user"), user);
        login.setParameter(QStringLiteral("pass"), QVariant(Data::passwordDigest(password)));
        login.setParameter(QStringLiteral("authType"), 1);
        return login;
    }
    // True once a ping sent now is answered: the stand-in serves a connection's frames in order,
    // so it has handled everything sent before, and what it sent this peer meanwhile is in.
    bool settled()
    {
        const Data::Request ping(Data::PingType);
        send(ping);
        return answerTo(ping).status() == Data::StatusSuccess;
    }
    // Signs the peer in; true when the stand-in took the login.
    bool signIn(const QString &user, const QString &password)
    {
        const Data::Request login = loginRequest(user, password);
        send(login);
        return answerTo(login).status() == Data::StatusSuccess;
    }
};
