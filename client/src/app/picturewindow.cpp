/*
 * Builds the window in code and links two ways of choosing a client with one picture strip. On the
 * first page a click on a doctor requests today's visits, the answer replaces the rows of the
 * appointList table, and a click on a visit loads pictures by patient and visit id. On the second
 * page typed codes or names drive the search list and, for a valid code nobody has yet, a register
 * query; setPatient() fills the form and loads pictures by patient id. The constructor works
 * without a Model, while initModels() needs one and attaches the doctor and visit lists.
 */
#include "client/src/app/picturewindow.h"

#include "client/src/cache/assistantmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/regionmodel.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/calendar/patientappointmodel.h"
#include "client/src/ehealth/xtee.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/patients/patientlistview.h"
#include "client/src/patients/personalcode.h"
#include "client/src/pictures/pictureswidget.h"
#include "data/core/personalcode.h"
#include "data/records/appoint.h"
#include "data/records/healthfund.h"
#include "data/stream/requesttype.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QLabel *caption(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSize(12);
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The rows are a flat table to pick from: no editing in place and no expand arrows.
QTreeView *listView(const QString &name, QWidget *parent)
{
    auto *view = new QTreeView(parent);
    view->setObjectName(name);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->setRootIsDecorated(false);
    return view;
}

} // namespace

