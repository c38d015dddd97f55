// The editing boxes under the firm's own codes and the goods: an entry is checked, written into
// the local price tables (marked changed) and the list shown again from them; the save of the
// price page sends it.

#include "client/src/bills/clinicpricemodels.h"
#include "client/src/bills/priceitem.h"
#include "client/src/cache/model.h"
#include "client/src/kit/notifier.h"
#include "client/src/manager/managerdialog.h"
#include "data/core/money.h"
#include "ui_managerdialog.h"

#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QTreeView>

#include <memory>

namespace {

// The company's own prices: the general list (version 0) of the firm's row in the clinic list.
constexpr quint8 GeneralPriceVersion = 0;

// Gives the clinic id under which the company's own price is stored and read in these boxes. A
// company without an id (0) falls back to 1, so reading and writing still use the same key.
quint8 companyClinicId()
{
    const quint32 id = Model::company().id();
    return quint8(id != 0 ? id : 1);
}

// Trims the typed code, so " A12 " is compared and stored as "A12". The checks and the writes both
// go through here and therefore see the same bytes.
QByteArray codeField(const QLineEdit *field)
{
    return field->text().trimmed().toLatin1();
}

// Null when the view has no model yet or one of another type; the callers test for it before use.
PriceListCustomModel *customModelOf(QTreeView *view)
{
    return qobject_cast<PriceListCustomModel *>(view->model());
}

GoodsModel *goodsModelOf(QTreeView *view)
{
    return qobject_cast<GoodsModel *>(view->model());
}

} // namespace

QString ManagerDialog::companyPriceText(double price)
{
    // A price within 1e-12 of zero counts as zero and gives an empty field, so rounding noise does
    // not show as an amount. A price of 12.5 becomes "12,50".
    if (price >= -1e-12 && price <= 1e-12)
        return QString();
    return Money::text(Money::toCents(price)).replace(QLatin1Char('.'), QLatin1Char(','));
}

bool ManagerDialog::readCompanyPrice(const QString &text, double *price)
{
    bool number = false;
    // Comma and point both work as the decimal sign: "12,5" and "12.5" read as 12.5. A text with
    // both, such as "1.200,50", turns into "1.200.50" and is refused, as is an empty one.
    const double value = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number);
    // The checks pass null because they only need the verdict. Otherwise the target is always
    // written, with 0 when the text is no number.
    if (price)
        *price = number ? value : 0;
    return number;
}

void ManagerDialog::refuseEntry(const QString &title, const QString &text, QLineEdit *field)
{
    Notifier::warning(this, title, text);
    field->setFocus();
}

// ---- firm codes ----

void ManagerDialog::on_treeTypeUser_clicked(const QModelIndex &index)
{
    PriceListCustomModel *model = customModelOf(ui->treeTypeUser);
    PriceItem *item = model ? model->item(index) : nullptr;
    // Group rows load nothing; the price columns are edited in place.
    if (!item || item->isGroup() || index.column() > 2)
        return;
    const Data::Price &price = item->price();
    if (QAbstractItemModel *groups = ui->customPriceGroup->model()) {
        for (int row = 0; row < groups->rowCount(); ++row) {
            // The entry's category holds its group's id, so the combo row with that id is the
            // entry's group.
            if (groups->index(row, 0).data(Qt::EditRole).toInt() == int(price.cat())) {
                ui->customPriceGroup->setCurrentIndex(row);
                break;
            }
        }
    }
    ui->customPriceDesc->setText(price.name());
    ui->customPriceCode->setText(QString::fromLatin1(price.code()));
    // A stored fund code of "0" means none and is shown as an empty field, which
    // customPriceChecked accepts.
    ui->customPriceHKCode->setText(price.subCode() == "0" ? QString() : QString::fromLatin1(price.subCode()));
    ui->customPriceCompany->setText(companyPriceText(price.price(GeneralPriceVersion, companyClinicId())));
    ui->customPriceChangeButton->setEnabled(true);
    ui->customPriceDeleteButton->setEnabled(true);
    // The tree stays off while an entry is in the box. Change and Delete work on the tree's
    // current index, so another click must not move it before the edit is saved or cancelled.
    ui->treeTypeUser->setEnabled(false);
}

