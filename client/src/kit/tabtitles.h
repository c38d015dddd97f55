#pragma once

// Tab bars whose chosen tab shows its title bold and larger than the others' (white, framed).

#include <QString>

class QTabWidget;

namespace TabTitles {

// The style sheet of such a bar, the chosen title bold at `pointSize`: the bar sizes its tabs for
// their normal font, so every tab is made at least as wide as the widest of its titles in the
// chosen font (and as `minimumWidth`), and no title is cut when its tab is chosen, beside its
// close button and icon. Tabs keep their places whichever is chosen; a bar whose tabs, titles or
// icons change takes the sheet anew.
QString chosenBoldSheet(const QTabWidget *tabs, qreal pointSize, int minimumWidth = 0);

} // namespace TabTitles
