#pragma once

// Hands the image strip what it takes of the imaging devices: the device list, the bridges by
// driver name, the TWAIN bridges' native messages and the picture settings page.

namespace XRaySources {

void install();

} // namespace XRaySources