// Turns the combo's choice into the matching top-level item of the tree. The combo row's text must
// be a numeric id; null comes back when nothing is chosen, the text is no number or no group has
// that id.
PriceItem *ManagerDialog::customPriceGroupItem() const
{
    PriceListCustomModel *model = customModelOf(ui->treeTypeUser);
    QAbstractItemModel *groups = ui->customPriceGroup->model();
    const int row = ui->customPriceGroup->currentIndex();
    if (!model || !groups || row < 0)
        return nullptr;
    bool number = false;
    const int id = groups->index(row, 0).data().toInt(&number);
    if (!number)
        return nullptr;
    for (int r = 0; r < model->rowCount(); ++r) {
        PriceItem *group = model->item(model->index(r, 0));
        if (group && group->price().id() == quint16(id))
            return group;
    }
    return nullptr;
}

// Expects hasNameAndCode to have passed, since an empty code is not refused here. `picked` is the
// entry being changed, or null when a new one is added. The checks stop at the first failure, so
// one warning appears at a time.
bool ManagerDialog::customPriceChecked(PriceItem *picked)
{
    const QString title = tr("Koodi salvestamine");
    const QByteArray code = codeField(ui->customPriceCode);
    const bool adding = picked == nullptr;
    // An entry that keeps its code skips the lookup, because its own code is already in the price
    // list and would count as a duplicate.
    if (adding || code != picked->price().code()) {
        if (priceListCodeExists(QString::fromLatin1(code))) {
            refuseEntry(title, tr("See kood on juba kasutusel"), ui->customPriceCode);
            return false;
        }
    }
    // A new code is also compared with the entries in the tree, group by group, in addition to the
    // price list lookup.
    if (adding) {
        PriceListCustomModel *model = customModelOf(ui->treeTypeUser);
        for (int g = 0; model && g < model->rowCount(); ++g) {
            const QModelIndex group = model->index(g, 0);
            for (int r = 0; r < model->rowCount(group); ++r) {
                PriceItem *item = model->item(model->index(r, 0, group));
                if (item && item->price().code() == code) {
                    refuseEntry(title, tr("See kood on juba kasutusel"), ui->customPriceCode);
                    return false;
                }
            }
        }
    }
    const QByteArray fundCode = codeField(ui->customPriceHKCode);
    // The fund code is optional, but a given one must exist in the price list.
    if (!fundCode.isEmpty() && !priceListCodeExists(QString::fromLatin1(fundCode))) {
        refuseEntry(title, tr("Tervisekassa kood on vigane"), ui->customPriceHKCode);
        return false;
    }
    if (ui->customPriceCompany->text().trimmed().isEmpty()) {
        refuseEntry(title, tr("Firma hind on puudu"), ui->customPriceCompany);
        return false;
    }
    // Runs after the empty check because an empty text is no number either and would get the wrong
    // message.
    if (!readCompanyPrice(ui->customPriceCompany->text(), nullptr)) {
        refuseEntry(title, tr("Firma hind peab olema number."), ui->customPriceCompany);
        return false;
    }
    return true;
}

