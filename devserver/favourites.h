#pragma once

// The stand-in server's favourite phrases (request 29): adds and changes answered with the
// phrase's server id and the client's "localId" echoed; deletions are not answered.

class DevServer;

void installFavourites(DevServer &server);
