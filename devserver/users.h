#pragma once

// The stand-in server's users as administrators keep them: a user with picture and CV (13 with
// "userId"), saves, deletions and restores (13 actions 8, 6, 7; the stored user is pushed to every
// signed-in client), the list with deleted users (14, never a password digest) and the reset of
// the failed-login counter (175), and the assistants and technicians (96). Who may write which
// user is the shared rule's (Data::Rights::mayWriteUser): managers and administrators write users,
// an administrator or a user of the service level only a writer of that level, and only the service
// level grants or removes the administrator bit or the service level.

#include "data/records/ipaccess.h"
#include "data/records/setting.h"
#include "data/records/user.h"

class DevServer;
class Store;

void installUsers(DevServer &server);
// The IP access rules as stored (request 144 writes them); login applies them.
Data::IpAccessList storedIpRules(Store &store);
// Every user (deleted ones too) as the asker is sent them: no password digest, certificate,
// picture or CV, and no other user's personal code unless the asker writes users.
Data::UserList usersSeenBy(Store &store, const Data::User &asker);
// The assistants and technicians as stored (request 96 keeps them), deleted ones included; the
// code-table refresh hands them out.
Data::AssistantList storedAssistants(Store &store);
// The register of health professionals' entry ("registriisik" with names in capitals, register
// code and specialities) of a person: the stored doctors and a few people who are no users yet;
// empty for anyone else.
QByteArray registerEntry(Store &store, const QByteArray &personalCode);
