/*
 * Lets the user tick the service codes and materials of a visit, one work type at a time, and
 * shows the running total split between patient and Fund. Clicking a work type loads its codes and
 * materials; ticking a code changes the bill rows kept per type in Private, which feed the counts,
 * the signals and the sums. The selection in the code list only mirrors those rows, so code that
 * alters the list itself cuts selectionLink first. Quantities are kept apart, by service code, and
 * reach the rows when codes() is called. Call setCodes before setAppoint, since setAppoint gives
 * unpriced rows their price.
 */
#include "client/src/tooth/workmaterialsview.h"

#include "client/src/cache/regionmodel.h"
#include "client/src/cache/featuremodels.h"
#include "client/src/cache/materialvisitmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/pricelistmodels.h"
#include "client/src/kit/favoritemodel.h"
#include "client/src/kit/fonttoolbar.h"
#include "client/src/kit/multiplesortfilterproxymodel.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientinsurance.h"
#include "client/src/tooth/visitworktypesmodel.h"
#include "data/core/money.h"
#include "data/records/toothvisit.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTreeView>
#include <QVBoxLayout>
#include <QVector>

#include <cmath>
#include "client/src/kit/wiring.h"

namespace {

// Holds a replacement for showing the quantity menu, set through setMenuRun. While it is empty the
// context menu opens with QMenu::exec, which waits for the user.
std::function<QAction *(QMenu *)> &quantityMenuRun()
{
    static std::function<QAction *(QMenu *)> run;
    return run;
}

// Takes the code from column 0 of the row, so an index of any column will do. An invalid index
// gives an empty code.
QByteArray codeOf(const QModelIndex &index)
{
    return index.siblingAtColumn(0).data(Qt::EditRole).toString().toUtf8();
}

QTreeView *listView(const char *name, QWidget *parent)
{
    auto *view = new QTreeView(parent);
    view->setObjectName(QLatin1String(name));
    view->setRootIsDecorated(false);
    view->setAlternatingRowColors(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // In this mode a click toggles its row and leaves the others alone, which is what ticking
    // several codes or materials needs. The work type list switches back to single selection in
    // the constructor.
    view->setSelectionMode(QAbstractItemView::MultiSelection);
    view->setUniformRowHeights(true);
    return view;
}

QLineEdit *sumField(const char *name, int width, QWidget *parent)
{
    auto *edit = new QLineEdit(QStringLiteral("0.00"), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEnabled(false);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A width of 0 leaves the size to the layout, as the total's field does with its minimum
    // width.
    if (width > 0)
        edit->setFixedWidth(width);
    return edit;
}

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// One shared place of callbacks for the whole program. They may be empty, so callers test make and
// reload before use, and the picker works without a benefit widget.
PickerBenefitWidget &PickerBenefitWidget::installed()
{
    static PickerBenefitWidget place;
    return place;
}

// The picker's state, shared by the view and its quantity delegate. What is chosen lives in codes,
// materials and quantities; the selections of the lists are rebuilt from them whenever another
// type, page or filter is shown.
struct WorkMaterialsView::Private
{
    QTreeView *workTypesView = nullptr;
    QTreeView *codesView = nullptr;
    QTreeView *materialsView = nullptr;
    QFrame *protees = nullptr;
    QWidget *visitFeeLabel = nullptr;
    QCheckBox *showFavoritesOnly = nullptr;
    QFrame *frameServices = nullptr;
    QButtonGroup *btnGroup = nullptr;
    QRadioButton *btnCash = nullptr;
    QRadioButton *btnHK = nullptr;
    QRadioButton *btnHKHyvitis = nullptr;
    QLineEdit *filter = nullptr;
    QWidget *hkHyvitisBox = nullptr;
    QLineEdit *selfSum = nullptr;
    QLineEdit *selfHK = nullptr;
    QLineEdit *sum = nullptr;
    fontToolbar *fontBar = nullptr;

    QHash<quint8, Data::BillRowList> codes;
    QHash<quint8, QList<Data::ToothMaterial>> materials;
    // Keyed by service code alone, so a code that stands under two work types has one quantity for
    // both.
    QHash<QByteArray, quint8> quantities;
    // A value of -1 in both limits means that no benefit was reported, and HKlimit then leaves the
    // page as it is.
    double ravi = -1.0;
    double prot = -1.0;
    QByteArray amountType = "TAVA";
    Data::Appoint appoint;
    // Filled only while visitHKCash is on, so isCashGroup is false for each type when that setting
    // is off.
    QStringList cashGroups;
    bool visitHKCash = false;
    // Each picker keeps its own lists: a plan's price dialog never moves the card's page or type.
    PriceListVisitModel *prices = nullptr;
    MaterialVisitModel *materialList = nullptr;
    VisitWorkTypesModel *workTypes = nullptr;
    MultipleSortFilterProxyModel *proxy = nullptr;
    FavoriteModel *favourites = nullptr;
    PickerBenefitWidget::Patient benefitPatient;
    // The link from the code list's selection to visitCodesView_changed. It is cut while the
    // program itself changes the list or its selection; otherwise a row that merely goes out of
    // sight would count as unticked and lose its stored amount and price.
    QMetaObject::Connection selectionLink;

    quint8 currentType() const
    {
        // 0 stands for no current type; the code list of type 0 has nothing to choose.
        const QModelIndex current = workTypesView->currentIndex();
        return current.isValid() ? quint8(current.siblingAtColumn(0).data().toUInt()) : 0;
    }
    bool isCashGroup(quint8 type) const { return cashGroups.contains(QString::number(type)); }
    // False for every code until setAppoint has created the favourites.
    bool isFavourite(const QByteArray &code) const
    {
        if (!favourites)
            return false;
        const QString text = QString::fromUtf8(code);
        for (int row = 0; row < favourites->rowCount(); ++row) {
            if (favourites->index(row, FavoriteModel::Alias).data(Qt::EditRole).toString() == text)
                return true;
        }
        return false;
    }
    // Gives -1 when the code is no favourite or the favourites are not loaded yet; the context
    // menu uses the row to remove the entry.
    int favouriteRow(const QByteArray &code) const
    {
        const QString text = QString::fromUtf8(code);
        for (int row = 0; favourites && row < favourites->rowCount(); ++row) {
            if (favourites->index(row, FavoriteModel::Alias).data(Qt::EditRole).toString() == text)
                return row;
        }
        return -1;
    }
    bool chosen(quint8 type, const QByteArray &code) const
    {
        for (const Data::BillRow &row : codes.value(type)) {
            if (row.serviceCode() == code)
                return true;
        }
        return false;
    }
    // The sub-types of other parents stay hidden.
    void showSubTypes(const QModelIndex &index)
    {
        const QAbstractItemModel *model = workTypesView->model();
        // The open group is the clicked row's parent, or the row's own code when it has no parent.
        // With 51 and 52 under 5, a click on 5 or on 51 gives group 5 and shows both. An invalid
        // index gives group 0, which hides all sub-types and leaves the top types visible.
        quint32 group = index.isValid() ? index.siblingAtColumn(5).data().toUInt() : 0;
        if (group == 0 && index.isValid())
            group = index.siblingAtColumn(0).data().toUInt();
        for (int row = 0; row < model->rowCount(); ++row) {
            const quint32 parent = model->index(row, 5).data().toUInt();
            workTypesView->setRowHidden(row, QModelIndex(), parent != 0 && parent != group);
        }
    }
    // Shows the chosen codes of the current type selected, without touching what is chosen: a
    // row listed again keeps what was stored for it (its amount, its price).
    void reselectCodes()
    {
        const quint8 type = currentType();
        QItemSelectionModel *selection = codesView->selectionModel();
        // The selection below is the program's, not the user's. With the link in place,
        // ClearAndSelect would report rows as unticked and picked again, and their stored amounts
        // and prices would be replaced by those of rowFor.
        QObject::disconnect(selectionLink);
        QItemSelection wanted;
        QSet<QByteArray> wantedCodes;
        for (const Data::BillRow &row : codes.value(type))
            wantedCodes.insert(row.serviceCode());
        // Goes over the rows that the proxy lets through. A chosen code that the filter hides is
        // not selected here but stays in codes.
        for (int row = 0; !wantedCodes.isEmpty() && row < proxy->rowCount(); ++row) {
            const QModelIndex index = proxy->index(row, 0);
            if (wantedCodes.contains(codeOf(index)))
                wanted.select(index, index.siblingAtColumn(proxy->columnCount() - 1));
        }
        // With nothing wanted the selection is empty, and this call then just clears the list.
        selection->select(wanted, QItemSelectionModel::ClearAndSelect);
        selectionLink = QObject::connect(selection, &QItemSelectionModel::selectionChanged, owner,
                                         &WorkMaterialsView::visitCodesView_changed);
    }
    // A stored entry read back from the card's working tables carries no prices: each such row
    // takes the price its work type's list gives the code on the visit's date, on the page now
    // shown, as a row ticked in that list would, or else on the page that lists the code: a child's
    // card opens on the Fund's codes, and the clinic's service typed on the clinic's page still
    // costs what it did there, so that the entry's sum counts it.
    void priceUnpricedRows()
    {
        // The page now shown comes first, then 1, then 0, without repeats: page 2 gives 2, 1, 0
        // and page 0 gives 0, 1. The first page that lists a code decides its price.
        QList<int> pages{prices->priceMode};
        for (int page : {1, 0}) {
            if (!pages.contains(page))
                pages << page;
        }
        QVector<PriceListVisitModel *> lookups(pages.size(), nullptr);
        // A lookup list is made when a page is first needed, so with no unpriced rows none is
        // created. These are lists of their own because moving the shown one to another type or
        // page would change what the user sees.
        const auto lookupOn = [&](int at) {
            if (!lookups.at(at)) {
                lookups[at] = new PriceListVisitModel(owner);
                lookups[at]->priceMode = pages.at(at);
                lookups[at]->setDate(prices->date());
            }
            return lookups.at(at);
        };
        for (auto it = codes.begin(); it != codes.end(); ++it) {
            for (Data::BillRow &row : it.value()) {
                // A row that already has a price keeps it, even if the price list now says
                // something else.
                if (std::fabs(row.price()) > 1e-12)
                    continue;
                for (int at = 0; at < pages.size(); ++at) {
                    PriceListVisitModel *lookup = lookupOn(at);
                    // Setting the type loads the list, so it is done once per type and page and
                    // not for each row.
                    if (lookup->visitType() != it.key())
                        lookup->setVisitType(it.key());
                    const QModelIndexList hits = lookup->match(lookup->index(0, 0), Qt::EditRole,
                                                               QString::fromUtf8(row.serviceCode()), 1, Qt::MatchExactly);
                    if (!hits.isEmpty()) {
                        // The search ends with the first page that lists the code, even if the
                        // price there is 0. A code that no page lists keeps its price of 0.
                        row.setPrice(hits.first().siblingAtColumn(1).data().toString().toDouble());
                        break;
                    }
                }
            }
        }
        // The lookups have the view as parent and would pile up with each appointment if they
        // waited for its end. Entries that were not needed are null, which delete accepts.
        qDeleteAll(lookups);
    }
    // Builds the bill row of a freshly ticked code from the price list: column 0 is the code, 1
    // the price, 3 the description. The amount starts at 1; a quantity chosen in the menu is put
    // over it by codes().
    Data::BillRow rowFor(const QModelIndex &index, quint8 type) const
    {
        Data::BillRow row;
        row.setServiceCode(codeOf(index));
        row.setServiceDesc(index.siblingAtColumn(3).data().toString());
        row.setAmount(1.0);
        row.setMultiplier1(0.0);
        row.setPrice(index.siblingAtColumn(1).data().toString().toDouble());
        Data::StringMap parameters;
        parameters.insert(QStringLiteral("cur"), QStringLiteral("EUR"));
        // The mark that updateSums looks for when it decides whether to count the row through its
        // Fund code. setCodes and visitCodesView_changed put it on the rows they handle, too.
        if (isCashGroup(type))
            parameters.insert(QStringLiteral("HKbill"), QStringLiteral("true"));
        row.setParameters(parameters);
        return row;
    }

    WorkMaterialsView *owner = nullptr;
};

// Builds the form, then the models, and only then the links between them. No appointment is set
// yet, so the work type, the page and the favourites wait for setAppoint.
WorkMaterialsView::WorkMaterialsView(QWidget *parent) : QWidget(parent), d(new Private)
{
    Q_INIT_RESOURCE(tooth);
    // By the names the signals are written with, for queued connections and spies.
    qRegisterMetaType<QHash<quint8, Data::BillRowList>>("QHash<quint8,Data::BillRowList>");
    qRegisterMetaType<QHash<QByteArray, quint8>>("QHash<QByteArray,quint8>");
    d->owner = this;
    setObjectName(QStringLiteral("visitWorkMaterialsView"));

    // The form: work types | codes with their page, filter and sums | materials.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->workTypesView = listView("visitWorkTypesView", this);
    d->workTypesView->setSelectionMode(QAbstractItemView::SingleSelection);
    d->workTypesView->setMaximumWidth(180);
    layout->addWidget(d->workTypesView);
    auto *column = new QVBoxLayout;
    layout->addLayout(column, 1);
    d->materialsView = listView("visitMaterialsView", this);
    d->materialsView->setMaximumWidth(180);
    layout->addWidget(d->materialsView);

    auto *top = new QHBoxLayout;
    column->addLayout(top);
    d->protees = new QFrame(this);
    d->protees->setObjectName(QStringLiteral("protees"));
    // An empty layout that the benefit widget can be placed in when the callback at the end of the
    // constructor makes one.
    new QHBoxLayout(d->protees);
    d->protees->layout()->setContentsMargins(0, 0, 0, 0);
    top->addWidget(d->protees);
    const PatientInsurance &insurance = PatientInsurance::installed();
    // The fee label exists only if the insurance part supplies one; loadVisitFee tests for it
    // again.
    if (insurance.visitFeeLabel) {
        d->visitFeeLabel = insurance.visitFeeLabel(this);
        top->addWidget(d->visitFeeLabel);
    }
    top->addStretch();
    d->showFavoritesOnly = new QCheckBox(tr("Kuva ainult lemmikuid"), this);
    d->showFavoritesOnly->setObjectName(QStringLiteral("showFavoritesOnly"));
    top->addWidget(d->showFavoritesOnly);
    d->frameServices = new QFrame(this);
    d->frameServices->setObjectName(QStringLiteral("frameServices"));
    auto *services = new QHBoxLayout(d->frameServices);
    services->setContentsMargins(0, 0, 0, 0);
    services->addWidget(new QLabel(tr("Näita ainult:"), d->frameServices));
    d->btnCash = new QRadioButton(tr("Müügiarve teenuseid"), d->frameServices);
    d->btnCash->setObjectName(QStringLiteral("btnCash"));
    d->btnHK = new QRadioButton(tr("TK koode"), d->frameServices);
    d->btnHK->setObjectName(QStringLiteral("btnHK"));
    d->btnHKHyvitis = new QRadioButton(tr("TK hüvitise koode"), d->frameServices);
    d->btnHKHyvitis->setObjectName(QStringLiteral("btnHKHyvitis"));
    services->addWidget(d->btnCash);
    services->addWidget(d->btnHK);
    services->addWidget(d->btnHKHyvitis);
    // The page choice gets a row of its own: the card's pane is narrow.
    auto *pages = new QHBoxLayout;
    column->addLayout(pages);
    pages->addWidget(d->frameServices);
    pages->addStretch();

    d->codesView = listView("visitHKView", this);
    d->codesView->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(d->codesView, 1);

    auto *bottom = new QHBoxLayout;
    column->addLayout(bottom);
    d->filter = new QLineEdit(this);
    d->filter->setObjectName(QStringLiteral("visitHKFilter"));
    d->filter->setPlaceholderText(tr("Filtreeri..."));
    bottom->addWidget(d->filter, 1);
    d->hkHyvitisBox = new QWidget(this);
    d->hkHyvitisBox->setObjectName(QStringLiteral("HKHyvitisBox"));
    auto *split = new QHBoxLayout(d->hkHyvitisBox);
    split->setContentsMargins(0, 0, 0, 0);
    split->addWidget(boldLabel(tr("patsient tasub"), d->hkHyvitisBox));
    d->selfSum = sumField("HKSelfSum", 50, d->hkHyvitisBox);
    split->addWidget(d->selfSum);
    split->addWidget(boldLabel(tr("TK"), d->hkHyvitisBox));
    d->selfHK = sumField("HKSelfHK", 45, d->hkHyvitisBox);
    split->addWidget(d->selfHK);
    bottom->addWidget(d->hkHyvitisBox);
    bottom->addWidget(new QLabel(tr("Summa:"), this));
    d->sum = sumField("visitHKSum", 0, this);
    d->sum->setMinimumWidth(60);
    bottom->addWidget(d->sum);

    // Settings: the work types billed through their Fund codes.
    d->visitHKCash = Socket::value("Bills/visitHKCash", Data::FirmLevel, false).toBool();
    const QString groups = Socket::value("Bills/visitHKCashGroups", Data::FirmLevel, QString()).toString();
    // Groups are taken over only with the setting on. The setting on with an empty list means all
    // types in updateSums, though isCashGroup is then false for each of them.
    if (d->visitHKCash && !groups.isEmpty())
        d->cashGroups = groups.split(QLatin1Char(','));

    // The ids of the buttons are the page numbers that priceMode takes: 1 the clinic's services, 0
    // the Fund's codes, 2 the benefit codes. idClicked hands the id straight to checkChangeModel.
    d->btnGroup = new QButtonGroup(this);
    d->btnGroup->addButton(d->btnCash, 1);
    d->btnGroup->addButton(d->btnHK, 0);
    d->btnGroup->addButton(d->btnHKHyvitis, 2);
    int page = 1;
    if (Socket::value("Company/HK", Data::FirmLevel, true).toBool() && !d->visitHKCash) {
        // idClicked comes with a click, real or by click(), but not with setChecked. Code that
        // only checks a button has to call checkChangeModel itself, as setAppoint does.
        connect(d->btnGroup, &QButtonGroup::idClicked, this, &WorkMaterialsView::checkChangeModel);
        page = d->btnCash->isChecked() ? 1 : 0;
    }
    if (d->visitHKCash) {
        d->frameServices->hide();
        page = 1;
    }
    // Both stay hidden until HKlimit reports a benefit for the patient.
    d->btnHKHyvitis->hide();
    d->hkHyvitisBox->hide();

    d->prices = new PriceListVisitModel(this);
    d->prices->priceMode = page;
    d->proxy = new MultipleSortFilterProxyModel(this);
    d->proxy->setSourceModel(d->prices);
    // The typed filter looks at the code (column 0) and the description (column 3).
    d->proxy->setFilterColumn(0);
    d->proxy->addFilterColumn(3);
    d->proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    d->proxy->addRowFilter([this](int sourceRow, const QModelIndex &parent) {
        // The list of no work type is one blank row: nothing to choose.
        if (d->prices->visitType() == 0)
            return false;
        if (!d->showFavoritesOnly->isChecked())
            return true;
        const QByteArray code = d->prices->index(sourceRow, 0, parent).data().toString().toUtf8();
        // With favourites only, a chosen code stays listed even if it is no favourite, so that the
        // user can still untick it.
        return d->chosen(d->currentType(), code) || d->isFavourite(code);
    });
    d->codesView->setModel(d->proxy);
    d->codesView->header()->setStretchLastSection(false);
    // A list read again (or a cache without price tables) comes with its columns anew.
    const auto layoutColumns = [this] {
        QHeaderView *header = d->codesView->header();
        // Setting the resize mode of a section that does not exist is an error in QHeaderView, so
        // a list without its eight columns is left alone.
        if (header->count() < 8)
            return;
        header->setSectionResizeMode(3, QHeaderView::Stretch);
        header->setSectionResizeMode(7, QHeaderView::ResizeToContents);
        d->codesView->setColumnWidth(0, 70);
        d->codesView->setColumnWidth(1, 60);
        d->codesView->setColumnWidth(2, 40);
        d->codesView->setColumnWidth(7, 40);
        for (int hidden : {4, 5, 6})
            d->codesView->setColumnHidden(hidden, true);
    };
    layoutColumns();
    // These follow the proxy and not the price list, because the header counts the proxy's
    // columns.
    connect(d->proxy, &QAbstractItemModel::modelReset, this, layoutColumns);
    connect(d->proxy, &QAbstractItemModel::columnsInserted, this, layoutColumns);
    d->codesView->setItemDelegateForColumn(0, new WorkMaterialsDelegate(this));
    d->codesView->setItemDelegateForColumn(7, new VisitQuantityDelegate(this, this));
    connect(d->codesView, &QWidget::customContextMenuRequested, this, &WorkMaterialsView::HKViewContextMenuEvent);
    d->selectionLink = connect(d->codesView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                               &WorkMaterialsView::visitCodesView_changed);

    d->materialList = new MaterialVisitModel(this);
    d->materialsView->setModel(d->materialList);
    for (int hidden : {0, 1, 3, 4})
        d->materialsView->setColumnHidden(hidden, true);
    // Repeats the hiding after each reset, since the header builds its sections anew from the
    // model.
    connect(d->materialList, &QAbstractItemModel::modelReset, this, [this] {
        for (int hidden : {0, 1, 3, 4})
            d->materialsView->setColumnHidden(hidden, true);
    });
    d->workTypes = new VisitWorkTypesModel(this);
    d->workTypesView->setModel(d->workTypes);
    d->workTypesView->header()->setStretchLastSection(false);
    if (d->workTypesView->header()->count() >= 6) {
        for (int hidden : {0, 3, 4, 5})
            d->workTypesView->setColumnHidden(hidden, true);
        d->workTypesView->header()->setSectionResizeMode(1, QHeaderView::Stretch);
        d->workTypesView->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    }
    // clicked comes from the user's mouse only. After setCurrentIndex the code therefore calls
    // this slot itself to load the type's lists.
    connect(d->workTypesView, &QAbstractItemView::clicked, this, &WorkMaterialsView::on_visitWorkTypesView_clicked);

    connect(d->filter, &QLineEdit::textChanged, this, &WorkMaterialsView::on_visitHKFilter_textChanged);
    connect(d->materialsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WorkMaterialsView::updateSelectedMaterials);
    connect(d->showFavoritesOnly, &QAbstractButton::clicked, this, &WorkMaterialsView::updateWorkTypesView);

    // The code list's font is the user's.
    QFont font;
    // Without a stored font the list's present one is the default, so the text read here is a font
    // description in either case.
    font.fromString(Socket::value("visitHKView_Font", Data::UserLevel, d->codesView->font().toString()).toString());
    d->codesView->setFont(font);
    d->fontBar = new fontToolbar(d->codesView, font);
    connect(d->fontBar, &fontToolbar::fontChanged, d->codesView, &QWidget::setFont);
    connect(d->fontBar, &fontToolbar::toolbarClosed, this, [this] {
        if (Socket *socket = Socket::instance())
            socket->setValue("visitHKView_Font", Data::UserLevel, d->codesView->font().toString());
    });

    // The Fund's benefit widget reports the patient's remaining benefits.
    const PickerBenefitWidget &benefit = PickerBenefitWidget::installed();
    if (benefit.make) {
        // The callback is kept by the benefit widget and may be called late with its answer; the
        // guarded pointer turns such a call into nothing once the view is gone.
        QPointer<WorkMaterialsView> self(this);
        d->benefitPatient = benefit.make(d->protees, [self](double ravi, double prot, const QByteArray &type) {
            if (self)
                self->HKlimit(ravi, prot, type);
        });
    }
}

// Frees the state alone; the widgets and models it points to are children of the view and go with
// it.
WorkMaterialsView::~WorkMaterialsView()
{
    delete d;
}

// Shows the picker for a visit. The order matters: the date and the page decide which prices the
// list holds, the work type decides which list is read, and unpriced rows are filled in last, when
// both are known.
void WorkMaterialsView::setAppoint(const Data::Appoint &appoint)
{
    d->appoint = appoint;
    d->prices->setDate(appoint.appDate());
    const Data::Patient patient = appoint.appPat();
    const quint8 age = patient.age();
    const bool estonian = patient.country() == RegionModel::HomeCountry && patient.est();
    // A benefit page that is already chosen stays. Otherwise the patient and the visit decide
    // between the clinic's page and the Fund's.
    if (!d->btnHKHyvitis->isChecked()) {
        // An age of 255 does not count as a child's, although the patient's age is otherwise
        // compared as a plain number.
        const bool child = age != 255 && age < 19;
        if (!((child || appoint.appType() == 3) && estonian))
            d->btnCash->setChecked(true);
        if (!d->btnCash->isChecked()) {
            d->btnHK->setChecked(true);
        } else {
            const QByteArray profile = appoint.appProfile();
            Model *model = Model::instance();
            // A clinic with no codes of its own would show an empty page, so the Fund's codes are
            // shown instead.
            const bool noClinicList = model && model->clinicCodesModel()->rowCount() == 0;
            if (((profile == "A36" || profile == "A54") && (patient.country() == RegionModel::HomeCountry || patient.est())) || noClinicList)
                d->btnHK->setChecked(true);
        }
    }
    // In this mode idClicked is not connected, so the click only checks the button and the page
    // has to be set by the call after it.
    if (d->visitHKCash) {
        d->btnCash->click();
        checkChangeModel(1);
    } else {
        // setChecked above has not switched the page yet; this does. With the benefit button
        // checked the argument does not matter, because checkChangeModel then takes page 2.
        checkChangeModel(d->btnHK->isChecked() ? 0 : 1);
    }
    d->workTypes->setCodes(d->codes);
    // Column 1 is the name, the first visible column; the code in column 0 is hidden.
    if (d->workTypes->rowCount() > 0)
        d->workTypesView->setCurrentIndex(d->workTypes->index(0, 1));
    const QByteArray profile = appoint.appProfile();
    if (!d->visitHKCash && (profile == "A68" || profile == "A67")) {
        const QModelIndexList hits = d->workTypes->match(d->workTypes->index(0, 0), Qt::DisplayRole,
                                                         profile == "A68" ? 4 : 5, -1, Qt::MatchExactly);
        // The type is preselected only when exactly one row has the code; with none or several the
        // first type stays current.
        if (hits.size() == 1)
            d->workTypesView->setCurrentIndex(hits.first().siblingAtColumn(1));
    }
    // Read anew for each appointment. The row filter and the context menu use this pointer, so it
    // has to be replaced together with the list.
    delete d->favourites;
    d->favourites = new FavoriteModel(43, this);
    // Setting the current index emits no click, so the lists of the type are loaded by this call.
    on_visitWorkTypesView_clicked(d->workTypesView->currentIndex());
    const PickerBenefitWidget &benefit = PickerBenefitWidget::installed();
    if (d->benefitPatient && benefit.reload)
        benefit.reload(d->protees);
    // The visit's date and page decide the prices of rows stored without one.
    d->priceUnpricedRows();
    updateSums();
}

Data::Appoint WorkMaterialsView::appoint() const
{
    return d->appoint;
}

// Replaces what is chosen with stored rows. Prices are taken as they come: rows without one are
// priced in setAppoint, not here, and a later call leaves them at 0.
void WorkMaterialsView::setCodes(const QHash<quint8, Data::BillRowList> &codes)
{
    // Old quantities must go with the old rows, or codes() would write them over the amounts of
    // the new ones.
    d->codes.clear();
    d->quantities.clear();
    for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
        Data::BillRowList rows;
        for (Data::BillRow row : it.value()) {
            if (d->isCashGroup(it.key())) {
                Data::StringMap parameters = row.parameters();
                parameters.insert(QStringLiteral("HKbill"), QStringLiteral("true"));
                row.setParameters(parameters);
            }
            // Only a whole quantity the menu can show is taken over; any other amount (2.5, 300)
            // stays on its row until the user chooses a quantity.
            const double amount = row.amount();
            // The tolerance accepts 3 stored as 2.9999999999, which lround turns into 3. The upper
            // end is what a quint8 can hold. If two rows share a code, the later one gives the
            // quantity.
            if (amount >= 0 && amount <= 255 && std::fabs(amount - std::round(amount)) < 1e-9)
                d->quantities.insert(row.serviceCode(), quint8(std::lround(amount)));
            rows << row;
        }
        d->codes.insert(it.key(), rows);
    }
    d->workTypes->setCodes(d->codes);
    // If the list still shows another type, nothing is selected now; on_visitWorkTypesView_clicked
    // selects the codes when it loads the current one.
    if (d->currentType() == d->prices->visitType())
        d->reselectCodes();
    updateSums();
}

void WorkMaterialsView::setMaterials(const QHash<quint8, QList<Data::ToothMaterial>> &materials)
{
    d->materials = materials;
}

// Not const, because it writes the chosen quantities into the stored rows before handing them out.
// A row without an entry in quantities keeps its own amount, so 2.5 comes back as 2.5.
QHash<quint8, Data::BillRowList> WorkMaterialsView::codes()
{
    for (auto it = d->codes.begin(); it != d->codes.end(); ++it) {
        for (Data::BillRow &row : it.value()) {
            const auto quantity = d->quantities.constFind(row.serviceCode());
            if (quantity != d->quantities.cend())
                row.setAmount(*quantity);
        }
    }
    return d->codes;
}

QHash<quint8, QList<Data::ToothMaterial>> WorkMaterialsView::materials() const
{
    return d->materials;
}

QHash<QByteArray, quint8> WorkMaterialsView::quantities() const
{
    return d->quantities;
}

double WorkMaterialsView::ravi() const
{
    return d->ravi;
}

double WorkMaterialsView::prot() const
{
    return d->prot;
}

QByteArray WorkMaterialsView::amountType() const
{
    return d->amountType;
}

// Forgets what is chosen but leaves the selection and the sums on the screen; clearSelection does
// the opposite half.
void WorkMaterialsView::clearCodes()
{
    d->codes.clear();
    d->materials.clear();
    d->quantities.clear();
    d->workTypes->setCodes(d->codes);
}

// Clears the lists on the screen and keeps the chosen rows. Without cutting the link each
// deselected row would be removed from codes.
void WorkMaterialsView::clearSelection()
{
    QObject::disconnect(d->selectionLink);
    d->codesView->clearSelection();
    d->selectionLink = connect(d->codesView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                               &WorkMaterialsView::visitCodesView_changed);
    // With signals on, clearing would run updateSelectedMaterials and store an empty list for the
    // current type.
    d->materialsView->selectionModel()->blockSignals(true);
    d->materialsView->clearSelection();
    d->materialsView->selectionModel()->blockSignals(false);
    d->sum->clear();
}

void WorkMaterialsView::loadVisitFee(const Data::Patient &patient)
{
    const PatientInsurance &insurance = PatientInsurance::installed();
    if (d->visitFeeLabel && insurance.loadVisitFee)
        insurance.loadVisitFee(d->visitFeeLabel, patient);
}

void WorkMaterialsView::setMaterialsVisible(bool visible)
{
    d->materialsView->setVisible(visible);
}

// Tells the benefit widget whose benefits to look up, if there is one; the widget reports them
// through HKlimit.
void WorkMaterialsView::setInsuredStatus(const QString &personalCode, bool pensioner)
{
    if (d->benefitPatient)
        d->benefitPatient(personalCode, pensioner);
}

int WorkMaterialsView::page() const
{
    return d->prices->priceMode;
}

quint8 WorkMaterialsView::currentWorkType() const
{
    return d->currentType();
}

QTreeView *WorkMaterialsView::workTypesView() const
{
    return d->workTypesView;
}

QTreeView *WorkMaterialsView::codesView() const
{
    return d->codesView;
}

QTreeView *WorkMaterialsView::materialsView() const
{
    return d->materialsView;
}

QLineEdit *WorkMaterialsView::filterEdit() const
{
    return d->filter;
}

QCheckBox *WorkMaterialsView::favouritesOnlyBox() const
{
    return d->showFavoritesOnly;
}

QAbstractButton *WorkMaterialsView::pageButton(int page) const
{
    return d->btnGroup->button(page);
}

QWidget *WorkMaterialsView::benefitBox() const
{
    return d->hkHyvitisBox;
}

// 0 is the total and 1 the patient's part; any other number gives the Fund's part.
QLineEdit *WorkMaterialsView::sumEdit(int which) const
{
    return which == 0 ? d->sum : which == 1 ? d->selfSum : d->selfHK;
}

FavoriteModel *WorkMaterialsView::favourites() const
{
    return d->favourites;
}

void WorkMaterialsView::setMenuRun(const std::function<QAction *(QMenu *)> &run)
{
    quantityMenuRun() = run;
}

// Switches the price page. The work type is taken away and set again around the change, because
// on_visitWorkTypesView_clicked returns early for the type already shown and the old page would
// stay. Chosen codes are not lost: they are selected again where the new page lists them.
void WorkMaterialsView::checkChangeModel(int cash)
{
    const QModelIndex current = d->workTypesView->currentIndex();
    d->workTypesView->setCurrentIndex(QModelIndex());
    on_visitWorkTypesView_clicked(QModelIndex());
    // The benefit button has priority over the argument, so callers may pass just 0 or 1.
    const int page = d->btnHKHyvitis->isChecked() ? 2 : cash;
    d->prices->priceMode = page;
    if (Socket *socket = Socket::instance())
        socket->setValue("PriceListModel/showCash", Data::UserLevel, page);
    d->workTypesView->setCurrentIndex(current);
    on_visitWorkTypesView_clicked(current);
}

// Clicks the button instead of checking it, so that idClicked fires and the page follows.
void WorkMaterialsView::changeServices(int type)
{
    if (type == 0)
        d->btnHK->click();
    else if (type == 2)
        d->btnHKHyvitis->click();
    else
        d->btnCash->click();
}

// Loads the current type again by going through no type, since a repeated call for the same type
// does nothing. The favourites box and a changed favourite need this for the row filter to be
// asked again.
void WorkMaterialsView::updateWorkTypesView()
{
    const QModelIndex current = d->workTypesView->currentIndex();
    d->workTypesView->setCurrentIndex(QModelIndex());
    on_visitWorkTypesView_clicked(QModelIndex());
    d->workTypesView->setCurrentIndex(current);
    on_visitWorkTypesView_clicked(current);
}

void WorkMaterialsView::on_visitWorkTypesView_clicked(const QModelIndex &index)
{
    // Done before the early return, so the sub-types open even when the code list already shows
    // this type.
    d->showSubTypes(index);
    const quint8 type = index.isValid() ? quint8(index.siblingAtColumn(0).data().toUInt()) : 0;
    if (d->prices->visitType() == type)
        return;
    // Loading another type replaces the rows. By then the new type is already current, so a
    // deselection reported now would be booked on the wrong type.
    QObject::disconnect(d->selectionLink);
    d->prices->setVisitType(type);
    d->selectionLink = connect(d->codesView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                               &WorkMaterialsView::visitCodesView_changed);
    if (type == 0)
        return;
    d->reselectCodes();

    d->materialList->setupModelData(type);
    const QList<Data::ToothMaterial> stored = d->materials.value(type);
    if (!stored.isEmpty()) {
        QItemSelectionModel *selection = d->materialsView->selectionModel();
        // Selects the stored materials without a signal per step; updateSelectedMaterials is
        // called once afterwards, and only when something was found.
        QSignalBlocker blocker(selection);
        QItemSelection wanted;
        for (const Data::ToothMaterial &material : stored) {
            const QModelIndexList hits = d->materialList->match(d->materialList->index(0, 1), Qt::DisplayRole,
                                                                QString::fromUtf8(material.code()), 1, Qt::MatchExactly);
            if (!hits.isEmpty())
                wanted.select(hits.first().siblingAtColumn(0),
                              hits.first().siblingAtColumn(d->materialList->columnCount() - 1));
        }
        selection->select(wanted, QItemSelectionModel::ClearAndSelect);
        // Found ones are taken from the list again; when none is found the stored ones stay.
        if (!wanted.isEmpty())
            updateSelectedMaterials();
    }
}

// Turns a change made by the user in the code list into bill rows of the current type. Unticked
// codes are taken out first, then new ones are added, while rows that stay keep their stored
// amount and price. The counts, both signals and the sums follow from the finished list.
void WorkMaterialsView::visitCodesView_changed(const QItemSelection &selected, const QItemSelection &deselected)
{
    const quint8 type = d->currentType();
    Data::BillRowList list = d->codes.value(type);
    QStringList deselectedCodes;
    if (!deselected.isEmpty() && !list.isEmpty()) {
        // The selection holds an index for each cell of a row, so the same code comes several
        // times and is noted once.
        for (const QModelIndex &index : deselected.indexes()) {
            const QString code = QString::fromUtf8(codeOf(index));
            if (!deselectedCodes.contains(code))
                deselectedCodes << code;
        }
        Data::BillRowList kept;
        for (Data::BillRow row : qAsConst(list)) {
            if (deselectedCodes.contains(QString::fromUtf8(row.serviceCode())))
                continue;
            if (d->isCashGroup(type)) {
                Data::StringMap parameters = row.parameters();
                parameters.insert(QStringLiteral("HKbill"), QStringLiteral("true"));
                row.setParameters(parameters);
            }
            kept << row;
        }
        list = kept;
    }
    QStringList selectedCodes;
    for (const QModelIndex &index : selected.indexes()) {
        const QByteArray code = codeOf(index);
        const QString text = QString::fromUtf8(code);
        if (selectedCodes.contains(text))
            continue;
        // Noted before the check below, so the signal names a reselected code although no second
        // row is added for it.
        selectedCodes << text;
        // A code already chosen (listed again after a filter) is never added twice.
        bool present = false;
        for (const Data::BillRow &row : qAsConst(list))
            present = present || row.serviceCode() == code;
        if (!present)
            list << d->rowFor(index, type);
    }
    // Stored even when empty, so that a type whose last code was unticked loses its old rows.
    d->codes.insert(type, list);
    d->workTypes->setCodes(d->codes);
    emit visitCodesGroupChanged(type, selectedCodes, deselectedCodes);
    d->showSubTypes(d->workTypesView->currentIndex());
    // codes() is called here for its effect as well: it writes the quantities into the rows, so
    // listeners get amounts that agree with the second argument. A quantity is not dropped with
    // its row, so a code ticked again gets back the one chosen before.
    emit visitCodesQty(codes(), d->quantities);
    updateSums();
}

// Stores the whole material selection of the current type anew; with nothing selected the type
// gets an empty list.
void WorkMaterialsView::updateSelectedMaterials()
{
    const quint8 type = d->currentType();
    QList<Data::ToothMaterial> list;
    for (const QModelIndex &index : d->materialsView->selectionModel()->selectedRows()) {
        const Data::Material material = d->materialList->material(index);
        list << Data::ToothMaterial(type, material.code(), material.description(), 0.0);
    }
    d->materials.insert(type, list);
    updateSums();
}

void WorkMaterialsView::on_visitHKFilter_textChanged(const QString &text)
{
    // Rows that the filter takes away lose their selection, which must not count as unticking
    // them.
    QObject::disconnect(d->selectionLink);
    d->proxy->setFilterFixedString(text);
    d->selectionLink = connect(d->codesView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                               &WorkMaterialsView::visitCodesView_changed);
    // Rows shown again show their codes chosen; what is chosen does not change.
    d->reselectCodes();
}

// Takes the patient's remaining benefits from the benefit widget and chooses the page that fits
// them. The limits are stored before the early returns, because updateSums uses them even when the
// page stays.
void WorkMaterialsView::HKlimit(double ravi, double prot, const QByteArray &amountType)
{
    // An answer that arrives while no stored appointment is shown has nothing to apply to.
    if (d->appoint.appId() == 0)
        return;
    d->ravi = ravi;
    d->prot = prot;
    d->amountType = amountType;
    if (ravi == -1.0 && prot == -1.0)
        return;
    d->btnHKHyvitis->show();
    const QByteArray profile = d->appoint.appProfile();
    if ((profile == "A66" || profile == "A67") && (ravi > 0 || prot > 0))
        d->hkHyvitisBox->show();
    const quint8 type = d->appoint.appType();
    // At the age of 19 the page is left as setAppoint chose it, except for appointment type 33 or
    // amount type TASUTA.
    if (d->appoint.appPat().age() == 19 && type != 33 && amountType != "TASUTA")
        return;
    if (type == 3)
        return;
    if (ravi > 0 && profile == "A66") {
        d->btnHKHyvitis->setChecked(true);
        // The click is what switches the page, through idClicked. checkChangeModel finds this
        // button checked and takes page 2.
        d->btnHKHyvitis->click();
        return;
    }
    if (amountType == "TASUTA")
        return;
    d->btnHK->setChecked(true);
    d->btnHK->click();
}

qint64 WorkMaterialsView::lineCents(const Data::BillRow &row)
{
    return Data::ToothVisit::codeCents(row);
}

// The Fund's part of a sum, rounded up to a whole cent: for TAVA 1001 cents give 500 with
// remainder 1, so 501. For KORGE 1000 cents give 875 from 2024 on and 850 before or without a
// valid date. Any other amount type gives -1, which is no sum.
qint64 WorkMaterialsView::benefitShareCents(qint64 raviCents, const QByteArray &amountType, const QDate &visitDate)
{
    // The rate as an exact fraction: a ceiling on the cents never gains a cent from binary noise.
    qint64 numerator = 0;
    qint64 denominator = 1;
    if (amountType == "TAVA") {
        numerator = 1;
        denominator = 2;
    } else if (amountType == "KORGE") {
        if (visitDate.isValid() && visitDate >= QDate(2024, 1, 1)) {
            numerator = 7;
            denominator = 8;
        } else {
            numerator = 17;
            denominator = 20;
        }
    } else {
        return -1;
    }
    if (raviCents <= 0)
        return raviCents;
    const qint64 product = raviCents * numerator;
    return product / denominator + (product % denominator ? 1 : 0);
}

// Adds up the chosen rows of all work types, not just the current one, and splits the total
// between Fund and patient. One line may count in several of the sums below; which of them becomes
// the Fund's share is decided after the loop.
void WorkMaterialsView::updateSums()
{
    qint64 total = 0;
    qint64 raviSum = 0;
    qint64 protSum = 0;
    qint64 freeSum = 0;
    const bool hkCash = Socket::value("Bills/visitHKCash", Data::FirmLevel, false).toBool();
    for (auto it = d->codes.cbegin(); it != d->codes.cend(); ++it) {
        for (const Data::BillRow &row : it.value()) {
            QByteArray code = row.serviceCode();
            QByteArray clinicCode;
            // With this setting a row may carry the clinic's own code. The benefit tests need the
            // subCode that the price list keeps for it; if none is found, the row's own code is
            // tested.
            if (hkCash
                && (d->cashGroups.isEmpty() || row.parameters().value(QStringLiteral("HKbill")) == QLatin1String("true"))) {
                clinicCode = code;
                QSqlQuery query;
                query.prepare(QStringLiteral(
                    "SELECT l.subCode FROM PriceList l JOIN PriceListClinic c ON c.code = l.code WHERE l.code = ? "
                    "AND c.clinicId <> '0' AND l.type <> '20' AND l.subCode <> '0' AND l.subCode <> '' LIMIT 1"));
                query.bindValue(0, QString::fromUtf8(code));
                if (query.exec() && query.next())
                    code = query.value(0).toString().toUtf8();
            }
            // The quantity goes onto a copy, so the stored row keeps its amount until codes() is
            // called.
            Data::BillRow counted = row;
            const auto quantity = d->quantities.constFind(row.serviceCode());
            if (quantity != d->quantities.cend())
                counted.setAmount(*quantity);
            const qint64 line = lineCents(counted);
            total += line;
            // Lines are collected only while the matching limit is above 0; with no benefit left
            // the sum stays 0 and the share with it.
            if (d->ravi > 0 && d->prices->hasHkTypeBit2(code))
                raviSum += line;
            if (d->prot > 0 && !d->prices->hkSubCode(clinicCode.isEmpty() ? code : clinicCode).isEmpty())
                protSum += line;
            if (d->prices->isHkPriceCode(code))
                freeSum += line;
        }
    }
    // Takes back the red of an earlier call, since the share may now be within its limit.
    d->selfHK->setStyleSheet(QString());
    const QString red = QStringLiteral("#HKSelfHK{color:red;font-weight: bold;}");
    qint64 share = raviSum;
    // A prot sum goes first: when there is one, it alone makes the share and the ravi sum is
    // ignored.
    if (protSum <= 0) {
        if (d->amountType == "KORGE" || d->amountType == "TAVA") {
            if (raviSum > 0) {
                // The rate is applied first and the limit after it. For TAVA with 100.00 of such
                // codes the share is 50.00; with 40.00 left it becomes 40.00 in red, and of a
                // total of 120.00 the patient pays 80.00.
                share = benefitShareCents(raviSum, d->amountType, d->appoint.appDate());
                const qint64 limit = Money::toCents(d->ravi);
                if (limit < share) {
                    share = limit;
                    d->selfHK->setStyleSheet(red);
                }
            }
        } else if (d->amountType == "TASUTA") {
            share = freeSum;
        }
    } else {
        share = protSum;
        const qint64 limit = Money::toCents(d->prot);
        if (protSum > limit) {
            share = limit;
            d->selfHK->setStyleSheet(red);
        }
    }
    d->sum->setText(Money::text(total));
    d->selfHK->setText(Money::text(share));
    // The patient's part is the remainder in whole cents, so the two parts add up to the total
    // exactly.
    d->selfSum->setText(Money::text(total - share));
}

void WorkMaterialsView::HKViewContextMenuEvent(const QPoint &pos)
{
    const QModelIndex index = d->codesView->indexAt(pos);
    // A right click on an unticked row ticks it first. This runs visitCodesView_changed, so the
    // code has its bill row before a quantity is chosen for it.
    if (index.isValid() && !d->codesView->selectionModel()->isSelected(index)) {
        d->codesView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // A click beside the rows leaves the code empty; the menu still opens for the font settings,
    // and a quantity picked in it is ignored.
    const QByteArray code = index.isValid() ? codeOf(index) : QByteArray();
    const int current = d->quantities.value(code, 1);

    QMenu menu(this);
    QAction *heading = menu.addMenu(new QMenu(tr("Vali kogus"), &menu));
    heading->setEnabled(false);
    auto *group = new QActionGroup(&menu);
    group->setExclusive(true);
    QList<QAction *> numbered;
    for (int n = 1; n <= 10; ++n) {
        QAction *action = menu.addAction(QString::number(n));
        action->setCheckable(true);
        action->setData(n);
        action->setChecked(n == current);
        group->addAction(action);
        numbered << action;
    }
    auto *spin = new QSpinBox(&menu);
    spin->setObjectName(QStringLiteral("quantitySpin"));
    spin->setRange(0, 64);
    // The box is for quantities beyond the ten listed ones and starts at 11, or at the present
    // quantity if that is larger. The range cuts it to 64, so a stored 200 shows as 64.
    spin->setValue(current > 10 ? current : 11);
    auto *spinAction = new QWidgetAction(&menu);
    spinAction->setDefaultWidget(spin);
    menu.addAction(spinAction);
    auto *change = new WorkMaterialsAction(&menu);
    change->setText(tr("Muuda"));
    change->setData(spin->value());
    connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), change, &WorkMaterialsAction::updateData);
    menu.addAction(change);
    QAction *favourite = nullptr;
    bool isFavourite = false;
    if (!code.isEmpty()) {
        isFavourite = d->favouriteRow(code) >= 0;
        favourite = isFavourite
                        ? menu.addAction(QIcon(QStringLiteral(":/images/images/delete_16x16.png")), tr("&Eemalda lemmikutest"))
                        : menu.addAction(QIcon(QStringLiteral(":/images/images/check_16x16.png")), tr("&Lisa lemmikute hulka"));
    }
    QAction *fonts = menu.addAction(d->fontBar->isToolbarVisible() ? tr("Peida fondi seaded") : tr("Näita fondi seadeid"));

    // Null when the menu is closed without a choice. The spin box belongs to the menu, which lives
    // until the end of this method, so its value can still be read below.
    QAction *chosen = quantityMenuRun() ? quantityMenuRun()(&menu) : menu.exec(d->codesView->viewport()->mapToGlobal(pos));
    if (chosen && (numbered.contains(chosen) || chosen == change) && !code.isEmpty()) {
        // The entry takes precedence over the row's own amount from here on, in codes(),
        // updateSums and the quantity column.
        d->quantities.insert(code, quint8(chosen == change ? spin->value() : chosen->data().toInt()));
        emit visitCodesQty(codes(), d->quantities);
    } else if (chosen && chosen == favourite && d->favourites) {
        if (isFavourite) {
            d->favourites->removeRows(d->favouriteRow(code), 1);
            d->favourites->submit();
        } else {
            const int row = d->favourites->rowCount();
            d->favourites->insertRow(row);
            d->favourites->setData(d->favourites->index(row, FavoriteModel::Alias), QString::fromUtf8(code));
            d->favourites->setData(d->favourites->index(row, FavoriteModel::Text), index.siblingAtColumn(3).data().toString());
            d->favourites->submit();
        }
        // With favourites only, the code may have to appear or go; loading the type again asks the
        // row filter anew.
        updateWorkTypesView();
    } else if (chosen && chosen == fonts) {
        d->fontBar->toggleToolbar();
    }
    updateSums();
    // The quantity is painted by the delegate from Private and the model reports no change, so the
    // list has to be repainted here.
    d->codesView->viewport()->update();
}

WorkMaterialsAction::WorkMaterialsAction(QObject *parent) : QWidgetAction(parent) {}

WorkMaterialsAction::~WorkMaterialsAction() = default;

void WorkMaterialsAction::updateData(int value)
{
    setData(value);
}

// Draws the tick box of a code from the row's selection, not from a check state in the model. The
// text moves 12 pixels to the right to leave room for the 12 pixel picture.
void WorkMaterialsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem moved(option);
    moved.rect.adjust(12, 0, 0, 0);
    QStyledItemDelegate::paint(painter, moved, index);
    const bool selected = option.state & QStyle::State_Selected;
    const QPixmap box(selected ? QStringLiteral(":/images/images/checked_12x12.png")
                               : QStringLiteral(":/images/images/box_12x12.png"));
    painter->drawPixmap(QRect(option.rect.topLeft(), QSize(12, 12)), box);
}

