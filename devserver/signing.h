#pragma once

// The stand-in server's document signing: signature containers (request 167) and signing
// with Smart-ID (request 183, actions "SmartIDSign" and "SmartIDStatus").

class DevServer;

void installSigning(DevServer &server);
