#pragma once

// Header sections sized from their titles: a fixed width chosen for the column's values may be
// narrower than its title, whose text then runs into the next section's (the style draws the
// current column's title bold).

class QHeaderView;

// The width the section needs to show its title whole, in the header's font or its bold face,
// whichever is wider.
int headerTitleWidth(const QHeaderView *header, int section);

// Resizes the section to the given width, or to its title's width when that is larger.
void resizeSectionToFit(QHeaderView *header, int section, int width);

// Widens every section narrower than its title to the title's width, as a view lays out a new
// model's columns: a hidden section is taken at the header's default width, the width it shows
// with once a later choice shows it.
void fitSectionsToTitles(QHeaderView *header);
