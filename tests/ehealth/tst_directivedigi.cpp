// The digital referral form: its lists and the states of the place of service and the doctor,
// a stored referral shown and edited again, the checks, and the document it writes, against the
// stand-in's e-booking register.

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/diagnoses/diagnoselistwidget.h"
#include "client/src/ehealth/directivedigiwidget.h"
#include "client/src/kit/favoriteedit.h"
#include "client/src/link/socket.h"
#include "data/core/registry.h"
#include "data/records/toothvisit.h"
#include "data/stream/requesttype.h"
#include "devserver/directives.h"
#include "devserver/toothentries.h"
#include "devserver/xtee.h"
#include "tests/patients/patientsfixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QtTest>

namespace {

// The ids double as the type box's user data and as the filter for the codes. The first two lie
// under "63.3" and the third under "63.1", so a change of type between those groups swaps the code
// list as well.
const QString Ambulatory = QStringLiteral("1.3.6.1.4.1.28284.6.1.1.63.3.5");
const QString AmbulatoryService = QStringLiteral("1.3.6.1.4.1.28284.6.1.1.63.3.3");
const QString Examination = QStringLiteral("1.3.6.1.4.1.28284.6.1.1.63.1.2");

// Everything the form reads has to be in place before a DirectiveDigiWidget is built, because its
// constructor already fills the lists. Tests therefore declare the fixture first. That order also
// destroys the form before the fixture, so the form does not outlive the link and the tables.
struct DigiFixture : PatientsFixture
{
    // withLooseServices: services without a speciality, which the "(puudub)" row lists.
    explicit DigiFixture(bool withLooseServices = false) : PatientsFixture(true)
    {
        // The handlers are added through run(), which hands the lambda the server and its store.
        // The tests use the same way in later to set delays, replace a handler or add records.
        link->server->run([](DevServer &server, Store &) {
            installXtee(server);
            installToothEntries(server);
            installDirectives(server);
        });
        // The sign-in has to be through before the user is copied and given a licence below. The
        // tests count on id 2 as the author of a new referral.
        QVERIFY(LinkFixture::waitFor([this] { return link->host.user().id() == 2; }));
        QSqlQuery query;
        // One clinic row. Its name and registration number come back in newDocument() as the
        // organisation that refers. The city is held as the id 784, whose name stands in
        // RegionList.
        query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ClinicList (id INT, name TEXT, regNo BLOB, "
                                  "licenceNo BLOB, vatNo BLOB, address TEXT, zip TEXT, city INT, phone1 BLOB, email BLOB)"));
        query.exec(QStringLiteral("INSERT INTO ClinicList VALUES (1, 'Demo Hambakliinik OÜ', '10000001', 'L1', 'EE100', "
                                  "'Narva mnt 5', '10117', 784, '6000000', 'info@demo.ee')"));
        query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS RegionList (id INT, name TEXT)"));
        query.exec(QStringLiteral("INSERT INTO RegionList VALUES (784, 'Tallinn')"));
        // The single arg() call fills all three places at once, so %1 to %3 follow the order of
        // its arguments.
        query.exec(QStringLiteral("CREATE TABLE directiveEtervisTypes (ext TEXT, name TEXT)"));
        query.exec(QStringLiteral("INSERT INTO directiveEtervisTypes VALUES ('%1', 'Ambulatoorne saatekiri'), "
                                  "('%2', 'Ambulatoorne teenus'), ('%3', 'Uuringu saatekiri')")
                       .arg(Ambulatory, AmbulatoryService, Examination));
        // Here desc1 is the code, desc2 its text and desc3 the group that is matched with the
        // type. The rows are out of code order, so the expected lists also check the sorting. Code
        // 8002 has no group and is expected in no list, not even the unfiltered one.
        query.exec(QStringLiteral("CREATE TABLE directiveCodes (id TEXT, desc1 TEXT, desc2 TEXT, desc3 TEXT)"));
        query.exec(QStringLiteral("INSERT INTO directiveCodes VALUES ('1', '7991', 'Kompuutertomograafia', '63.1'), "
                                  "('2', '7990', 'Röntgen', '63.1'), ('3', '8001', 'Konsultatsioon', '63.3'), "
                                  "('4', '8002', 'Kirjeldamata', NULL)"));
        // Two services share the speciality D02, so the speciality list has to merge them. Their
        // name order is the reverse of their code order: 7102 comes before 7101 in the service
        // list.
        query.exec(QStringLiteral("CREATE TABLE services (code TEXT, name TEXT, speciality TEXT, specialityName TEXT)"));
        query.exec(QStringLiteral("INSERT INTO services VALUES ('7001', 'Läbivaatus', 'D01', 'Hambaarst'), "
                                  "('7102', 'Ortodontia kontroll', 'D02', 'Ortodont'), "
                                  "('7101', 'Ortodontiline konsultatsioon', 'D02', 'Ortodont')"));
        // NULL and an empty text both count as having no speciality. The third row has the code
        // D09 but no name, so it belongs neither under "(puudub)" nor under a speciality of its
        // own.
        if (withLooseServices)
            query.exec(QStringLiteral("INSERT INTO services VALUES ('7201', 'Üldteenus', NULL, NULL), "
                                      "('7202', 'Teine üldteenus', '', ''), ('7203', 'Nimeta eriala', 'D09', '')"));
        // User 5 is the author written into storedDirective(), so an edited referral has somebody
        // other than the signed-in user to name.
        Data::User tiina;
        tiina.setId(5);
        tiina.setFirstName(QStringLiteral("Tiina"));
        tiina.setLastName(QStringLiteral("Lõhmus"));
        tiina.setLevel(Data::User::DoctorLevel);
        // The explicit length 8 keeps the two zero bytes after the six characters; without it the
        // array would end at the first of them. The document must hold just "D05555".
        tiina.setLicense(QByteArray("D05555\0\0", 8));
        // The signed-in user is a copy here, so the licence reaches the host only through
        // setUser(). The same copy goes into the doctor list, which keeps both in step.
        Data::User mari = link->host.user();
        mari.setLicense("D02222");
        link->host.setUser(mari);
        model->doctorListModel()->setUsers({mari, tiina});
    }
};

// Rows are returned in the order of the box, so comparing the result checks sorting and duplicates
// as well as content.
QStringList texts(const QComboBox *box)
{
    QStringList shown;
    for (int row = 0; row < box->count(); ++row)
        shown << box->itemText(row);
    return shown;
}

