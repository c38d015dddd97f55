#pragma once

class DevServer;

// The Mobile-ID authentication (request 88): the person's phone confirms, the login follows.
void installMobileId(DevServer &server);
