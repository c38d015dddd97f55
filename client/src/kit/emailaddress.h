#pragma once

#include <QString>

// The program's e-mail address check (the user settings, the 3D study upload, the referral
// form): local part, an at sign, a domain whose last part has at least two letters.
bool isValidEmail(const QString &text);
