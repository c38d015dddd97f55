#pragma once

// A side panel of the main window that slides in and out over it. The window shows and hides
// its panels through this, whichever area made them.
class SlidingPanel
{
public:
    virtual ~SlidingPanel() = default;
    virtual void slide(bool shown) = 0;
};
