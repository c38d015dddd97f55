#pragma once

#include <functional>

// What the settings pages take of the session that lives in the application: whether the firm
// is Estonian (personal codes checked, six-character licences). The application sets it.
struct AdminSession
{
    std::function<bool()> isEstonian;

    static AdminSession &instance();
    bool estonian() const { return isEstonian ? isEstonian() : true; }
};
