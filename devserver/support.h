#pragma once

// The stand-in server's support functions: the released program (request 26), the
// remote-support tool (140), support messages (205), and the connected-clients feed (23) with
// its session commands (105 cut, 121 close, 125 remote support), which need the
// service level.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class DevServer;

struct SupportDesk
{
    // The released program; empty: no update service.
    QByteArray program;
    // Replaces the digest sent with the program (a test's wrong digest); empty: the real one.
    QByteArray programSha1;
    QByteArray tool;
    QString toolName = QStringLiteral("TeamViewerQS.exe");
    QDateTime toolTime;
    // Replaces the digest sent with the tool; empty: the real one.
    QByteArray toolSha1;
    // The support messages received (request 205's parameters).
    QList<QVariantMap> messages;
};

void installSupport(DevServer &server, const std::shared_ptr<SupportDesk> &desk);
