#pragma once

// The kit is a static library: its icons are linked in only when some code asks for them by
// name, so every widget that shows one calls this first (it is cheap after the first call).
void initKitResources();
