/*
 * Puts a caption and a line edit with a price list completer in one row, where the edit takes the
 * spare width; this widget owns them all.
 */
#include "client/src/app/findproduct.h"
#include "client/src/bills/priceentry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

FindProduct::FindProduct(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Otsi toodet"), this));
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("goodsSearch"));
    edit->setCompleter(new PriceListCompleter(8, false, true, this));
    layout->addWidget(edit, 1);
}
