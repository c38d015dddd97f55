/*
 * Builds the page of one alternative: three editors stacked without margins, the second and third
 * under a caption. Each editor is made by the same helper and differs in object name and favourite
 * id.
 */
#include "client/src/tooth/treatmentvariantwidget.h"

#include "client/src/kit/favoriteedit.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

FavoriteEdit *variantField(QWidget *parent, uchar favoriteId, const char *name)
{
    auto *edit = new FavoriteEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFavoriteId(favoriteId);
    edit->setFavoriteToolbar(true);
    return edit;
}

} // namespace

// The editors get this widget as their parent in the initialiser list, so Qt deletes them with it;
// the layout only places them.
TreatmentVariantWidget::TreatmentVariantWidget(QWidget *parent)
    : QWidget(parent),
      m_description(variantField(this, 27, "description")),
      m_care(variantField(this, 28, "care")),
      m_summary(variantField(this, 29, "summary"))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_description);
    layout->addWidget(new QLabel(tr("Tulemuse säilitamine - retensioon (hooldus)"), this));
    layout->addWidget(m_care);
    layout->addWidget(new QLabel(tr("Ravi kestvus ja kulu"), this));
    layout->addWidget(m_summary);
}