// Finds a widget by its object name and type. A missing one ends the whole run with qFatal(),
// since QVERIFY holds a bare return and cannot stand in a function that returns a value. Callers
// can thus use the result without a check.
template <class T>
T *child(QWidget &widget, const char *name)
{
    T *found = widget.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Chooses a row as a user would, by the start of its text. It returns false and leaves the box
// alone when no row matches, so callers wrap it in QVERIFY. Choosing the row that is already
// current emits no index change, and nothing would be loaded again.
bool selectText(QComboBox *box, const QString &text)
{
    // A prefix is enough: "Ortodontiline" finds "Ortodontiline konsultatsioon", and a place can be
    // found by its name without spelling out the address after the colon. The first match wins, so
    // the prefix has to be unambiguous.
    const int row = box->findText(text, Qt::MatchStartsWith | Qt::MatchCaseSensitive);
    if (row < 0)
        return false;
    box->setCurrentIndex(row);
    return true;
}

// What the form shows beside a list: the box, or the status text in its place.
QString stateOf(QWidget &form, const char *box, const char *label)
{
    // isHidden() is used rather than isVisible(), because most tests never show the form:
    // isVisible() would then be false for every child, while isHidden() still tells which ones the
    // form has hidden itself. The two faulty combinations get texts of their own, so a failed
    // comparison says what was on screen.
    QComboBox *combo = child<QComboBox>(form, box);
    QLabel *status = child<QLabel>(form, label);
    if (!combo->isHidden())
        return status->isHidden() ? QStringLiteral("ready") : QStringLiteral("both shown");
    return status->isHidden() ? QStringLiteral("nothing shown") : status->text();
}

// A complete document as the register form of a referral holds it. The company's address and the
// location name different cities, so a test can tell which of the two was shown. The county is
// empty and must leave no gap in the address text. It is built anew on each call, so tests may
// change their copy and still compare with a fresh one.
QJsonObject storedDocument()
{
    return QJsonObject{
        {QStringLiteral("digiTypeExt"), Examination},
        {QStringLiteral("digiTypeExtName"), QStringLiteral("Uuringu saatekiri")},
        {QStringLiteral("service"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("Ortodontiline konsultatsioon")},
                     {QStringLiteral("code"), QStringLiteral("7101")},
                     {QStringLiteral("specialityName"), QStringLiteral("Ortodont")},
                     {QStringLiteral("specialityCode"), QStringLiteral("D02")},
                     {QStringLiteral("hkname"), QStringLiteral("7990 Röntgen")},
                     {QStringLiteral("hkcode"), QStringLiteral("7990")}}},
        {QStringLiteral("company"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("Ülemiste Hambaravi")},
                     {QStringLiteral("code"), QStringLiteral("90000003")},
                     {QStringLiteral("address"), QJsonObject{{QStringLiteral("city"), QStringLiteral("Tartu")},
                                                             {QStringLiteral("line"), QStringLiteral("Riia 1")}}}}},
        {QStringLiteral("location"), QJsonObject{{QStringLiteral("country"), QStringLiteral("Eesti")},
                                                 {QStringLiteral("county"), QString()},
                                                 {QStringLiteral("city"), QStringLiteral("Tallinn")},
                                                 {QStringLiteral("line"), QStringLiteral("Suur-Sõjamäe 4")},
                                                 {QStringLiteral("postalCode"), QStringLiteral("11415")}}},
        {QStringLiteral("doctor"), QJsonObject{{QStringLiteral("firstName"), QStringLiteral("Jaan")},
                                               {QStringLiteral("lastName"), QStringLiteral("Tamm")},
                                               {QStringLiteral("id"), QJsonObject{{QStringLiteral("oid"), QStringLiteral("O")},
                                                                                  {QStringLiteral("ext"), QStringLiteral("D101")}}}}},
        {QStringLiteral("diagnoses"),
         QJsonArray{QJsonObject{{QStringLiteral("rhk10"), QJsonObject{{QStringLiteral("code"), QStringLiteral("K02.1")},
                                                                      {QStringLiteral("name"), QStringLiteral("Dentiinikaaries")}}},
                                {QStringLiteral("type"), QStringLiteral("MAIN")},
                                {QStringLiteral("statType"), 3}}}},
        {QStringLiteral("cito"), QStringLiteral("Valu")},
        {QStringLiteral("patient"), QJsonObject{{QStringLiteral("firstName"), QStringLiteral("Mari")}}},
    };
}

// Wraps a document in a referral that counts as stored: it has the id 41, while the new referrals
// in these tests have none set. The author is user 5, not the signed-in user 2, and the visit id 0
// ties it to no visit.
Data::Directive storedDirective(const QJsonObject &document)
{
    QJsonObject json{{QStringLiteral("directiveId"), 41}, {QStringLiteral("clientId"), 1},
                     {QStringLiteral("appointId"), 0},   {QStringLiteral("type"), 4},
                     {QStringLiteral("createdBy"), 5},   {QStringLiteral("anamnesis"), QStringLiteral("Valu ülemises lõualuus")},
                     {QStringLiteral("eval"), QStringLiteral("Märkus")}, {QStringLiteral("directStudy"), QStringLiteral("Konsultatsioon")},
                     {QStringLiteral("jsonParams"), document}};
    Data::Directive directive;
    directive.fromJson(json);
    return directive;
}

// Every answer sent before it has been handed on once a later request is answered.
void flushDigiLink()
{
    // Queries a window sends from its event loop (the insurer's) go out first.
    QCoreApplication::sendPostedEvents();
    // Just the status of this answer matters. The id 0 stands for no referral that was added, as
    // storedRoundTrip() relies on added ones having a nonzero id.
    Data::Request request(Data::DirectiveListType, QString());
    request.setParameter(QStringLiteral("directiveId"), QVariant(0u));
    QObject context;
    // The call waits up to 5000 ms for its own answer. Tests use this before asserting that
    // something did not happen: a count of zero or an empty list proves little while an earlier
    // message may still be on its way.
    QCOMPARE(Socket::instance()->call(&context, request, 5000).status(), int(Data::StatusSuccess));
}