VisitQuantityDelegate::VisitQuantityDelegate(WorkMaterialsView *view, QObject *parent)
    : QStyledItemDelegate(parent), m_view(view)
{
}

// Draws the quantity over the blank cell of a selected row; the value comes from Private because
// the price list has no such data.
void VisitQuantityDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!(option.state & QStyle::State_Selected))
        return;
    const QByteArray code = codeOf(index);
    QString text;
    // Same precedence as in codes(): the chosen quantity first, then the stored amount, and 1 when
    // neither is known.
    const auto quantity = m_view->d->quantities.constFind(code);
    if (quantity != m_view->d->quantities.cend()) {
        text = QString::number(*quantity);
    } else {
        // A stored amount the menu cannot show (2.5) shows as it is.
        text = QStringLiteral("1");
        for (const Data::BillRow &row : m_view->d->codes.value(m_view->d->currentType())) {
            if (row.serviceCode() == code)
                text = QString::number(row.amount(), 'g', 6);
        }
    }
    painter->drawText(option.rect, text, QTextOption());
}

QSize VisitQuantityDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The column sizes itself to its contents, over the first thousand rows at each change of the
    // list, and its cells are blank (the quantity is drawn over chosen rows only): a blank cell is
    // measured once for its looks, not again for every row.
    if (!index.data(Qt::DisplayRole).toString().isEmpty())
        return QStyledItemDelegate::sizeHint(option, index);
    // The kept size holds as long as font, decoration size and features are the same; without this
    // test a new list font would leave the cells at their old size.
    if (!m_blankHint.isValid() || option.font != m_blankFont || option.decorationSize != m_blankDecoration
        || option.features != m_blankFeatures) {
        m_blankHint = QStyledItemDelegate::sizeHint(option, index);
        m_blankFont = option.font;
        m_blankDecoration = option.decorationSize;
        m_blankFeatures = option.features;
    }
    return m_blankHint;
}

ZUVELO_WIRED_TABLE("PickerBenefitWidget", PickerBenefitWidget::installed())
