/*
 * Wires the search fields, catalogue and favourites list together: typed text and the clear button
 * both end in setRhkFilter, which hands the two texts to the catalogue model, and a row moved from
 * the catalogue goes to the favourites model by its int id.
 */
#include "client/src/diagnoses/rhksettings.h"

#include "client/src/diagnoses/rhkmodel.h"
#include "client/src/kit/kitresources.h"
#include "ui_rhksettings.h"

static void initDiagnosesResources()
{
    initKitResources();
}

RhkSettings::RhkSettings(QWidget *parent) : QWidget(parent) {}

// Defaulted here because unique_ptr needs the complete Ui::RhkSettings to delete it, and the
// header only declares that class.
RhkSettings::~RhkSettings() = default;

void RhkSettings::setupPage()
{
    if (m_ui)
        return;
    initDiagnosesResources();
    m_ui = std::make_unique<Ui::RhkSettings>();
    m_ui->setupUi(this);
    connect(m_ui->clearRhkSearchButton, &QPushButton::clicked, m_ui->rhkSearchCode, &QLineEdit::clear);
    connect(m_ui->clearRhkSearchButton, &QPushButton::clicked, m_ui->rhkSearchDesc, &QLineEdit::clear);
    connect(m_ui->rhkSearchCode, &QLineEdit::textEdited, this, &RhkSettings::setRhkFilter);
    connect(m_ui->rhkSearchDesc, &QLineEdit::textEdited, this, &RhkSettings::setRhkFilter);
    // Must stay connected after the two clear slots: Qt calls slots in connection order, so the
    // filter reads fields already emptied. QLineEdit::clear emits no textEdited, so clearing alone
    // would not refresh the list.
    connect(m_ui->clearRhkSearchButton, &QPushButton::clicked, this, &RhkSettings::setRhkFilter);

    m_catalogue = new RhkModel(this);
    m_ui->RhkListTreeView->setModel(m_catalogue);
    m_favourites = new UserRhkModel(this);
    m_ui->RhkFavoritesTreeView->setModel(m_favourites);
    m_ui->RhkFavoritesTreeView->setDragDropMode(QAbstractItemView::DropOnly);
    m_ui->RhkFavoritesTreeView->setFavoritesView(true);

    connect(m_ui->RhkListTreeView, qOverload<int>(&RhkListView::moveToFavorites), m_favourites,
            &UserRhkModel::addToFavorites);
    connect(m_ui->RhkFavoritesTreeView, &RhkListView::refreshRhkList, this, &RhkSettings::setRhkFilter);
}

void RhkSettings::setRhkFilter()
{
    // Before setupPage the models are still null too.
    if (!m_ui)
        return;
    m_catalogue->setSearchFilter(m_ui->rhkSearchCode->text().trimmed(), m_ui->rhkSearchDesc->text().trimmed());
    const QModelIndex last = m_ui->RhkListTreeView->lastIndex();
    if (last.isValid())
        m_ui->RhkListTreeView->scrollTo(last, QAbstractItemView::EnsureVisible);
}