namespace {

// The first two checks of both boxes: a name and a code.
bool hasNameAndCode(ManagerDialog *window, const QString &title, QLineEdit *name, QLineEdit *code)
{
    QLineEdit *missing = nullptr;
    QString text;
    // The name is tested before the code, and only the first missing field is reported and
    // focused.
    if (name->text().trimmed().isEmpty()) {
        missing = name;
        text = ManagerDialog::tr("Nimetus on puudu");
    } else if (code->text().trimmed().isEmpty()) {
        missing = code;
        text = ManagerDialog::tr("Kood on puudu");
    }
    if (!missing)
        return true;
    Notifier::warning(window, title, text);
    missing->setFocus();
    return false;
}

// The box's fields written into a price record (the name as typed, the codes trimmed).
void fillPrice(Data::Price &price, const QString &name, const QByteArray &code, const QByteArray *fundCode, double company,
               quint8 companyId)
{
    price.setName(name);
    price.setCode(code);
    // Goods have no fund code and pass null, which leaves the record's value as it is; an empty
    // fund code from the other box is written.
    if (fundCode)
        price.setSubCode(*fundCode);
    // Only the general version's price for the company's id is set; the record's other prices stay
    // untouched.
    price.setPrice(GeneralPriceVersion, companyId, company);
}

} // namespace

void ManagerDialog::on_customPriceAddButton_clicked()
{
    // The name and code test comes first, and || keeps the further checks from running when it
    // fails.
    if (!hasNameAndCode(this, tr("Koodi salvestamine"), ui->customPriceDesc, ui->customPriceCode) || !customPriceChecked(nullptr))
        return;
    PriceListCustomModel *model = customModelOf(ui->treeTypeUser);
    PriceItem *group = customPriceGroupItem();
    if (!model || !group) {
        Notifier::warning(this, tr("Koodi salvestamine"), tr("Grupp on valimata."));
        ui->customPriceGroup->setFocus();
        return;
    }
    double company = 0;
    readCompanyPrice(ui->customPriceCompany->text(), &company);
    const QByteArray fundCode = codeField(ui->customPriceHKCode);
    Data::Price price;
    price.setType(group->price().type());
    // The category is the low byte of the group's id, so group 12 gives category 12. It ties the
    // entry to its group and lets a later click find that group in the combo.
    price.setCat(quint8(group->price().id() & 0xFF));
    price.setSubCat(group->price().subCat());
    fillPrice(price, ui->customPriceDesc->text(), codeField(ui->customPriceCode), &fundCode, company, companyClinicId());
    PriceItem added(price);
    model->saveItemData(&added);
    refreshCustomPrices();
}

void ManagerDialog::on_customPriceChangeButton_clicked()
{
    if (!hasNameAndCode(this, tr("Koodi salvestamine"), ui->customPriceDesc, ui->customPriceCode))
        return;
    PriceListCustomModel *model = customModelOf(ui->treeTypeUser);
    PriceItem *picked = model ? model->item(ui->treeTypeUser->currentIndex()) : nullptr;
    // The entry is passed along so that its unchanged code is not reported as already in use.
    if (!picked || picked->isGroup() || !customPriceChecked(picked))
        return;
    double company = 0;
    readCompanyPrice(ui->customPriceCompany->text(), &company);
    const QByteArray fundCode = codeField(ui->customPriceHKCode);
    PriceItem *group = customPriceGroupItem();
    // Only a chosen group that differs from the entry's parent leads to a move. With the same
    // group, or none found, the entry is changed in place.
    if (group && group != picked->parent()) {
        // Another group: the entry there is a new one, and the old one goes as deleted.
        picked->price().setDeleted(true);
        // The deletion is saved before the new entry, which may carry the same code.
        model->saveItemData(picked);
        Data::Price price;
        price.setType(group->price().type());
        price.setCat(quint8(group->price().id() & 0xFF));
        price.setSubCat(group->price().subCat());
        price.setVatMap(picked->price().vatMap());
        // The old entry's prices are copied before fillPrice runs, which then overwrites just the
        // company price. In the reverse order the copy would replace the newly typed price with
        // the old one.
        price.setPrices(picked->price().prices());
        fillPrice(price, ui->customPriceDesc->text(), codeField(ui->customPriceCode), &fundCode, company, companyClinicId());
        PriceItem moved(price);
        model->saveItemData(&moved);
    } else {
        // The old code must be kept here, because fillPrice overwrites it in the record and the
        // link below is deleted by it.
        const QByteArray oldCode = picked->price().code();
        fillPrice(picked->price(), ui->customPriceDesc->text(), codeField(ui->customPriceCode), &fundCode, company,
                  companyClinicId());
        model->saveItemData(picked);
        if (oldCode != picked->price().code()) {
            // The group link of the code's old text would claim a later code of that text.
            QSqlQuery unlink;
            unlink.prepare(QStringLiteral("DELETE FROM PriceListVisitTypes WHERE code = ? AND visitTypeID = ?"));
            unlink.addBindValue(QString::fromLatin1(oldCode));
            // Only the link to the entry's own category is removed. When "A1" becomes "A2" in
            // category 12, the row for "A1" and 12 goes, and links of "A1" to other categories
            // stay.
            unlink.addBindValue(int(picked->price().cat()));
            unlink.exec();
        }
    }
    refreshCustomPrices();
}

