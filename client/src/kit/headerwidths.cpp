/*
 * Measures header titles through the header's style and widens sections that are too narrow for
 * them.
 */
#include "client/src/kit/headerwidths.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

int headerTitleWidth(const QHeaderView *header, int section)
{
    const QAbstractItemModel *model = header->model();
    if (!model)
        return 0;
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = section;
    option.orientation = header->orientation();
    option.text = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
    // A font the model gives for this section replaces the header's own. Without a model the width
    // is 0.
    QFont font = header->font();
    const QVariant own = model->headerData(section, header->orientation(), Qt::FontRole);
    if (own.canConvert<QFont>())
        font = qvariant_cast<QFont>(own);
    int width = 0;
    // Both faces are measured, so the title still fits when it turns bold.
    for (bool bold : {false, true}) {
        font.setBold(bold);
        option.fontMetrics = QFontMetrics(font);
        width = qMax(width, header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width());
    }
    return width;
}

// A width of 60 with a title needing 85 gives 85; a width of 120 stays.
void resizeSectionToFit(QHeaderView *header, int section, int width)
{
    header->resizeSection(section, qMax(width, headerTitleWidth(header, section)));
}

void fitSectionsToTitles(QHeaderView *header)
{
    for (int section = 0; section < header->count(); ++section) {
        // A hidden section reports size 0, so the default size stands in for it.
        const int width = header->isSectionHidden(section) ? header->defaultSectionSize() : header->sectionSize(section);
        resizeSectionToFit(header, section, width);
    }
}
