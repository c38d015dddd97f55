/*
 * Edits the phrases of one FavoriteModel through a QDataWidgetMapper that ties the two input
 * fields to the alias and text of one row. A click in the list or a new row sets the mapper's
 * current row, and save, cancel and delete all work on that row. Text typed into the fields
 * reaches the model only through saveFavorite, while undoFavorite drops it.
 */
#include "client/src/kit/favoritepopup.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/favoritemodel.h"
#include "client/src/kit/notifier.h"
#include "ui_favoritepopup.h"

#include <QCloseEvent>
#include <QDataWidgetMapper>

FavoritePopup::FavoritePopup(FavoriteModel *model, QWidget *parent)
    : QWidget(parent), ui(new Ui::FavoriteEdit), m_model(model), m_mapper(new QDataWidgetMapper(this))
{
    initKitResources();
    ui->setupUi(this);
    // Qt::Tool makes this a window of its own even when it has a parent.
    setWindowFlags(windowFlags() | Qt::Tool);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(500, 400);

    ui->itemView->setModel(model);
    // By FavoriteModel::Column these are LocalId, Id, TypeId, Order and Altered, so Alias and Text
    // stay in view.
    for (int column : {0, 1, 2, 5, 6})
        ui->itemView->setColumnHidden(column, true);
    // With manual submit, neither leaving a field nor clearing it in code writes to the model.
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    m_mapper->setModel(model);
    m_mapper->addMapping(ui->inputAlias, FavoriteModel::Alias);
    m_mapper->addMapping(ui->inputText, FavoriteModel::Text);

    connect(ui->buttonCancel, &QPushButton::clicked, this, [this] {
        ui->inputText->clear();
        ui->inputAlias->clear();
        undoFavorite();
    });
    connect(ui->buttonModify, &QPushButton::clicked, this, &FavoritePopup::addFavorite);
    connect(ui->buttonSave, &QPushButton::clicked, this, &FavoritePopup::saveFavorite);
    connect(ui->itemView, &QAbstractItemView::clicked, this, &FavoritePopup::clickOnIndex);
}

FavoritePopup::~FavoritePopup()
{
    delete ui;
}

QDataWidgetMapper *FavoritePopup::mapper() const
{
    return m_mapper;
}

void FavoritePopup::setEditing(bool editing)
{
    ui->listGroupBox->setEnabled(!editing);
    ui->addFavoriteGroupBox->setVisible(editing);
}

void FavoritePopup::clickOnIndex(const QModelIndex &index)
{
    m_mapper->setCurrentModelIndex(index);
    ui->buttonDelete->setEnabled(true);
}

void FavoritePopup::on_buttonAdd_clicked()
{
    if (!m_model)
        return;
    const int row = m_model->rowCount();
    m_model->insertRow(row);
    // This loads the new row into the fields. The row stays unsaved in the model until
    // saveFavorite submits it or undoFavorite reverts it.
    m_mapper->setCurrentIndex(row);
    setEditing(true);
    ui->inputText->clear();
    ui->inputAlias->clear();
}

void FavoritePopup::addFavorite()
{
    setEditing(true);
}

void FavoritePopup::on_buttonDelete_clicked()
{
    const int row = m_mapper->currentIndex();
    // The mapper's index is -1 until a row has been chosen.
    if (!m_model || row < 0)
        return;
    m_model->removeRows(row, 1);
    // The mapper ignores a row out of range, as when the last phrase was deleted.
    m_mapper->setCurrentIndex(row);
}

void FavoritePopup::saveFavorite()
{
    // Text of spaces alone counts as empty. The early return keeps the editing state and what was
    // typed.
    if (ui->inputText->toPlainText().trimmed().isEmpty()) {
        Notifier::warning(this, QStringLiteral("Lemmiku salvestamine"), QStringLiteral("Lemmiku kirjeldus ei saa olla tühi!"));
        ui->inputText->setFocus();
        return;
    }
    m_mapper->submit(); // writes alias and text and submits the model, which sends the change
    ui->inputText->clear();
    ui->inputAlias->clear();
    setEditing(false);
}

void FavoritePopup::undoFavorite()
{
    m_mapper->revert();
    // A row added and then cancelled must not stay behind half made.
    if (m_model && m_model->isDirty())
        m_model->revertAll();
    setEditing(false);
}

void FavoritePopup::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    deleteLater();
}