void ManagerDialog::on_customPriceDeleteButton_clicked()
{
    PriceListCustomModel *model = customModelOf(ui->treeTypeUser);
    PriceItem *picked = model ? model->item(ui->treeTypeUser->currentIndex()) : nullptr;
    if (picked && !picked->isGroup()) {
        // The entry is saved with a deleted mark rather than dropped, so that the save of the
        // price page can pass the deletion on.
        picked->price().setDeleted(true);
        model->saveItemData(picked);
    }
    refreshCustomPrices();
}

// Brings the box back to its state before a pick. It serves the Cancel button and also runs first
// in refreshCustomPrices after each add, change or delete.
void ManagerDialog::on_customPriceCancelButton_clicked()
{
    ui->customPriceDesc->clear();
    ui->customPriceCode->clear();
    ui->customPriceHKCode->clear();
    ui->customPriceCompany->clear();
    if (QItemSelectionModel *selection = ui->treeTypeUser->selectionModel()) {
        selection->clearSelection();
        // Clearing the selection leaves the current index in place, and Change and Delete read
        // that index, so it is reset as well.
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    ui->customPriceChangeButton->setEnabled(false);
    ui->customPriceDeleteButton->setEnabled(false);
    ui->treeTypeUser->setEnabled(true);
}

void ManagerDialog::refreshCustomPrices()
{
    // The box and the current index are cleared before the model is rebuilt, so nothing still
    // points at an entry of the old tree.
    on_customPriceCancelButton_clicked();
    if (PriceListCustomModel *model = customModelOf(ui->treeTypeUser)) {
        model->setupModelData();
        // Depth 0 opens the top-level groups, so their entries show again after the rebuild.
        ui->treeTypeUser->expandToDepth(0);
    }
    // The edits so far are only in the local tables; the save button is turned on so that they can
    // be sent.
    ui->buttonSavePrices->setEnabled(true);
}

// ---- goods ----

void ManagerDialog::on_goodsTree_clicked(const QModelIndex &index)
{
    GoodsModel *model = goodsModelOf(ui->goodsTree);
    PriceItem *item = model ? model->item(index) : nullptr;
    // Only the first two columns load an entry into the box; a click further right or on a group
    // changes nothing.
    if (!item || item->isGroup() || index.column() > 1)
        return;
    const Data::Price &price = item->price();
    ui->goodsDesc->setText(price.name());
    ui->goodsCode->setText(QString::fromLatin1(price.code()));
    ui->goodsPrice->setText(companyPriceText(price.price(GeneralPriceVersion, companyClinicId())));
    ui->goodsChange->setEnabled(true);
    ui->goodsDelete->setEnabled(true);
    // As with the firm codes, the tree is locked so that the current index stays on the loaded
    // item until the box is emptied.
    ui->goodsTree->setEnabled(false);
}

// The goods' shorter form of customPriceChecked, without a fund code or a walk through the tree.
// An unchanged code again skips the duplicate lookup, and the name and code must have been tested
// before.
bool ManagerDialog::goodsChecked(PriceItem *picked)
{
    const QString title = tr("Kauba salvestamine");
    const QByteArray code = codeField(ui->goodsCode);
    if ((!picked || code != picked->price().code()) && priceListCodeExists(QString::fromLatin1(code))) {
        refuseEntry(title, tr("See kood on juba kasutusel"), ui->goodsCode);
        return false;
    }
    if (ui->goodsPrice->text().trimmed().isEmpty()) {
        refuseEntry(title, tr("Firma hind on puudu"), ui->goodsPrice);
        return false;
    }
    if (!readCompanyPrice(ui->goodsPrice->text(), nullptr)) {
        refuseEntry(title, tr("Firma hind peab olema number."), ui->goodsPrice);
        return false;
    }
    return true;
}

void ManagerDialog::on_goodsAdd_clicked()
{
    GoodsModel *model = goodsModelOf(ui->goodsTree);
    if (!model || !hasNameAndCode(this, tr("Kauba salvestamine"), ui->goodsDesc, ui->goodsCode) || !goodsChecked(nullptr))
        return;
    double company = 0;
    readCompanyPrice(ui->goodsPrice->text(), &company);
    Data::Price price;
    // Goods have no group to choose, so the type and category come from the model and are the same
    // for each item added here.
    price.setType(model->itemType());
    price.setCat(model->category());
    fillPrice(price, ui->goodsDesc->text(), codeField(ui->goodsCode), nullptr, company, companyClinicId());
    PriceItem added(price);
    model->saveItemData(&added);
    refreshGoods();
}

void ManagerDialog::on_goodsChange_clicked()
{
    if (!hasNameAndCode(this, tr("Kauba salvestamine"), ui->goodsDesc, ui->goodsCode))
        return;
    GoodsModel *model = goodsModelOf(ui->goodsTree);
    PriceItem *picked = model ? model->item(ui->goodsTree->currentIndex()) : nullptr;
    if (!picked || !goodsChecked(picked))
        return;
    double company = 0;
    readCompanyPrice(ui->goodsPrice->text(), &company);
    // The item is changed in place; without a choice of group there is no move to handle.
    fillPrice(picked->price(), ui->goodsDesc->text(), codeField(ui->goodsCode), nullptr, company, companyClinicId());
    model->saveItemData(picked);
    refreshGoods();
}

void ManagerDialog::on_goodsDelete_clicked()
{
    GoodsModel *model = goodsModelOf(ui->goodsTree);
    PriceItem *picked = model ? model->item(ui->goodsTree->currentIndex()) : nullptr;
    if (picked) {
        // Deleting marks the record and saves it, so the item stays in the local tables as a
        // deletion to be sent.
        picked->price().setDeleted(true);
        model->saveItemData(picked);
    }
    refreshGoods();
}

void ManagerDialog::on_goodsCancel_clicked()
{
    ui->goodsDesc->clear();
    ui->goodsCode->clear();
    ui->goodsPrice->clear();
    if (QItemSelectionModel *selection = ui->goodsTree->selectionModel()) {
        selection->clearSelection();
        // Resets the current index too, since Change and Delete would otherwise still find the
        // item that was loaded.
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    ui->goodsChange->setEnabled(false);
    ui->goodsDelete->setEnabled(false);
    ui->goodsTree->setEnabled(true);
}

void ManagerDialog::refreshGoods()
{
    // Empties the box and unlocks the tree before the model is rebuilt from the local tables; then
    // all levels are opened and saving is enabled.
    on_goodsCancel_clicked();
    if (GoodsModel *model = goodsModelOf(ui->goodsTree)) {
        model->setupModelData();
        ui->goodsTree->expandAll();
    }
    ui->buttonSavePrices->setEnabled(true);
}
