#pragma once

// The stand-in server's document signing: signature containers (request 167) and signing
// with Smart-ID (request 183, actions "SmartIDSign" and "SmartIDStatus").

#include <QByteArray>

class DevServer;
class ServerSession;

void installSigning(DevServer &server);

// The personal code of the signer of a container that this session finished (the container's
// exact bytes as handed out), or empty when the session never made it.
QByteArray containerSigner(DevServer &server, const ServerSession *session, const QByteArray &containerData);