PictureWindow::PictureWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("PictureWindow"));
    setWindowTitle(tr("Röntgen"));
    resize(902, 596);
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    visitStack = new QStackedWidget(central);
    visitStack->setObjectName(QStringLiteral("visitStack"));
    visitStack->setStyleSheet(QStringLiteral("QStackedWidget {border: 1px dotted gray;}"));

    // Pages are created without a parent because addWidget() hands them to the stack, which then
    // owns them.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto *pageLayout = new QGridLayout(page);
    pageLayout->addWidget(caption(tr("Vali raviarst ja patsient"), QStringLiteral("label"), page), 0, 0, 1, 2);
    doctorView = listView(QStringLiteral("doctorView"), page);
    doctorView->setMaximumWidth(150);
    visitView = listView(QStringLiteral("visitView"), page);
    pageLayout->addWidget(doctorView, 1, 0);
    pageLayout->addWidget(visitView, 1, 1);
    visitStack->addWidget(page);

    auto *page2 = new QWidget;
    page2->setObjectName(QStringLiteral("page_2"));
    auto *page2Layout = new QVBoxLayout(page2);
    page2Layout->addWidget(caption(tr("Sisesta kliendi andmed"), QStringLiteral("label_3"), page2));
    patientBox = new QGroupBox(tr("Klient"), page2);
    patientBox->setObjectName(QStringLiteral("patientBox"));
    auto *box = new QGridLayout(patientBox);
    auto field = [&](const QString &name) {
        auto *edit = new QLineEdit(patientBox);
        edit->setObjectName(name);
        return edit;
    };
    auto combo = [&](const QString &name) {
        auto *choice = new QComboBox(patientBox);
        choice->setObjectName(name);
        return choice;
    };
    patientSS = field(QStringLiteral("patientSS"));
    patientLast = field(QStringLiteral("patientLast"));
    patientFirst = field(QStringLiteral("patientFirst"));
    patientAddressCountry = combo(QStringLiteral("patientAddressCountry"));
    patientAddressState = combo(QStringLiteral("patientAddressState"));
    patientAddressCity = combo(QStringLiteral("patientAddressCity"));
    patientAddress = field(QStringLiteral("patientAddress"));
    const QList<QPair<QString, QWidget *>> top = {
        {tr("Isikukood"), patientSS}, {tr("Perekonnanimi"), patientLast}, {tr("Eesnimi"), patientFirst}};
    const QList<QPair<QString, QWidget *>> bottom = {{tr("Riik"), patientAddressCountry},
                                                     {tr("Maakond"), patientAddressState},
                                                     {tr("Linn"), patientAddressCity},
                                                     {tr("Aadress"), patientAddress}};
    patientSS->setMinimumWidth(120);
    patientAddress->setMinimumWidth(200);
    // Each caption takes an even column and its input the odd one after it, so only 1, 3, 5 and 7
    // stretch. The fourth bottom pair, i = 3, lands in columns 6 and 7; the three top pairs end at
    // column 5.
    for (int column : {1, 3, 5, 7})
        box->setColumnStretch(column, 1);
    for (int i = 0; i < top.size(); ++i) {
        box->addWidget(new QLabel(top.at(i).first, patientBox), 0, 2 * i);
        box->addWidget(top.at(i).second, 0, 2 * i + 1);
    }
    for (int i = 0; i < bottom.size(); ++i) {
        box->addWidget(new QLabel(bottom.at(i).first, patientBox), 1, 2 * i);
        box->addWidget(bottom.at(i).second, 1, 2 * i + 1);
    }
    page2Layout->addWidget(patientBox);
    auto *saveRow = new QHBoxLayout;
    labelInjured = new QLabel(page2);
    labelInjured->setObjectName(QStringLiteral("labelInjured"));
    btnSave = new QToolButton(page2);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setText(tr("salvesta"));
    btnSave->setIcon(QIcon(QStringLiteral(":/images/images/floppy_disk_32x32.png")));
    btnSave->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Stays off until handleSearch() meets a valid code that no known patient has.
    btnSave->setEnabled(false);
    saveRow->addWidget(labelInjured, 1);
    saveRow->addWidget(btnSave);
    page2Layout->addLayout(saveRow);
    page2Layout->addStretch();
    visitStack->addWidget(page2);
    // These two pages hold a caption only, and their buttons are disabled in the table below.
    for (const QString &name : {QStringLiteral("page_3"), QStringLiteral("page_4")}) {
        auto *other = new QWidget;
        other->setObjectName(name);
        auto *layout = new QVBoxLayout(other);
        layout->addWidget(caption(tr("Sisesta kliendi isikukood"),
                                  name == QLatin1String("page_3") ? QStringLiteral("label_2") : QStringLiteral("label_4"),
                                  other));
        layout->addStretch();
        visitStack->addWidget(other);
    }
    grid->addWidget(visitStack, 0, 0);
    pictureWidget = new PicturesWidget(central);
    pictureWidget->setObjectName(QStringLiteral("pictureWidget"));
    pictureWidget->setEnabled(false);
    grid->addWidget(pictureWidget, 1, 0);
    grid->setRowStretch(0, 1);
    setCentralWidget(central);

    // The text is read once, while the window is built, so a setting changed later does not reach
    // this label.
    auto *support = new QLabel(Socket::value("Support/contactLine", Data::FirmLevel).toString(), this);
    support->setStyleSheet(QStringLiteral("margin-left: 3px; margin-right: 3px; font-weight: bold;"));
    statusBar()->addPermanentWidget(support);

    auto *dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("dockWidget"));
    dock->setStyleSheet(QStringLiteral("QToolButton {  background: white; }"));
    auto *dockContents = new QWidget(dock);
    auto *dockLayout = new QVBoxLayout(dockContents);
    dockLayout->setSpacing(15);
    visitTypes = new QButtonGroup(this);
    // The position in this array becomes the button id, and visitTypeChanged() uses that id as the
    // page index. The order must therefore stay that of the pages added to visitStack: page,
    // page_2, page_3, page_4.
    const struct
    {
        const char *name;
        const char *text;
        const char *icon;
        bool enabled;
    } types[] = {{"visitTypeZuvelo", "Zuvelo\nandmebaas", ":/images/images/login_background.png", true},
                 {"visitTypeSelf", "Tuli ise", ":/images/images/users_family_48x48.png", true},
                 {"visitTypeUlvapix", "Zuvelo\nsaatekiri", ":/images/images/ulvapix_96x90.png", false},
                 {"visitTypeDigi", "Digisaatekiri", ":/images/images/dl_dlugu.jpg", false}};
    for (int id = 0; id < 4; ++id) {
        auto *button = new QToolButton(dockContents);
        button->setObjectName(QString::fromLatin1(types[id].name));
        button->setText(tr(types[id].text));
        button->setIcon(QIcon(QString::fromLatin1(types[id].icon)));
        button->setIconSize(QSize(96, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setEnabled(types[id].enabled);
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
        visitTypes->addButton(button, id);
        dockLayout->addWidget(button);
    }
    dockLayout->addStretch();
    // idClicked reports user clicks only, so this first check does not run visitTypeChanged(); it
    // matches the stack, which starts on page 0.
    visitTypes->button(0)->setChecked(true);
    dock->setWidget(dockContents);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    connect(visitTypes, &QButtonGroup::idClicked, this, &PictureWindow::visitTypeChanged);

    // With no Model the three region boxes stay empty, and newPatient() then ends up with country
    // 49 and with 0 for state and city.
    if (Model *model = Model::instance()) {
        patientAddressCountry->setModel(model->countryModel());
        new RegionView(patientAddressCountry, patientAddressState, patientAddressCity, nullptr, model->regionModel(),
                       model->regionOtherModel(), this);
        // A clinic country that is not in the list gives -1. Setting that index would blank the
        // box, so the selection is left alone then.
        const int country = patientAddressCountry->findData(int(Socket::clinic().country()), Qt::UserRole);
        if (country >= 0)
            patientAddressCountry->setCurrentIndex(country);
    }
    searchList = new PatientListView(this);
    searchList->hide();
    connect(searchList, &PatientListView::selected, this, &PictureWindow::setPatient);
    connect(doctorView, &QTreeView::clicked, this, &PictureWindow::doctorSelected);
    connect(visitView, &QTreeView::clicked, this, &PictureWindow::visitSelected);
    // textEdited fires for typing only. setPatient() and setInjuredStatus() write to these fields
    // with setText(), and under textChanged those writes would start new searches.
    for (QLineEdit *edit : {patientSS, patientFirst, patientLast})
        connect(edit, &QLineEdit::textEdited, this, &PictureWindow::handleSearch);
    // The connection is made by hand although the slot's name has the on_object_signal form; a
    // connectSlotsByName() call would add a second one and run the save twice per click.
    connect(btnSave, &QToolButton::clicked, this, &PictureWindow::on_btnSave_clicked);
}

void PictureWindow::initModels()
{
    Model *model = Model::instance();
    if (!model)
        return;
    QSqlQueryModelEx *doctors = model->doctorsQueryModel(0, {}, QStringLiteral("lastname|firstname"));
    doctorView->setModel(doctors);
    // Column 0 carries the doctor's id. Hidden in the view, it can still be read through sibling()
    // in doctorSelected().
    doctorView->hideColumn(0);
    doctorView->model()->setHeaderData(1, Qt::Horizontal, tr("Raviarst"));
    // The table is created before the visit model selects from it.
    PatientAppointModel::createTable();
    auto *visits = new PatientAppointModel(this, Qt::AscendingOrder, false);
    visits->select();
    visitView->setModel(visits);
    visitView->hideColumn(0);
    visitView->setColumnWidth(1, 80);
    visitView->setColumnWidth(2, 80);
    visitView->hideColumn(3);
    // Of columns 0 to 16 this leaves 1, 2, 4 and 5 in view. visitSelected() takes the visit id
    // from hidden column 0 and the patient id from column 5, so a changed column order must be
    // followed there.
    for (int column = 6; column <= 16; ++column)
        visitView->hideColumn(column);
}

void PictureWindow::setupSession()
{
    ++m_sessionLoads;
    setWindowTitle(tr("Röntgen"));
}

void PictureWindow::doctorSelected(const QModelIndex &index)
{
    if (index.isValid() && doctorView->selectionModel() && doctorView->selectionModel()->hasSelection()) {
        const quint16 id = quint16(index.sibling(index.row(), 0).data(Qt::DisplayRole).toUInt());
        // An id of 0 names no doctor: nothing is sent and the visit list stays as it is.
        if (id == 0)
            return;
        Data::Request request(Data::ClientAppointListType, QString());
        // The same day serves as both ends of the range, so the answer covers one day. It comes
        // from Socket::dateTime(), not from QDate::currentDate().
        const QDate today = Socket::dateTime().date();
        request.setParameter(QStringLiteral("xrayDoctorId"), int(id));
        request.setParameter(QStringLiteral("fromDate"), today);
        request.setParameter(QStringLiteral("toDate"), today);
        if (Socket *socket = Socket::instance())
            socket->sendTo(request, this, &PictureWindow::setAppointData);
        return;
    }
    // Without a selected doctor an empty response takes the same path as an answer, which empties
    // the visit list and the strip.
    setAppointData(Data::Response());
}

void PictureWindow::setAppointData(const Data::Response &data)
{
    QSqlQuery query;
    // The order matters: old rows go first, or the previous doctor's visits would mix with the new
    // ones, and the model selects again last, or the view would go on showing what it read before.
    // A response without an AppointList converts to an empty list and so leaves no visits.
    query.exec(QStringLiteral("DELETE FROM appointList"));
    PatientAppointModel::fill(data.data().value<Data::AppointList>());
    // Before initModels() the view has no model; the cast then gives null and there is nothing to
    // reload.
    if (auto *visits = qobject_cast<PatientAppointModel *>(visitView->model()))
        visits->select();
    // The pictures belonged to a visit of the old list, so they are dropped, and the strip is
    // enabled only if a selection is still there.
    pictureWidget->setEnabled(visitView->selectionModel() && visitView->selectionModel()->hasSelection());
    pictureWidget->clear();
}

void PictureWindow::visitSelected(const QModelIndex &index)
{
    const bool selected = visitView->selectionModel() && visitView->selectionModel()->hasSelection();
    pictureWidget->setEnabled(selected);
    if (index.isValid() && selected) {
        // The patient id comes from the edit role of column 5, which may differ from the text
        // displayed there.
        const int patientId = index.sibling(index.row(), 5).data(Qt::EditRole).toInt();
        const int visitId = index.sibling(index.row(), 0).data(Qt::DisplayRole).toInt();
        // setPatient() uses the same strip with appointId 0, so both parameters are set anew
        // before the request goes out.
        if (patientId != 0 && visitId != 0) {
            pictureWidget->setParameter(QStringLiteral("patientId"), uint(patientId));
            pictureWidget->setParameter(QStringLiteral("appointId"), uint(visitId));
            pictureWidget->sendRequest();
        }
        return;
    }
    pictureWidget->clear();
}

void PictureWindow::visitTypeChanged(int id)
{
    // Strip and visit selection are dropped at each change of page, so that one client's pictures
    // do not stay beside another client's form. clearSelection() does not lead back into
    // visitSelected(), which listens to clicks.
    pictureWidget->setEnabled(false);
    pictureWidget->clear();
    if (visitView->selectionModel())
        visitView->selectionModel()->clearSelection();
    visitStack->setCurrentIndex(id);
    // The focus matters beyond convenience: handleSearch() reads the code field only while it has
    // the focus.
    if (id == 1)
        patientSS->setFocus();
}

void PictureWindow::handleSearch()
{
    const QString code = patientSS->text();
    // Runs after every edit of the code or name fields. The code is searched only while its field
    // is in use and not empty; otherwise the names are, so a code left from an earlier client does
    // not get in the way of a name search.
    if (!code.isEmpty() && patientSS->hasFocus()) {
        searchList->search(QString(), QString(), code, QString());
        if (isValidPersonalCode(code)) {
            const Data::Patient known = Model::instance()
                                            ? Model::instance()->patientListModel()->patientByCode(code.toLatin1(), 2)
                                            : Data::Patient();
            // A known patient is taken over at once, without a choice in the search list.
            if (known.id() != 0) {
                setPatient(known);
            } else {
                // The query belongs to the window and answers later through setInjuredStatus().
                // Meanwhile the names can be typed and the client saved.
                auto *query = new Xtee::Injured(code, this);
                connect(query, &Xtee::Injured::receivedResponse, this, &PictureWindow::setInjuredStatus);
                btnSave->setEnabled(true);
            }
        } else {
            // An incomplete or wrong code goes through setPatient() as a record with id 0. That
            // blanks the names, address and pictures of the client shown before, which would
            // otherwise stand beside a code that is not theirs. setText() emits no textEdited, so
            // this does not call handleSearch() again.
            Data::Patient typed;
            typed.setPatientCode(code.toLatin1());
            setPatient(typed);
        }
    } else {
        searchList->search(patientFirst->text(), patientLast->text(), QString(), QString());
    }
    // The list is a child of the window while the box sits inside a page, so the box's lower left
    // corner is translated into window coordinates.
    const QRect box = patientBox->geometry();
    searchList->move(patientBox->parentWidget()->mapTo(this, QPoint(box.left(), box.bottom())));
}

void PictureWindow::selectCode(QComboBox *box, int code)
{
    // A code missing from the box gives -1 from findData(), which clears the choice instead of
    // keeping the last client's.
    box->setCurrentIndex(box->findData(code, Qt::UserRole));
}

void PictureWindow::setPatient(const Data::Patient &p)
{
    const QByteArray code = p.patientCode();
    // The code may carry zero bytes after its text. With 11 characters and then a zero byte, the
    // index is 11 and left(11) is shown; with no zero byte the whole code is.
    const int zero = code.indexOf('\0');
    patientSS->setText(QString::fromLatin1(zero < 0 ? code : code.left(zero)));
    patientLast->setText(p.lastName());
    patientFirst->setText(p.firstName());
    patientAddress->setText(p.address());
    selectCode(patientAddressState, p.state());
    selectCode(patientAddressCity, p.city());
    pictureWidget->clear();
    // Id 0 marks a record that is not stored, such as the typed code from handleSearch(), so there
    // is no client to request pictures for.
    if (p.id() == 0) {
        pictureWidget->setEnabled(false);
        return;
    }
    pictureWidget->setEnabled(true);
    pictureWidget->setParameter(QStringLiteral("patientId"), uint(p.id()));
    // Visit 0 replaces the id that a click in visitView may have left in the strip.
    pictureWidget->setParameter(QStringLiteral("appointId"), 0u);
    pictureWidget->sendRequest();
}

void PictureWindow::setInjuredStatus(const Data::Response &response)
{
    const Data::Injured injured = response.data().value<Data::Injured>();
    // An answer with an empty ssid leaves the form as it is.
    if (injured.ssid().isEmpty())
        return;
    // Names typed while the query ran are kept, but only if both are there: with a last name
    // alone, both fields are overwritten from the answer.
    if (!patientFirst->text().trimmed().isEmpty() && !patientLast->text().trimmed().isEmpty())
        return;
    patientFirst->setText(capitalizeName(injured.firstName()));
    patientLast->setText(capitalizeName(injured.lastName()));
    // The clinic's own state and city serve as the starting choice for the new client's address
    // and can be changed before saving.
    const Data::Clinic company = Model::company();
    selectCode(patientAddressState, company.state());
    selectCode(patientAddressCity, company.city());
}

Data::Patient PictureWindow::newPatient() const
{
    const QString code = patientSS->text();
    Data::Patient patient;
    patient.setPatientCode(code.toLatin1());
    patient.setFirstName(patientFirst->text());
    patient.setLastName(patientLast->text());
    // 49 holds unless the country list has a row shown as "Eesti", whose own code then replaces
    // it.
    quint16 country = 49;
    if (QAbstractItemModel *countries = patientAddressCountry->model()) {
        for (int row = 0; row < countries->rowCount(); ++row) {
            const QModelIndex index = countries->index(row, patientAddressCountry->modelColumn());
            if (index.data(Qt::DisplayRole).toString() == QLatin1String("Eesti")) {
                country = quint16(index.data(Qt::UserRole).toUInt());
                break;
            }
        }
    }
    patient.setCountry(country);
    // A box without a choice gives an invalid QVariant, which toInt() turns into 0.
    patient.setState(quint16(patientAddressState->currentData(Qt::UserRole).toInt()));
    patient.setCity(quint16(patientAddressCity->currentData(Qt::UserRole).toInt()));
    patient.setAddress(patientAddress->text());
    // regionCode() is read back from the record being built, so this line stays below the setters
    // for country, state and city.
    patient.setEhakCode(QByteArray::number(RegionModel::code(patient.regionCode())));
    // The parity of the first digit decides: 3 gives 3 % 2 == 1 and so gender 2, while 4 gives
    // gender 1. An empty code counts as 0 and also gives 1.
    const int first = code.isEmpty() ? 0 : code.at(0).digitValue();
    patient.setGender(first % 2 == 1 ? 2 : 1);
    patient.setBirthDate(Data::personalCodeDate(code));
    return patient;
}

void PictureWindow::on_btnSave_clicked()
{
    // Switched off before the wait below, so that a second click cannot add the client twice.
    // handleSearch() switches it on again at the next valid code without a known patient.
    btnSave->setEnabled(false);
    labelInjured->clear();
    const QString code = patientSS->text();
    // The patient list may have gained this code since the search, so it is looked up once more
    // before adding.
    if (Model::instance() && Model::instance()->patientListModel()->patientByCode(code.toLatin1(), 2).id() != 0)
        return;
    // Codes that open with 0, 9 or a letter are not sent: digitValue() gives -1 for a letter, and
    // an empty code counts as 0.
    const int first = code.isEmpty() ? 0 : code.at(0).digitValue();
    if (first < 1 || first > 8)
        return;
    Data::Request request(Data::PatientType, QString());
    request.setAction(Data::AddAction);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(newPatient()));
    const Data::Response answer = Socket::instance() ? Socket::instance()->wait(request, 30000) : Data::Response();
    // Only a stored patient counts: a timed-out add comes back with the request's action.
    if (answer.status() == Data::StatusSuccess) {
        // The patient of the answer is shown, not the one built from the form: setPatient() needs
        // its id to request pictures.
        setPatient(answer.data().value<Data::Patient>());
        return;
    }
    // After a failure the form keeps what was typed, and the message stays until the next save
    // clears it.
    labelInjured->setStyleSheet(QStringLiteral("color: red;"));
    labelInjured->setText(tr("Kliendi lisamine ebaõnnestus"));
}
