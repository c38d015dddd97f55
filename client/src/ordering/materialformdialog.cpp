/*
 * Fills a form from a private copy of a material and writes the fields back into that copy when
 * Save is pressed. The visit types come from the price groups of the shared model, one checkable
 * row per group, and each row carries the group's id as the link to the material's work types.
 * Validation happens before the copy is touched, and the caller reads the result through
 * material() after the dialog is accepted.
 */
#include "client/src/ordering/materialformdialog.h"
#include "client/src/cache/model.h"
#include "client/src/cache/pricelistmodels.h"
#include "client/src/ordering/ui_materialform.h"

#include "client/src/kit/notifier.h"
#include <QAbstractItemModel>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQueryModel>

class MaterialFormDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit MaterialFormDialogPrivate(MaterialFormDialog *dialog);

    void setMaterial(const Data::Material &material);

public slots:
    void buttonClicked(QAbstractButton *button);
    void groupActivated(const QModelIndex &index);

public:
    Ui::MaterialForm ui;
    MaterialFormDialog *q;
    Data::Material material;
};

MaterialFormDialogPrivate::MaterialFormDialogPrivate(MaterialFormDialog *dialog) : q(dialog)
{
    ui.setupUi(dialog);
    Model *model = Model::instance();
    // Without the shared model the form still opens, but with no units to choose from and an empty
    // group list.
    if (model) {
        ui.unit->setModel(model->materialUnitsModel());
        ui.unit->setModelColumn(1);
    }
    // The unit box shows column 1 and exchanges values through column 0, which is what setMaterial
    // and the saving code pass and read.
    ui.unit->setDataColumn(0);
    for (QWidget *hidden : {static_cast<QWidget *>(ui.rate), static_cast<QWidget *>(ui.rateUnit),
                            static_cast<QWidget *>(ui.rateLabel), static_cast<QWidget *>(ui.unit),
                            static_cast<QWidget *>(ui.unitLabel)})
        hidden->hide();

    if (QAbstractItemModel *groups = model ? model->priceGroupsModel() : nullptr) {
        for (int row = 0; row < groups->rowCount(); ++row) {
            auto *item = new QListWidgetItem(groups->index(row, 1).data().toString(), ui.groups);
            // The row keeps the group's id, not its position, so ticks can be matched with the
            // work types whatever the order of the groups.
            item->setData(Qt::UserRole, quint8(groups->index(row, 0).data().toUInt()));
            item->setCheckState(Qt::Unchecked);
            // Rows can be ticked but not selected; activating a row is turned into a tick by
            // groupActivated.
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        }
    }
    // Starts the form as a new, empty material, so it is usable even if the caller never sets one.
    setMaterial(Data::Material());
    connect(ui.buttons, &QDialogButtonBox::clicked, this, &MaterialFormDialogPrivate::buttonClicked);
    connect(ui.groups, &QListWidget::activated, this, &MaterialFormDialogPrivate::groupActivated);
}

void MaterialFormDialogPrivate::setMaterial(const Data::Material &value)
{
    material = value;
    ui.description->setText(material.description());
    ui.alias->setText(material.alias());
    ui.unit->setCurrentColumnData(QString::fromLatin1(material.unit()));
    for (int row = 0; row < ui.groups->count(); ++row) {
        QListWidgetItem *item = ui.groups->item(row);
        if (material.workTypes().contains(quint8(item->data(Qt::UserRole).toUInt())))
            item->setCheckState(Qt::Checked);
    }
    // For a material with this mark the name is read-only and the alias field appears, so the
    // clinic can edit the alias beside a fixed name. For others the alias field is hidden and the
    // name is editable.
    const bool cito = material.cito();
    ui.description->setReadOnly(cito);
    ui.aliasLabel->setVisible(cito);
    ui.alias->setVisible(cito);
    ui.description->setEnabled(!cito);
    ui.unit->setEnabled(!cito);
}

// Flips the tick of the activated row: checked becomes unchecked, and anything else becomes
// checked.
void MaterialFormDialogPrivate::groupActivated(const QModelIndex &index)
{
    QListWidgetItem *item = ui.groups->item(index.row());
    if (!item)
        return;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Acts on Save alone. An empty name gives a warning and leaves the dialog open with the typed
// values in place.
void MaterialFormDialogPrivate::buttonClicked(QAbstractButton *button)
{
    if (button != ui.buttons->button(QDialogButtonBox::Save))
        return;
    if (ui.description->text().isEmpty()) {
        Notifier::warning(q, tr("Viga"), tr("Materjali nimetus peab olema täidetud."));
        return;
    }
    QSet<quint8> groups;
    for (int row = 0; row < ui.groups->count(); ++row) {
        QListWidgetItem *item = ui.groups->item(row);
        if (item->checkState() == Qt::Checked)
            groups.insert(quint8(item->data(Qt::UserRole).toUInt()));
    }
    // The copy changes only from here on, so a cancelled or refused dialog leaves the material as
    // setMaterial received it.
    material.setDescription(ui.description->text());
    material.setAlias(ui.alias->text());
    // The unit and consumption rate fields are hidden: a material keeps its own (a unit the code
    // table lacks too), and only a new one takes the first unit and the rate 1.
    if (material.id() == 0 && material.unit().isEmpty())
        material.setUnit(ui.unit->currentColumnData().toString().toLatin1());
    if (material.id() == 0 && material.rate().isEmpty())
        material.setRate("1");
    material.setWorkTypes(groups);
    q->accept();
}

MaterialFormDialog::MaterialFormDialog(QWidget *parent) : QDialog(parent), d(new MaterialFormDialogPrivate(this)) {}

MaterialFormDialog::~MaterialFormDialog()
{
    delete d;
}

void MaterialFormDialog::setMaterial(const Data::Material &material)
{
    d->setMaterial(material);
}

Data::Material MaterialFormDialog::material() const
{
    return d->material;
}

#include "materialformdialog.moc"
