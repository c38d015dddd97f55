#pragma once

#include <QString>

class Store;

// Fills an empty store with a small practice: its staff, who log in with `password`.
void seedDemoData(Store &store, const QString &password);