// Takes over as the notifier in order to keep the parent widget of each box, which checks()
// compares with the window. It has to be created after the fixture, whose own notifier would
// otherwise receive the boxes. The destructor leaves no instance set.
class ParentRecorder : public Notifier
{
public:
    QList<QWidget *> parents;
    QStringList texts;
    ParentRecorder() { Notifier::setInstance(this); }
    ~ParentRecorder() override { Notifier::setInstance(nullptr); }
    // Records and returns at once, so a check that reports errors does not wait for somebody to
    // close a box.
    void show(Kind, QWidget *parent, const QString &, const QString &text) override
    {
        parents << parent;
        texts << text;
    }
};

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot with a "_data" partner
// once for each row. Apart from initTestCase(), each test builds its own fixture and form, so no
// choice, delay or replaced handler carries over to the next.
class TestDirectiveDigi : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the data types are registered before any fixture sends
    // them over the link.
    void initTestCase() { Data::registerTypes(); }

    // Looks at the form straight after construction, without setDirective(): the lists and the
    // default type must already be there.
    void newForm()
    {
        DigiFixture f;
        DirectiveDigiWidget form;
        QComboBox *type = child<QComboBox>(form, "typeComboBox");
        // The box shows the type's name and carries its id as user data, and that id decides which
        // groups and codes are shown.
        QCOMPARE(type->currentData(Qt::UserRole).toString(), Ambulatory);
        QCOMPARE(texts(child<QComboBox>(form, "specialityComboBox")),
                 (QStringList{QStringLiteral("(puudub)"), QStringLiteral("Hambaarst"), QStringLiteral("Ortodont")}));
        // With "(puudub)" current and every service of this fixture belonging to a speciality, the
        // service list is empty. There is then nothing to ask places or doctors for, hence the two
        // status texts below.
        QCOMPARE(child<QComboBox>(form, "specialityComboBox")->currentIndex(), 0);
        QCOMPARE(stateOf(form, "resourceComboBox", "resourceStatusLabel"), QStringLiteral("Valikud puuduvad"));
        QCOMPARE(stateOf(form, "doctorComboBox", "doctorStatusLabel"), QStringLiteral("Valikud puuduvad"));
        QVERIFY(!child<QGroupBox>(form, "groupAmb")->isHidden());
        QVERIFY(!child<QWidget>(form, "citoWidget")->isHidden());
        QVERIFY(child<QGroupBox>(form, "groupOther")->isHidden());
        // "63.3.5" lists the codes marked "63.3".
        QCOMPARE(texts(child<QComboBox>(form, "HKCodeComboBox")), QStringList{QStringLiteral("8001 Konsultatsioon")});
        // No request went out for an empty service list.
        flushDigiLink();
        // The count means something only after the flush; read earlier, it could be zero because a
        // request had not reached the server yet.
        QCOMPARE(f.link->server->requests(Data::XteeType).size(), 0);

        // An examination type shows only the code group, its codes filtered by "63.1".
        QVERIFY(selectText(type, QStringLiteral("Uuringu saatekiri")));
        QVERIFY(child<QGroupBox>(form, "groupAmb")->isHidden());
        QVERIFY(child<QWidget>(form, "citoWidget")->isHidden());
        QVERIFY(!child<QGroupBox>(form, "groupOther")->isHidden());
        QCOMPARE(texts(child<QComboBox>(form, "HKCodeComboBox")),
                 (QStringList{QStringLiteral("7990 Röntgen"), QStringLiteral("7991 Kompuutertomograafia")}));
    }

    void emptyTypeTableListsEveryCode()
    {
        DigiFixture f;
        // The rows have to go before the form is built, since it reads the types in its
        // constructor.
        QSqlQuery(QStringLiteral("DELETE FROM directiveEtervisTypes")).exec();
        DirectiveDigiWidget form;
        // Without a current type there is no id to filter by, so each code that has a group is
        // listed. Code 8002, with a NULL group, still stays out.
        QCOMPARE(child<QComboBox>(form, "typeComboBox")->currentIndex(), -1);
        QCOMPARE(texts(child<QComboBox>(form, "HKCodeComboBox")),
                 (QStringList{QStringLiteral("7990 Röntgen"), QStringLiteral("7991 Kompuutertomograafia"),
                              QStringLiteral("8001 Konsultatsioon")}));
        QVERIFY(child<QGroupBox>(form, "groupAmb")->isHidden());
    }

    void servicesWithoutSpeciality()
    {
        DigiFixture f(true);
        DirectiveDigiWidget form;
        QComboBox *speciality = child<QComboBox>(form, "specialityComboBox");
        // A speciality without a name is not listed; its service is not one without a speciality.
        QCOMPARE(texts(speciality),
                 (QStringList{QStringLiteral("(puudub)"), QStringLiteral("Hambaarst"), QStringLiteral("Ortodont")}));
        // "(puudub)" is the current row from the start, so its services are listed without a
        // choice. They are sorted by name, not in the order inserted.
        QCOMPARE(texts(child<QComboBox>(form, "serviceComboBox")),
                 (QStringList{QStringLiteral("Teine üldteenus"), QStringLiteral("Üldteenus")}));
    }

    // Follows the chain of choices, where each list depends on the one before: speciality,
    // service, place, doctor. Then it reads the document, and goes back to the start to see that
    // the later links are cleared.
    void chainAgainstTheRegister()
    {
        DigiFixture f;
        DirectiveDigiWidget form;
        QComboBox *speciality = child<QComboBox>(form, "specialityComboBox");
        QComboBox *service = child<QComboBox>(form, "serviceComboBox");
        QComboBox *resource = child<QComboBox>(form, "resourceComboBox");
        QComboBox *doctor = child<QComboBox>(form, "doctorComboBox");
        // The delay of 300 ms makes the loading state observable. QTRY_COMPARE lets events run
        // between its attempts, so with instant answers the doctors could have arrived before
        // their "Laadimine..." is checked.
        f.link->server->run([](DevServer &server, Store &) { server.delay(Data::XteeType, 300); });

        QVERIFY(selectText(speciality, QStringLiteral("Ortodont")));
        QCOMPARE(texts(service), (QStringList{QStringLiteral("Ortodontia kontroll"), QStringLiteral("Ortodontiline konsultatsioon")}));
        // The first service is asked for at once, its places being loaded.
        QCOMPARE(stateOf(form, "resourceComboBox", "resourceStatusLabel"), QStringLiteral("Valikud puuduvad"));
        // A service chosen by hand shows the loading text, whereas the automatic choice above
        // leaves "Valikud puuduvad" in place. The doctors are not asked for until a place is
        // known.
        QVERIFY(selectText(service, QStringLiteral("Ortodontiline konsultatsioon")));
        QCOMPARE(stateOf(form, "resourceComboBox", "resourceStatusLabel"), QStringLiteral("Laadimine..."));
        QCOMPARE(stateOf(form, "doctorComboBox", "doctorStatusLabel"), QStringLiteral("Valikud puuduvad"));
        QTRY_COMPARE(stateOf(form, "resourceComboBox", "resourceStatusLabel"), QStringLiteral("ready"));
        QCOMPARE(resource->count(), 3);
        // Index 1 is the second request. Index 0 belongs to the service that was chosen
        // automatically with the speciality, and index 1 to the one picked by hand, 7101.
        const Data::Request asked = f.link->server->requests(Data::XteeType).value(1);
        QCOMPARE(asked.parameter(QStringLiteral("action")).toInt(), 26);
        QCOMPARE(asked.parameter(QStringLiteral("services")).toList().value(0).toHash().value(QStringLiteral("code")).toString(),
                 QStringLiteral("7101"));
        // The arrival of the places is enough to start loading doctors; no place has been picked
        // by hand yet.
        QCOMPARE(stateOf(form, "doctorComboBox", "doctorStatusLabel"), QStringLiteral("Laadimine..."));
        QTRY_COMPARE(stateOf(form, "doctorComboBox", "doctorStatusLabel"), QStringLiteral("ready"));
        // The prefix runs through the colon and space, which separate the place's name from its
        // address in the row.
        QVERIFY(selectText(resource, QStringLiteral("Ülemiste kabinet: ")));
        // The doctors are waited for again after the place has changed, so that the next choice is
        // made from a list that is ready.
        QTRY_COMPARE(stateOf(form, "doctorComboBox", "doctorStatusLabel"), QStringLiteral("ready"));
        QVERIFY(selectText(doctor, QStringLiteral("Jaan Tamm")));

        // directive() collects the document from the current choices, so the checks below see what
        // would be stored, without anything being sent.
        const QJsonObject params = form.directive().jsonParams();
        const QJsonObject company = params.value(QStringLiteral("company")).toObject();
        // The company is the organisation behind the place, and its name differs from the place's
        // name shown in the row.
        QCOMPARE(company.value(QStringLiteral("name")).toString(), QStringLiteral("Ülemiste Hambaravi"));
        QCOMPARE(params.value(QStringLiteral("location")).toObject().value(QStringLiteral("line")).toString(),
                 QStringLiteral("Suur-Sõjamäe 4"));
        const QJsonObject chosen = params.value(QStringLiteral("doctor")).toObject();
        QCOMPARE(chosen.value(QStringLiteral("lastName")).toString(), QStringLiteral("Tamm"));
        QCOMPARE(chosen.value(QStringLiteral("id")).toObject().value(QStringLiteral("ext")).toString(), QStringLiteral("D101"));
        QCOMPARE(chosen.value(QStringLiteral("license")).toString(), QStringLiteral("D101"));
        // This is the doctor's own speciality, D01, taken from the register's answer. The
        // referral's speciality is D02 and stands under "service"; the two must not be mixed up.
        QCOMPARE(chosen.value(QStringLiteral("speciality")).toObject(),
                 (QJsonObject{{QStringLiteral("name"), QStringLiteral("Hambaarst")}, {QStringLiteral("code"), QStringLiteral("D01")}}));
        QCOMPARE(company.value(QStringLiteral("code")).toString(), QStringLiteral("90000003"));
        QCOMPARE(company.value(QStringLiteral("address")).toObject().value(QStringLiteral("city")).toString(), QStringLiteral("Tallinn"));
        const QJsonObject serviceJson = params.value(QStringLiteral("service")).toObject();
        QCOMPARE(serviceJson.value(QStringLiteral("code")).toString(), QStringLiteral("7101"));
        QCOMPARE(serviceJson.value(QStringLiteral("specialityCode")).toString(), QStringLiteral("D02"));
        QCOMPARE(serviceJson.value(QStringLiteral("specialityName")).toString(), QStringLiteral("Ortodont"));

        // Another speciality: both lists back to no choices, and nothing stale in the document.
        QVERIFY(selectText(speciality, QStringLiteral("(puudub)")));
        QCOMPARE(stateOf(form, "resourceComboBox", "resourceStatusLabel"), QStringLiteral("Valikud puuduvad"));
        QCOMPARE(stateOf(form, "doctorComboBox", "doctorStatusLabel"), QStringLiteral("Valikud puuduvad"));
        const QJsonObject after = form.directive().jsonParams();
        // The two are cleared differently: the "doctor" key is absent altogether, while "company"
        // stays as an object whose name is empty.
        QVERIFY(!after.contains(QStringLiteral("doctor")));
        QCOMPARE(after.value(QStringLiteral("company")).toObject().value(QStringLiteral("name")).toString(), QString());
    }

    void failedLoadIsReported()
    {
        DigiFixture f;
        f.link->server->run([](DevServer &server, Store &) {
            // Replaces the answer to action 26, the request for places. It has to come after the
            // fixture, which installs the working handlers, and before a service is chosen.
            XteeRelay::of(server)->addAction(26, [](ServerSession *, const Data::Request &request) {
                return answerTo(request, Data::StatusFailed, QStringLiteral("Register ei vasta"));
            }, XteeRelay::Use::Reads);
        });
        DirectiveDigiWidget form;
        // This speciality has a single service, 7001, which is chosen automatically. One request
        // fails, so exactly one box is expected.
        QVERIFY(selectText(child<QComboBox>(form, "specialityComboBox"), QStringLiteral("Hambaarst")));
        QTRY_COMPARE(f.notifier.boxes.size(), 1);
        QCOMPARE(f.notifier.boxes[0].title, QStringLiteral("Tõrge"));
        // The server's own text follows the form's prefix, so the user sees the register's reason.
        QCOMPARE(f.notifier.boxes[0].text, QStringLiteral("Esines tõrge: Register ei vasta"));
        // A service chosen by hand stays loading after its failure, until another choice.
        QVERIFY(selectText(child<QComboBox>(form, "specialityComboBox"), QStringLiteral("Ortodont")));
        QTRY_COMPARE(f.notifier.boxes.size(), 2);
        QVERIFY(selectText(child<QComboBox>(form, "serviceComboBox"), QStringLiteral("Ortodontiline")));
        // Waiting for the third box makes sure the failure has been handled. Checked earlier, the
        // loading text would say nothing, as the request would still be running.
        QTRY_COMPARE(f.notifier.boxes.size(), 3);
        QCOMPARE(stateOf(form, "resourceComboBox", "resourceStatusLabel"), QStringLiteral("Laadimine..."));
    }

    // A stored referral is shown from its document alone. The lists hold the stored texts instead
    // of choices from the register, and the request count at the end of the first part confirms
    // that nothing was asked.
    void storedReferralShown()
    {
        DigiFixture f;
        DirectiveDigiWidget form;
        form.setDirective(storedDirective(storedDocument()));
        QCOMPARE(child<QComboBox>(form, "typeComboBox")->currentText(), QStringLiteral("Uuringu saatekiri"));
        QCOMPARE(child<QComboBox>(form, "serviceComboBox")->currentText(), QStringLiteral("Ortodontiline konsultatsioon"));
        QCOMPARE(child<QComboBox>(form, "specialityComboBox")->currentText(), QStringLiteral("Ortodont"));
        // The row is put together from the company's name and the location. The empty county is
        // left out with its comma, and the company's own address is not used since the location
        // has a city.
        QCOMPARE(child<QComboBox>(form, "resourceComboBox")->currentText(),
                 QStringLiteral("Ülemiste Hambaravi: Eesti, Tallinn, Suur-Sõjamäe 4, 11415"));
        QCOMPARE(child<QComboBox>(form, "doctorComboBox")->currentText(), QStringLiteral("Jaan Tamm"));
        for (const char *name : {"serviceComboBox", "specialityComboBox", "resourceComboBox", "doctorComboBox"})
            QVERIFY2(!child<QComboBox>(form, name)->isHidden(), name);
        QVERIFY(child<QLabel>(form, "resourceStatusLabel")->isHidden());
        QVERIFY(child<QLabel>(form, "doctorStatusLabel")->isHidden());
        // The document holds both "hkname" and "hkcode"; the row shows the code together with its
        // text.
        QCOMPARE(child<QComboBox>(form, "HKCodeComboBox")->currentText(), QStringLiteral("7990 Röntgen"));
        QCOMPARE(child<DiagnoseListWidget>(form, "diagnoseList")->toJson(), storedDocument().value(QStringLiteral("diagnoses")));
        QCOMPARE(child<FavoriteEdit>(form, "anamnesisEdit")->toPlainText(), QStringLiteral("Valu ülemises lõualuus"));
        // Showing a stored referral locks the text fields. They open with startEditing(), or when
        // a new referral is set.
        QVERIFY(child<FavoriteEdit>(form, "anamnesisEdit")->isReadOnly());
        QVERIFY(child<QTextEdit>(form, "evalEdit")->isReadOnly());
        QCOMPARE(child<QLineEdit>(form, "causeEdit")->text(), QStringLiteral("Konsultatsioon"));
        QCOMPARE(child<QLineEdit>(form, "citoEdit")->text(), QStringLiteral("Valu"));
        flushDigiLink();
        QCOMPARE(f.link->server->requests(Data::XteeType).size(), 0);

        // A type no longer listed keeps the type shown; a doctor that is not an object reads "(puudub)".
        QJsonObject other = storedDocument();
        other.insert(QStringLiteral("digiTypeExtName"), QStringLiteral("Kadunud tüüp"));
        // A plain text where an object is expected must not be taken for a name. The key missing
        // altogether, tried next, has to read the same.
        other.insert(QStringLiteral("doctor"), QStringLiteral("Jaan Tamm"));
        form.setDirective(storedDirective(other));
        QCOMPARE(child<QComboBox>(form, "typeComboBox")->currentText(), QStringLiteral("Uuringu saatekiri"));
        QCOMPARE(child<QComboBox>(form, "doctorComboBox")->currentText(), QStringLiteral("(puudub)"));
        other.remove(QStringLiteral("doctor"));
        form.setDirective(storedDirective(other));
        QCOMPARE(child<QComboBox>(form, "doctorComboBox")->currentText(), QStringLiteral("(puudub)"));

        // A new referral afterwards gets the lists and editable fields back.
        form.setDirective(Data::Directive());
        QCOMPARE(child<QComboBox>(form, "specialityComboBox")->currentText(), QStringLiteral("(puudub)"));
        QVERIFY(!child<FavoriteEdit>(form, "anamnesisEdit")->isReadOnly());
        QCOMPARE(stateOf(form, "resourceComboBox", "resourceStatusLabel"), QStringLiteral("Valikud puuduvad"));
    }

    // The columns are fetched by name in locationText(), so a name changed here has to be changed
    // there too.
    void locationText_data()
    {
        QTest::addColumn<QJsonObject>("location");
        QTest::addColumn<QJsonObject>("companyAddress");
        QTest::addColumn<QString>("shown");
        // All five parts are filled in, which fixes their order in the text: country, county,
        // city, line, postal code.
        const QJsonObject home{{QStringLiteral("country"), QStringLiteral("Eesti")},
                               {QStringLiteral("county"), QStringLiteral("Harjumaa")},
                               {QStringLiteral("city"), QStringLiteral("Tallinn")},
                               {QStringLiteral("line"), QStringLiteral("Narva mnt 5")},
                               {QStringLiteral("postalCode"), QStringLiteral("10117")}};
        const QJsonObject office{{QStringLiteral("city"), QStringLiteral("Tartu")}, {QStringLiteral("line"), QStringLiteral("Riia 1")}};
        QTest::newRow("own address") << home << office << QStringLiteral("Kliinik: Eesti, Harjumaa, Tallinn, Narva mnt 5, 10117");
        // The city decides whose address is used. Without one, the location is dropped as a whole,
        // its line "Pärnu mnt 1" included, and the company's city and line are shown. The two
        // addresses are not merged.
        QTest::newRow("no city: the company's") << QJsonObject{{QStringLiteral("line"), QStringLiteral("Pärnu mnt 1")}} << office
                                                << QStringLiteral("Kliinik: Tartu, Riia 1");
        // A city is enough to keep the location's own address. The empty county and the absent
        // country and postal code add no commas.
        QTest::newRow("only city and line") << QJsonObject{{QStringLiteral("city"), QStringLiteral("Tallinn")},
                                                           {QStringLiteral("county"), QString()},
                                                           {QStringLiteral("line"), QStringLiteral("Pärnu mnt 1")}}
                                            << QJsonObject() << QStringLiteral("Kliinik: Tallinn, Pärnu mnt 1");
        // With no address at all, the name keeps its colon and trailing space.
        QTest::newRow("nothing") << QJsonObject() << QJsonObject() << QStringLiteral("Kliinik: ");
    }

    void locationText()
    {
        QFETCH(QJsonObject, location);
        QFETCH(QJsonObject, companyAddress);
        QFETCH(QString, shown);
        DigiFixture f;
        DirectiveDigiWidget form;
        QJsonObject document = storedDocument();
        document.insert(QStringLiteral("location"), location);
        // insert() replaces the whole company object, so nothing of the stored address can reach
        // the text by accident.
        document.insert(QStringLiteral("company"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Kliinik")},
                                                               {QStringLiteral("address"), companyAddress}});
        form.setDirective(storedDirective(document));
        QCOMPARE(child<QComboBox>(form, "resourceComboBox")->currentText(), shown);
    }

    // Editing brings back the live lists, in which no place or doctor is chosen at first. Saving
    // at that moment must not wipe what the referral holds; a stored part gives way only to a new
    // choice.
    void editingKeepsWhatIsNotChosenAgain()
    {
        DigiFixture f;
        DirectiveDigiWidget form;
        // The delay holds the places back, so the document below is read while nothing can be
        // chosen yet.
        f.link->server->run([](DevServer &server, Store &) { server.delay(Data::XteeType, 200); });
        form.setDirective(storedDirective(storedDocument()));
        // setDirective() alone gives the locked view. startEditing() then unlocks it and refills
        // the lists, and the action is passed through unchanged to the referral that is made.
        form.startEditing();
        form.setAction(3);
        // The lists are back, the stored texts chosen again where they are listed.
        QCOMPARE(child<QComboBox>(form, "specialityComboBox")->currentText(), QStringLiteral("Ortodont"));
        QCOMPARE(child<QComboBox>(form, "serviceComboBox")->currentText(), QStringLiteral("Ortodontiline konsultatsioon"));
        // Choosing the stored service again starts the request for its places, just as a choice by
        // hand does.
        QCOMPARE(stateOf(form, "resourceComboBox", "resourceStatusLabel"), QStringLiteral("Laadimine..."));
        QVERIFY(!child<FavoriteEdit>(form, "anamnesisEdit")->isReadOnly());
        QVERIFY(!child<QTextEdit>(form, "evalEdit")->isReadOnly());

        const Data::Directive edited = form.directive();
        QCOMPARE(edited.action(), 3);
        const QJsonObject params = edited.jsonParams();
        const QJsonObject stored = storedDocument();
        // No place or doctor chosen again: the stored ones stay.
        for (const char *key : {"company", "location", "doctor", "patient"})
            QVERIFY2(params.value(QLatin1String(key)) == stored.value(QLatin1String(key)), key);
        QCOMPARE(params.value(QStringLiteral("service")).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("7101"));
        // The author stays the referral's, not the signed-in user; the licence ends at its zero byte.
        QCOMPARE(edited.createdBy(), quint16(5));
        const QJsonObject person = params.value(QStringLiteral("directedBy")).toObject().value(QStringLiteral("person")).toObject();
        QCOMPARE(person.value(QStringLiteral("lastName")).toString(), QStringLiteral("Lõhmus"));
        // The licence was stored as "D05555" and two zero bytes; carried over whole, it would not
        // equal the six characters expected here.
        QCOMPARE(person.value(QStringLiteral("id")).toObject(),
                 (QJsonObject{{QStringLiteral("oid"), QStringLiteral("1.3.6.1.4.1.28284.6.2.4.9")}, {QStringLiteral("ext"), QStringLiteral("D05555")}}));

        // Once the places arrive, a chosen one replaces the stored place.
        QTRY_COMPARE(stateOf(form, "resourceComboBox", "resourceStatusLabel"), QStringLiteral("ready"));
        QVERIFY(selectText(child<QComboBox>(form, "resourceComboBox"), QStringLiteral("Kesklinna kabinet: ")));
        const QJsonObject chosen = form.directive().jsonParams();
        QCOMPARE(chosen.value(QStringLiteral("company")).toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Demo Hambakliinik OÜ"));
        // The document was read right after the place was chosen, with the answer about doctors
        // still delayed. No new doctor is chosen, so the stored one stays although the place is
        // new.
        QCOMPARE(chosen.value(QStringLiteral("doctor")), stored.value(QStringLiteral("doctor")));
    }

    // Checks the whole document of a new referral: which parts come from the fields, which from
    // the signed-in user and the clinic, and which are carried over from the referral that was
    // set.
    void newDocument()
    {
        DigiFixture f;
        DirectiveDigiWidget form;
        Data::Directive fresh;
        fresh.setClientId(1);
        // The doctor is deliberately a text and not an object, so that finding it unchanged later
        // shows it was carried over and not rebuilt.
        fresh.setJsonParams(QJsonObject{{QStringLiteral("patient"), QJsonObject{{QStringLiteral("ssid"), QStringLiteral("1")}}},
                                        {QStringLiteral("doctor"), QStringLiteral("kept")}});
        form.setDirective(fresh);
        // The two lines are treated differently: the purpose keeps its spaces, as checked below,
        // while a cito of spaces alone becomes an empty text.
        child<QLineEdit>(form, "causeEdit")->setText(QStringLiteral("  Konsultatsioon "));
        child<QLineEdit>(form, "citoEdit")->setText(QStringLiteral("   "));
        child<FavoriteEdit>(form, "anamnesisEdit")->setPlainText(QStringLiteral("Valu"));
        child<QTextEdit>(form, "evalEdit")->setPlainText(QStringLiteral("Märkus"));
        const Data::Directive made = form.directive();
        QCOMPARE(made.type(), 4);
        // The author of a new referral is the signed-in user, id 2.
        QCOMPARE(made.createdBy(), quint16(2));
        QCOMPARE(made.directStudy(), QStringLiteral("  Konsultatsioon "));
        QCOMPARE(made.anamnesis(), QStringLiteral("Valu"));
        QCOMPARE(made.eval(), QStringLiteral("Märkus"));
        const QJsonObject params = made.jsonParams();
        // Comparing with an empty QJsonValue text is stricter than toString(), which would also
        // return an empty text for a missing key. The key has to exist.
        QCOMPARE(params.value(QStringLiteral("cito")), QJsonValue(QString()));
        QCOMPARE(params.value(QStringLiteral("digiTypeExt")).toString(), Ambulatory);
        QCOMPARE(params.value(QStringLiteral("digiTypeExtName")).toString(), QStringLiteral("Ambulatoorne saatekiri"));
        QCOMPARE(params.value(QStringLiteral("patient")), fresh.jsonParams().value(QStringLiteral("patient")));
        // No doctor chosen: whatever the referral held stays.
        QCOMPARE(params.value(QStringLiteral("doctor")).toString(), QStringLiteral("kept"));
        const QJsonObject directedBy = params.value(QStringLiteral("directedBy")).toObject();
        QCOMPARE(directedBy.value(QStringLiteral("person")).toObject().value(QStringLiteral("id")).toObject().value(QStringLiteral("ext")).toString(),
                 QStringLiteral("D02222"));
        const QJsonObject org = directedBy.value(QStringLiteral("org")).toObject();
        // The organisation's "ext" is the registration number from the clinic row of the fixture.
        QCOMPARE(org.value(QStringLiteral("id")).toObject(),
                 (QJsonObject{{QStringLiteral("oid"), QStringLiteral("1.3.6.1.4.1.28284.4")}, {QStringLiteral("ext"), QStringLiteral("10000001")}}));
        QCOMPARE(org.value(QStringLiteral("name")).toString(), QStringLiteral("Demo Hambakliinik OÜ"));
        QVERIFY(org.value(QStringLiteral("address")).isObject());
        // No place chosen: empty texts, in their objects.
        const QJsonObject company = params.value(QStringLiteral("company")).toObject();
        QCOMPARE(company.value(QStringLiteral("name")), QJsonValue(QString()));
        QCOMPARE(company.value(QStringLiteral("code")), QJsonValue(QString()));
        // isObject() is checked because reading a missing key with toObject() would pass unnoticed
        // as an empty object.
        QVERIFY(company.value(QStringLiteral("address")).isObject());
        QVERIFY(params.value(QStringLiteral("location")).isObject());
        // With no speciality chosen, the text of the row itself is written to the document.
        QCOMPARE(params.value(QStringLiteral("service")).toObject().value(QStringLiteral("specialityName")).toString(),
                 QStringLiteral("(puudub)"));
        // 8001 is the one code listed for the default type, and it is current without being
        // picked.
        QCOMPARE(params.value(QStringLiteral("service")).toObject().value(QStringLiteral("hkcode")).toString(), QStringLiteral("8001"));
        // The held referral is not changed by making the document.
        QCOMPARE(form.directive().jsonParams(), params);
    }

    // Each row gives the field values, the expected error lines in their order, and the object
    // name of the widget that should have the focus afterwards. Empty errors mean that the check
    // passes.
    void checks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("diagnosis");
        QTest::addColumn<QString>("anamnesis");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("focused");
        // All four errors at once. They are joined into one text, and the focus goes to the
        // anamnesis, because a missing diagnosis moves no focus.
        QTest::newRow("empty service type") << AmbulatoryService << false << QString() << QString()
                                            << QStringLiteral("Ühtegi diagnoosi ei ole määratud\nAnamnees/staatus puudub\n"
                                                              "Suunamise eesmärk puudub\nEriala või teenus valimata")
                                            << QStringLiteral("anamnesisEdit");
        // No service is chosen here either, yet it is not reported for this type. The focus stays
        // in evalEdit, where the test put it.
        QTest::newRow("only the diagnosis") << Ambulatory << false << QStringLiteral("Valu") << QStringLiteral("Uuring")
                                            << QStringLiteral("Ühtegi diagnoosi ei ole määratud") << QStringLiteral("evalEdit");
        QTest::newRow("blank purpose") << Ambulatory << true << QStringLiteral("Valu") << QStringLiteral("   ")
                                       << QStringLiteral("Suunamise eesmärk puudub") << QStringLiteral("causeEdit");
        QTest::newRow("other type, no service") << Examination << true << QStringLiteral("Valu") << QStringLiteral("Uuring")
                                                << QString() << QStringLiteral("evalEdit");
        // Of the three types, the service type is the one that requires a speciality or a service;
        // "(puudub)" does not count as a speciality.
        QTest::newRow("service type, (puudub) and no service") << AmbulatoryService << true << QStringLiteral("Valu")
                                                               << QStringLiteral("Uuring")
                                                               << QStringLiteral("Eriala või teenus valimata")
                                                               << QStringLiteral("specialityComboBox");
    }

    void checks()
    {
        QFETCH(QString, type);
        QFETCH(bool, diagnosis);
        QFETCH(QString, anamnesis);
        QFETCH(QString, purpose);
        QFETCH(QString, errors);
        QFETCH(QString, focused);
        DigiFixture f;
        ParentRecorder boxes;
        // The window is a local declared after the fixture and owns the stack and the form, so
        // they are all gone before the fixture is.
        QWidget window;
        // The form sits two levels down. A box opened over its parent or over the form itself
        // would thus be told apart from one opened over the window.
        auto *stack = new QStackedWidget(&window);
        auto *form = new DirectiveDigiWidget;
        stack->addWidget(form);
        window.resize(800, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        // Qt gives keyboard focus to a widget only in an active window, so the focus checks below
        // need this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QComboBox *types = child<QComboBox>(*form, "typeComboBox");
        // The type is found by its id, the user data, and not by its name.
        types->setCurrentIndex(types->findData(type));
        if (diagnosis)
            child<DiagnoseListWidget>(*form, "diagnoseList")->fromJson(storedDocument().value(QStringLiteral("diagnoses")));
        child<FavoriteEdit>(*form, "anamnesisEdit")->setPlainText(anamnesis);
        child<QLineEdit>(*form, "causeEdit")->setText(purpose);
        // A known starting point for the focus: if it is still here afterwards, checkValues() did
        // not move it.
        child<QTextEdit>(*form, "evalEdit")->setFocus();
        QTRY_VERIFY(child<QTextEdit>(*form, "evalEdit")->hasFocus());

        QCOMPARE(form->checkValues(), errors.isEmpty());
        if (errors.isEmpty()) {
            QVERIFY(boxes.texts.isEmpty());
        } else {
            // One box with all the errors is expected, not one for each.
            QCOMPARE(boxes.texts, QStringList{QStringLiteral("Saatekirjas esinevad vead:\n\n") + errors});
            QCOMPARE(boxes.parents, QList<QWidget *>{&window});
        }
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    }

    // The entries are pairs of visit id and diagnosis code, in the order they are added. The
    // referral belongs to visit 7.
    void visitDiagnosis_data()
    {
        QTest::addColumn<QList<QPair<quint32, QString>>>("entries");
        QTest::addColumn<QString>("code");
        using Entries = QList<QPair<quint32, QString>>;
        // "CUSTOM" is the later entry but is passed over, so the code before it is taken. Between
        // two real codes, as in the next row, the later one wins.
        QTest::newRow("custom after a code") << Entries{{7, QStringLiteral("K02.1")}, {7, QStringLiteral("CUSTOM")}}
                                             << QStringLiteral("K02.1");
        QTest::newRow("the later code") << Entries{{7, QStringLiteral("K02.1")}, {7, QStringLiteral("K04.0")}}
                                        << QStringLiteral("K04.0");
        // A null text means that no diagnosis is expected, while the empty but not null text of
        // the next row means a row without a code. The test tells them apart with isNull(), so the
        // two must not be interchanged.
        QTest::newRow("another visit") << Entries{{8, QStringLiteral("K04.0")}} << QString();
        QTest::newRow("empty code counts") << Entries{{7, QString()}} << QString("");
    }

    // The alias is needed because the comma inside QPair<quint32, QString> would split the
    // argument of the QFETCH macro.
    void visitDiagnosis()
    {
        using Entries = QList<QPair<quint32, QString>>;
        QFETCH(Entries, entries);
        QFETCH(QString, code);
        DigiFixture f;
        Data::Patient patient;
        // The patient's id has to match the client id of the referral below, since the request
        // looks entries up by it.
        patient.setCommonId(1);
        f.link->server->run([&](DevServer &, Store &store) {
            for (const auto &entry : entries) {
                Data::ToothVisit visit;
                visit.setAppoint(Data::Appoint(entry.first, patient));
                visit.setRhkCode(entry.second.toUtf8());
                visit.setRhkDescription(QStringLiteral("Kirjeldus ") + entry.second);
                addToothEntry(store, visit);
            }
        });
        DirectiveDigiWidget form;
        Data::Directive fresh;
        fresh.setClientId(1);
        fresh.setAppointId(7);
        // A new referral with a visit makes the form ask for the tooth entries, in order to
        // suggest a diagnosis.
        form.setDirective(fresh);
        QTRY_COMPARE(f.link->server->requests(Data::ToothVisitType).size(), 1);
        // The request carries the client's id, 1, and not the visit's, 7.
        QCOMPARE(f.link->server->requests(Data::ToothVisitType).first().parameter(QStringLiteral("id")).toUInt(), 1u);
        DiagnoseListWidget *list = child<DiagnoseListWidget>(form, "diagnoseList");
        if (code.isNull()) {
            // The answer has to be handled before the list is called empty; without the flush this
            // would pass even if a wrong row came a moment later.
            flushDigiLink();
            QVERIFY(list->isEmpty());
            return;
        }
        // Waiting works in this case because a row is expected.
        QTRY_VERIFY(!list->isEmpty());
        // The row is there even for an empty code (the list keeps it, the document does not).
        if (code.isEmpty())
            return;
        // The suggested diagnosis gets the entry's code and description, and is marked as the main
        // one with statType 3.
        QCOMPARE(list->toJson(),
                 QJsonValue(QJsonArray{QJsonObject{{QStringLiteral("rhk10"), QJsonObject{{QStringLiteral("code"), code},
                                                                                         {QStringLiteral("name"), QStringLiteral("Kirjeldus ") + code}}},
                                                   {QStringLiteral("type"), QStringLiteral("MAIN")},
                                                   {QStringLiteral("statType"), 3}}}));
    }

    // The answer to a new referral's request comes when the form already shows another referral.
    // It must not add K04.0 to the stored diagnoses.
    void lateVisitAnswerLeavesStoredReferral()
    {
        DigiFixture f;
        Data::Patient patient;
        patient.setCommonId(1);
        f.link->server->run([&](DevServer &server, Store &store) {
            Data::ToothVisit visit;
            visit.setAppoint(Data::Appoint(7, patient));
            visit.setRhkCode("K04.0");
            addToothEntry(store, visit);
        });
        DirectiveDigiWidget form;
        Data::Directive fresh;
        fresh.setClientId(1);
        fresh.setAppointId(7);
        // This sends the request for visit 7. No events run before the stored referral is set, so
        // the answer cannot be handled in between.
        form.setDirective(fresh);
        Data::Directive stored = storedDirective(storedDocument());
        // The stored referral has the same visit, so comparing visit ids would not be enough to
        // recognise the answer as outdated.
        stored.setAppointId(7);
        form.setDirective(stored);
        // Exactly one request: the stored referral asks for no entries, even with a visit set.
        QTRY_COMPARE(f.link->server->requests(Data::ToothVisitType).size(), 1);
        // Makes sure the late answer has been delivered before the list is compared.
        flushDigiLink();
        QCOMPARE(child<DiagnoseListWidget>(form, "diagnoseList")->toJson(), storedDocument().value(QStringLiteral("diagnoses")));
    }

    // Takes a referral the whole way: filled in, checked, stored on the server, fetched again and
    // shown in a second form.
    void storedRoundTrip()
    {
        DigiFixture f;
        DirectiveDigiWidget form;
        Data::Directive fresh;
        fresh.setClientId(1);
        form.setDirective(fresh);
        QComboBox *types = child<QComboBox>(form, "typeComboBox");
        // The type has to come before the code: 7991 is listed for "63.1" but not for the default
        // type, and selectText() would not find it.
        QVERIFY(selectText(types, QStringLiteral("Uuringu saatekiri")));
        QVERIFY(selectText(child<QComboBox>(form, "HKCodeComboBox"), QStringLiteral("7991 Kompuutertomograafia")));
        child<DiagnoseListWidget>(form, "diagnoseList")->fromJson(storedDocument().value(QStringLiteral("diagnoses")));
        child<FavoriteEdit>(form, "anamnesisEdit")->setPlainText(QStringLiteral("Valu"));
        child<QLineEdit>(form, "causeEdit")->setText(QStringLiteral("KT"));
        // Passes without a speciality or service, which this type does not require.
        QVERIFY(form.checkValues());
        const Data::Directive made = form.directive();

        quint32 id = 0;
        // The id is filled in through a reference captured by the lambda and read on the next
        // line, so this relies on run() returning after the lambda has finished.
        f.link->server->run([&](DevServer &, Store &store) { id = addDirective(store, made).directiveId(); });
        QVERIFY(id != 0);
        Data::Request request(Data::DirectiveListType, QString());
        request.setParameter(QStringLiteral("directiveId"), id);
        QObject context;
        const Data::Response answer = Socket::instance()->call(&context, request, 5000);
        const Data::DirectiveList found = answer.data().value<Data::DirectiveList>();
        QCOMPARE(found.size(), 1);
        // The document must come through storing and fetching without a key lost, added or
        // changed.
        QCOMPARE(found.first().jsonParams(), made.jsonParams());

        // A fresh form rules out that the texts are left over from filling in the first one.
        DirectiveDigiWidget shown;
        shown.setDirective(found.first());
        QCOMPARE(child<QComboBox>(shown, "typeComboBox")->currentText(), QStringLiteral("Uuringu saatekiri"));
        QCOMPARE(child<QComboBox>(shown, "HKCodeComboBox")->currentText(), QStringLiteral("7991 Kompuutertomograafia"));
        // No doctor was chosen and none was held, so the document has no doctor to show.
        QCOMPARE(child<QComboBox>(shown, "doctorComboBox")->currentText(), QStringLiteral("(puudub)"));
        QCOMPARE(child<QLineEdit>(shown, "causeEdit")->text(), QStringLiteral("KT"));
        QCOMPARE(child<DiagnoseListWidget>(shown, "diagnoseList")->toJson(), storedDocument().value(QStringLiteral("diagnoses")));
    }
};

// Creates the application object that the widgets need and runs the slots. The class is declared
// in a source file with Q_OBJECT, so its generated moc code has to be included after it.
QTEST_MAIN(TestDirectiveDigi)
#include "tst_directivedigi.moc"
