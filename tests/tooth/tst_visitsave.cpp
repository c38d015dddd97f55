// The treatment card's visit editor against the stand-in: the checks before a save, the entries a
// save pushes and the order it speaks in, and that a save that did not reach the server loses
// nothing the doctor typed.

#include "client/src/cache/createtables.h"
#include "client/src/cache/doctorlistmodel.h"
#include "client/src/cache/model.h"
#include "client/src/chart/sharedtoothdata.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/chart/chartbase.h"
#include "client/src/chart/chartsession.h"
#include "client/src/chart/toothmenu.h"
#include "client/src/chart/toothprintdialog.h"
#include "client/src/tooth/toothvisitwidget.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/toothvisitbills.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "client/src/tooth/workmaterialsview.h"
#include "data/core/registry.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billsrowmodel.h"
#include "data/records/bill.h"
#include "data/records/billstatus.h"
#include "devserver/appointdetails.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "devserver/appointments.h"
#include "devserver/server.h"
#include "devserver/toothentries.h"
#include "devserver/treatment.h"
#include "tests/bills/pricefixture.h"
#include "tests/cache/cachetesthost.h"
#include "tests/cache/modelfixture.h"
#include "tests/support/linkfixture.h"
#include "ui_toothdialog.h"
#include "ui_toothvisitwidget.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

const QDate SaveToday(2026, 3, 10);
const quint32 PatientId = 1;
const quint32 VisitId = 700;

class SaveNotifier : public Notifier
{
public:
    QStringList texts;
    void show(Kind, QWidget *, const QString &, const QString &text) override { texts << text; }
};

Data::Appoint savedVisit()
{
    Data::Patient patient;
    patient.setCommonId(PatientId);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Maasikas"));
    patient.setBirthDate(QDate(1980, 5, 5));
    patient.setCountry(49);
    // The card's patient is a full record.
    patient.setFetchType(Data::Patient::FetchType(2));
    Data::Appoint appoint(VisitId, SaveToday, patient, 4);
    appoint.setAppStart(QTime(10, 30));
    appoint.setAppStatusId(2);
    appoint.setAppProfile("A1");
    appoint.setAppType(1);
    return appoint;
}

Data::ToothVisit storedEntry(quint8 position, quint8 tooth)
{
    Data::ToothVisit entry;
    entry.setAppoint(savedVisit());
    entry.prependTooth(tooth);
    entry.prependObject(position);
    entry.setCreatedBy(4);
    entry.setRhkCode("K02.1");
    entry.addHKCode(1, "7010", QStringLiteral("Plomm"));
    return entry;
}

struct SaveLinked
{
    CacheDatabase cache;
    LinkFixture link;
    std::unique_ptr<Model> model;
    SaveNotifier notifier;
    qint32 storedId = 0;

    SaveLinked()
    {
        Notifier::setInstance(&notifier);
        link.addUser(4, QStringLiteral("juhan"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        link.server->run([this](DevServer &server, Store &store) {
            installAppointDetails(server);
            installBills(server);
            installToothEntries(server);
            installTreatment(server);
            storePatient(store, savedVisit().appPat());
            storeAppointment(store, savedVisit());
            storedId = addToothEntry(store, storedEntry(11, 21));
        });
        if (!link.connect())
            qFatal("no link");
        link.socket->loginWithPassword(QStringLiteral("juhan"), "zuvelo");
        if (!LinkFixture::waitFor([this] { return link.host.user().id() == 4; }))
            qFatal("no login");
        link.host.serverTime = QDateTime(SaveToday, QTime(10, 0));
        model = std::make_unique<Model>();
        Data::User doctor;
        doctor.setId(4);
        doctor.setLevel(Data::User::DoctorLevel);
        doctor.setFirstName(QStringLiteral("Juhan"));
        doctor.setParam(QStringLiteral("profile"), QStringLiteral("A1,A36,V99"));
        model->doctorListModel()->setUsers({doctor});
        CreateTables::createVisitTable();
        CreateTables::createToothImageStructure();
        initChartResources();
        ModelFixture::codeTable(QStringLiteral("appProfiles"), 1,
                                {{"A1", "Hambaravi"}, {"A36", "Hambaravi TK"}, {"V99", "Muu"}});
        ModelFixture::codeTable(QStringLiteral("appTypes"), 1, {{"1", "Ravi"}, {"3", "Täiskasvanu"}, {"4", "Laps"}});
        PriceFixture::createTables();
        PriceFixture::master(1, QDate(2020, 1, 1), QStringLiteral("1"));
        ModelFixture::codeTable(QStringLiteral("visitTypes"), 5, {{"1", "Ravi", "", "1", "0", "0"}});
        PriceFixture::code(1, 2, 1, QStringLiteral("7010"), QStringLiteral("Plomm"), 2);
        PriceFixture::code(1, 2, 1, QStringLiteral("7020"), QStringLiteral("Juur"), 1);
        PriceFixture::price(1, QStringLiteral("7010"), 0, 10);
        PriceFixture::price(1, QStringLiteral("7020"), 0, 20);
        PriceFixture::link(QStringLiteral("7010"), 1);
        PriceFixture::link(QStringLiteral("7020"), 1);
        ToothVisitEditor::setTimeouts(3000, 1500);
        // The bill question after a save: no bill.
        VisitBilling::setQuestionRuns([this](QMessageBox *box) {
            billQuestions << box->text();
            return billAnswer;
        });
    }
    QStringList billQuestions;
    int billAnswer = 1;
    // The visit's doctor offers these profiles (codes joined by ",").
    void setDoctorProfiles(const QString &profiles)
    {
        Data::User doctor = Model::doctor(4, false);
        doctor.setParam(QStringLiteral("profile"), profiles);
        model->doctorListModel()->setUsers({doctor});
    }
    ~SaveLinked()
    {
        Notifier::setInstance(nullptr);
        ToothVisitEditor::setRemovalQuestion(nullptr);
        ToothVisitEditor::setTimeouts(10000, 5000);
        VisitBilling::setQuestionRuns(nullptr);
    }

    // The chart a save sent (request 12 adding the entry's teeth), once it has come; empty when none came.
    Data::ToothList savedChart()
    {
        const bool sent = LinkFixture::waitFor([&] {
            const QList<Data::Request> charts = link.server->requests(Data::ToothListType);
            return !charts.isEmpty() && charts.last().action() == 8;
        });
        return sent ? link.server->requests(Data::ToothListType).last().parameter(QStringLiteral("list")).value<Data::ToothList>()
                    : Data::ToothList();
    }

    // The card, its entries loaded.
    std::unique_ptr<ToothDialog> card()
    {
        auto opened = std::make_unique<ToothDialog>(savedVisit());
        opened->show();
        opened->form()->toothToolBox->setCurrentIndex(2);
        // The chart's answer too: arriving later it reloads the chart, and a test edits at once.
        if (!LinkFixture::waitFor([&] { return !opened->visitWidgets().isEmpty() && opened->missing().isEmpty(); }))
            qFatal("no entries");
        return opened;
    }

    // The entries of the diary block that shows the stored entry.
    QList<Data::ToothVisit> storedBlock(ToothDialog &card) const
    {
        for (ToothVisitWidget *block : card.visitWidgets()) {
            if (block->entries().first().id() == storedId)
                return block->entries();
        }
        return {};
    }

    QList<Data::ToothVisit> storedEntries()
    {
        Data::ToothVisitList list;
        link.server->run([&](DevServer &, Store &store) { list = storedToothEntries(store, PatientId); });
        return list;
    }
};

// The card's chart objects, positions 0 to 32.
struct SaveChart
{
    ToothDataList teeth;
    SaveChart()
    {
        for (quint8 position = 0; position <= 32; ++position) {
            auto *tooth = new Data::Tooth;
            tooth->setObjectId(position);
            teeth.insert(position, tooth);
        }
    }
    ~SaveChart() { qDeleteAll(teeth); }
};

template<typename T>
T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

QToolButton *toothButton(ToothDialog &card, int position)
{
    return card.findChild<QToolButton *>(QStringLiteral("toothButton_%1").arg(position));
}

// Picks an extraction (code 5328) in the entry's picker; its chart mark lands on the chosen teeth.
void pickExtraction(ToothVisitEditor *editor)
{
    PriceFixture::code(1, 2, 1, QStringLiteral("5328"), QStringLiteral("Eemaldamine"), 0);
    PriceFixture::price(1, QStringLiteral("5328"), 0, 25);
    PriceFixture::link(QStringLiteral("5328"), 1);
    WorkMaterialsView *picker = editor->picker();
    picker->updateWorkTypesView();
    QAbstractItemModel *listed = picker->codesView()->model();
    for (int row = 0; row < listed->rowCount(); ++row) {
        if (listed->index(row, 0).data().toString() == QLatin1String("5328"))
            picker->codesView()->selectionModel()->select(listed->index(row, 0),
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

int cachedEntries()
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM toothVisitMasterData WHERE patientID = ? AND deleted = 0"));
    query.addBindValue(PatientId);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

// The types of what went to the server from `from` on: requests as numbers, pushes as "push N".
QStringList wire(DevServerThread &server, int from, const QList<int> &types)
{
    QStringList seen;
    const QList<QVariant> all = server.received();
    for (int i = from; i < all.size(); ++i) {
        const QVariant &message = all.at(i);
        if (message.userType() == Data::ResponseMetaTypeId) {
            const int type = message.value<Data::Response>().type();
            if (types.contains(type))
                seen << QStringLiteral("push %1").arg(type);
        } else if (message.userType() == Data::RequestMetaTypeId) {
            const int type = message.value<Data::Request>().type();
            if (types.contains(type))
                seen << QString::number(type);
        }
    }
    return seen;
}

// A calendar beside the card: it shows the visit as `shown` holds it (not at all while its id is
// 0) and keeps what the card put in its cell.
struct CalendarBeside
{
    Data::Appoint shown;
    QList<Data::Appoint> cells;
    CardCalendar seam()
    {
        CardCalendar calendar;
        calendar.visit = [this](const Data::Appoint &visit) {
            return shown.appId() != 0 && shown.appId() == visit.appId() ? shown : Data::Appoint();
        };
        calendar.show = [this](const Data::Appoint &visit) { cells << visit; };
        return calendar;
    }
};

// The card's visit as another workstation's calendar left it while the card was open: moved to
// 11:15 with a comment of its own, in that status; stored at the stand-in.
Data::Appoint changeInCalendar(SaveLinked &l, quint8 status)
{
    Data::Appoint moved = savedVisit();
    moved.setAppStart(QTime(11, 15));
    moved.setAppLength(3);
    moved.setAppComment(QStringLiteral("Toodi edasi"));
    moved.setAppStatusId(status);
    l.link.server->run([&](DevServer &, Store &store) { storeAppointment(store, moved); });
    return moved;
}

Data::Appoint visitAtTheServer(SaveLinked &l)
{
    Data::Appoint stored;
    l.link.server->run([&](DevServer &, Store &store) { stored = storedAppointment(store, VisitId); });
    return stored;
}

Data::Bill openBillOfTheVisit()
{
    Data::Bill bill(4711);
    bill.setStatus(Data::BillStatus(4711, 1));
    return bill;
}

} // namespace

class TestVisitSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void checksStopTheSave()
    {
        SaveLinked l;
        auto card = l.card();
        ToothVisitEditor *editor = card->visitEditor();
        QVERIFY(card->editsVisits());
        card->addVisit();
        QVERIFY(editor->isVisible());
        auto *comment = child<QTextEdit>(editor, "visitAddComment");
        auto *profile = child<QComboBox>(editor, "visitProfile");
        QCOMPARE(profile->count(), 2); // V99 is never offered
        QCOMPARE(profile->currentText(), QStringLiteral("Hambaravi"));
        if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS")) {
            card->resize(1400, 900);
            card->grab().save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/visiteditor.png"));
        }

        // Nothing chosen, nothing written.
        comment->setPlainText(QStringLiteral("   "));
        QVERIFY(!editor->saveVisitList());
        QCOMPARE(l.notifier.texts.last(), QStringLiteral("Tühi visiit.\nValige töö ja materjal või sisestage kommentaar."));

        // Forbidden characters: a pictograph and an unassigned code point; declining keeps them.
        const QString typed = QStringLiteral("Valu ") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(" kadus")
                              + QChar(0x0378);
        comment->setPlainText(typed);
        QStringList asked;
        ToothVisitEditor::setRemovalQuestion([&](QMessageBox *box) {
            asked << box->text();
            return false;
        });
        QVERIFY(!editor->saveVisitList());
        QCOMPARE(asked, QStringList{"Märkuste/Kommentaaride väli sisaldab keelatud tähemärke.\nEemaldage keelatud tähemärgid"});
        QCOMPARE(comment->toPlainText(), typed);

        // Removed, the checks go on: a visit without a profile is refused.
        ToothVisitEditor::setRemovalQuestion([](QMessageBox *) { return true; });
        profile->setCurrentIndex(-1);
        QVERIFY(!editor->saveVisitList());
        QCOMPARE(comment->toPlainText(), QStringLiteral("Valu  kadus"));
        QCOMPARE(l.notifier.texts.last(), QStringLiteral("Palun kontrollige visiidi profiili või ravitüüpi!"));
        QVERIFY(l.link.server->pushedRecords(Data::ToothVisitType).isEmpty());
    }

    // A visit's block offers a further tooth in the tooth's own word; a second entry of a visit
    // that already has a general one needs a diagnosis or a tooth, and says so in that word; the
    // editor's "Saneeritud" has its hint.
    void secondEntryNeedsDiagnosisOrTooth()
    {
        SaveLinked l;
        l.link.server->run([](DevServer &, Store &store) {
            Data::ToothVisit general = storedEntry(0, 0);
            general.setRhkCode("CUSTOM");
            addToothEntry(store, general);
        });
        auto card = l.card();
        auto *addTooth = card->findChild<QPushButton *>(QStringLiteral("visitAddButton_%1").arg(VisitId));
        QVERIFY(addTooth);
        QCOMPARE(addTooth->text(), QStringLiteral("lisa hammas"));
        ToothVisitEditor *editor = card->visitEditor();
        card->addVisit();
        // "Saneeritud" says when to tick it.
        QCOMPARE(child<QLabel>(editor, "label_3")->text(), QStringLiteral("(märkida kui ravi lõpetatud)"));
        for (QToolButton *button : card->findChildren<QToolButton *>())
            if (button->objectName().startsWith(QLatin1String("toothButton_")))
                button->setChecked(false);
        auto *diagnosis = card->findChild<QWidget *>(QStringLiteral("visitDiagnoseEdit"));
        if (auto *line = qobject_cast<QLineEdit *>(diagnosis))
            line->clear();
        else if (auto *combo = qobject_cast<QComboBox *>(diagnosis))
            combo->setCurrentIndex(-1);
        child<QTextEdit>(editor, "visitAddComment")->setPlainText(QStringLiteral("Konsultatsioon"));
        QVERIFY(!editor->saveVisitList());
        QCOMPARE(l.notifier.texts.last(), QStringLiteral("Diagnoos ja hammas valimata"));
        QVERIFY(l.link.server->pushedRecords(Data::ToothVisitType).isEmpty());
    }

    // "Tühista" on a new entry or on a listed one opened for change: after a question when
    // something was typed, the diary and the chart are as before and nothing is sent but the log
    // line; declined, the entry stays open as it was.
    void undoRestoresTheDiary_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("undone");
        // Asked every time, also for an entry nobody touched.
        QTest::newRow("new entry, nothing typed, yes") << false << false << int(QMessageBox::Yes) << 1 << true;
        QTest::newRow("new entry, nothing typed, no") << false << false << int(QMessageBox::No) << 1 << false;
        QTest::newRow("new entry, typed, yes") << false << true << int(QMessageBox::Yes) << 1 << true;
        QTest::newRow("new entry, typed, no") << false << true << int(QMessageBox::No) << 1 << false;
        QTest::newRow("changed entry, typed, yes") << true << true << int(QMessageBox::Yes) << 1 << true;
    }

    void undoRestoresTheDiary()
    {
        QFETCH(bool, change);
        QFETCH(bool, typed);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(bool, undone);
        SaveLinked l;
        auto card = l.card();
        ToothVisitEditor *editor = card->visitEditor();
        const auto diary = [&card] {
            QStringList shown;
            for (ToothVisitWidget *block : card->visitWidgets()) {
                QStringList entries;
                for (const Data::ToothVisit &entry : block->entries())
                    entries << QStringLiteral("%1:%2:%3").arg(entry.id()).arg(entry.firstObject()).arg(entry.comment());
                shown << entries.join(QLatin1Char(',')) + (block->isVisibleTo(card.get()) ? QString() : QStringLiteral(" hidden"));
            }
            return shown;
        };
        ToothDataList teeth;
        for (AbstractToothScene *scene : card->findChildren<AbstractToothScene *>())
            if (teeth.isEmpty())
                teeth = scene->teeth();
        QVERIFY(teeth.contains(3));
        const auto chart = [&teeth] {
            QMap<int, QMap<quint16, quint8>> actions;
            for (auto it = teeth.cbegin(); it != teeth.cend(); ++it)
                actions.insert(it.key(), it.value()->sideActions());
            return actions;
        };
        const QStringList diaryBefore = diary();
        QVERIFY(!diaryBefore.isEmpty());
        const auto chartBefore = chart();
        auto *add = child<QPushButton>(card.get(), "visitAddButton");
        const bool addBefore = add->isEnabled();
        const int from = l.link.server->received().size();

        if (change)
            card->visitChangeClicked(card->visitWidgets().first()->entries());
        else
            card->addVisit();
        QVERIFY(editor->isVisible());
        auto *comment = child<QTextEdit>(editor, "visitAddComment");
        if (typed) {
            comment->setPlainText(QStringLiteral("Valu kadus"));
            // A code whose chart mark lands on the chosen tooth.
            toothButton(*card, 3)->setChecked(true);
            pickExtraction(editor);
            QVERIFY(chart() != chartBefore);
        }
        QStringList asked;
        Questions::setAsk([&](QWidget *, const QString &title, const QString &text, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton) {
            asked << title + QLatin1Char('|') + text;
            return QMessageBox::StandardButton(answer);
        });
        auto *undo = child<QPushButton>(editor, "visitUndo");
        QVERIFY(undo);
        QCOMPARE(undo->text(), QStringLiteral("Tühista"));
        undo->click();
        Questions::setAsk(Questions::Ask());
        QCOMPARE(asked.size(), questions);
        if (questions > 0)
            QCOMPARE(asked.first(), QStringLiteral("Visiidi tühistamine?|Kas soovite katkestada visiidi täitmise?"));
        if (!undone) {
            QVERIFY(editor->isVisible());
            QCOMPARE(comment->toPlainText(), typed ? QStringLiteral("Valu kadus") : QString());
            QCOMPARE(chart() != chartBefore, typed);
        } else {
            QVERIFY(!editor->isVisible());
            QVERIFY(card->form()->visitScroll->isVisible());
            QCOMPARE(diary(), diaryBefore);
            QCOMPARE(chart(), chartBefore);
            QCOMPARE(add->isEnabled(), addBefore);
        }
        // Only the log line went out: no entry, no chart, no bill.
        QStringList sent;
        const QList<QVariant> all = l.link.server->received();
        for (int i = from; i < all.size(); ++i) {
            const QVariant &message = all.at(i);
            const int type = message.userType() == Data::ResponseMetaTypeId ? message.value<Data::Response>().type()
                             : message.userType() == Data::RequestMetaTypeId ? message.value<Data::Request>().type()
                                                                             : -1;
            if (type != Data::LogMessageType)
                sent << QString::number(type);
        }
        QCOMPARE(sent, QStringList());
        QCOMPARE(l.storedEntries().size(), 1);
        // The server's log hears of the undo whatever the answer.
        QVERIFY(LinkFixture::waitFor([&] {
            int logged = 0;
            const QList<QVariant> received = l.link.server->received();
            for (int i = from; i < received.size(); ++i) {
                const QVariant &message = received.at(i);
                logged += message.userType() == Data::RequestMetaTypeId
                          && message.value<Data::Request>().type() == Data::LogMessageType
                          && message.value<Data::Request>().parameter(QStringLiteral("msg")).toString()
                                 == QLatin1String("Undo ToothDialog visitList");
            }
            return logged == 1;
        }));
    }

    // Teeth marked before the card's chart has come: the late chart keeps the marks, and the save sends them.
    void marksOutliveALateChart()
    {
        SaveLinked l;
        l.link.server->run([](DevServer &server, Store &) { server.hold(Data::ToothListType); });
        auto card = std::make_unique<ToothDialog>(savedVisit());
        card->show();
        card->form()->toothToolBox->setCurrentIndex(2);
        QVERIFY(LinkFixture::waitFor([&] { return !card->visitWidgets().isEmpty(); }));
        QVERIFY(!card->missing().isEmpty()); // the chart is still awaited
        ToothVisitEditor *editor = card->visitEditor();
        card->addVisit();
        toothButton(*card, 3)->setChecked(true);
        pickExtraction(editor);
        QVERIFY(editor->markedActions().contains(3));

        // The chart's answer arrives now and the chart is loaded again.
        Data::Response late{Data::Request(Data::ToothListType)};
        late.setStatus(Data::StatusSuccess);
        late.setData(QVariant::fromValue(Data::ToothList()));
        card->setToothList(late);
        l.link.server->run([](DevServer &server, Store &) { server.release(Data::ToothListType); });

        child<QPushButton>(editor, "visitSave")->click();
        QCOMPARE(l.notifier.texts, QStringList());
        const Data::ToothList sent = l.savedChart();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(int(sent.first().objectId()), 3);
        QCOMPARE(int(sent.first().sideAction(3, 0)), 3);
    }

    // A tooth made an implant in the entry asks for its number; the number typed goes to the
    // server with the entry's chart.
    void implantNumberTravelsWithTheChart()
    {
        SaveLinked l;
        auto card = l.card();
        ToothVisitEditor *editor = card->visitEditor();
        card->addVisit();
        toothButton(*card, 3)->click();
        pickExtraction(editor);
        auto *menu = card->findChild<ToothMenu *>();
        QVERIFY(menu->activeTooth());
        QCOMPARE(int(menu->activeTooth()->objectId()), 3);
        auto *box = card->findChild<QWidget *>(QStringLiteral("visitAddImpNumberBox"));
        QVERIFY(box->isHidden());
        menu->activeTooth()->setSideAction(9, 0, 1);
        menu->followVisitTooth(3);
        QVERIFY(!box->isHidden());
        card->findChild<QLineEdit *>(QStringLiteral("visitAddImpNumber"))->setText(QStringLiteral("IMP-1"));

        child<QPushButton>(editor, "visitSave")->click();
        QCOMPARE(l.notifier.texts, QStringList());
        const Data::ToothList sent = l.savedChart();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(int(sent.first().objectId()), 3);
        QCOMPARE(sent.first().additionalValue("impNumber").toString(), QStringLiteral("IMP-1"));
    }

    // The card's first list of entries answered late, after the doctor saved a new entry: the
    // saved entry stays in the diary and the cache.
    void savedEntryOutlivesALateList()
    {
        SaveLinked l;
        l.link.server->run([](DevServer &server, Store &) { server.keepNextAnswer(Data::ToothVisitType); });
        auto card = std::make_unique<ToothDialog>(savedVisit());
        card->show();
        card->form()->toothToolBox->setCurrentIndex(2);
        QVERIFY(LinkFixture::waitFor([&] { return card->missing().size() == 1; }));
        ToothVisitEditor *editor = card->visitEditor();
        card->addVisit();
        child<QTextEdit>(editor, "visitAddComment")->setPlainText(QStringLiteral("Hammas 36 valus"));
        toothButton(*card, 19)->setChecked(true);
        child<QPushButton>(editor, "visitSave")->click();
        QCOMPARE(l.notifier.texts, QStringList());
        QCOMPARE(l.storedEntries().size(), 2);
        QCOMPARE(cachedEntries(), 2);

        // The first list, read before the save, comes now; a round trip behind it has passed
        // once its answer is in.
        l.link.server->run([](DevServer &server, Store &) { server.sendKeptAnswers(); });
        QVERIFY(LinkFixture::roundTrip(l.link.socket.get()));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(cachedEntries(), 2);
        QCOMPARE(card->visitWidgets().size(), 2);
        QVERIFY(card->missing().isEmpty());
    }

    // Two teeth chosen while one entry is open: its deleted copy, then one new entry per tooth,
    // in the order the server expects.
    void saveReplacesTheEntryByOnePerTooth()
    {
        SaveLinked l;
        auto card = l.card();
        ToothVisitEditor *editor = card->visitEditor();
        const QList<Data::ToothVisit> open = l.storedBlock(*card);
        QCOMPARE(open.size(), 1);
        card->visitChangeClicked(open);
        QCOMPARE(editor->picker()->codes().value(1).size(), 1);
        QVERIFY(toothButton(*card, 11)->isChecked());
        toothButton(*card, 11)->setChecked(false);
        toothButton(*card, 3)->setChecked(true);
        toothButton(*card, 14)->setChecked(true);
        child<QTextEdit>(editor, "visitAddComment")->setPlainText(QStringLiteral("Kaks plommi"));
        // An extraction picked for the chosen teeth marks them on the chart.
        pickExtraction(editor);
        QCOMPARE(editor->picker()->codes().value(1).size(), 2);

        const int from = l.link.server->received().size();
        child<QPushButton>(editor, "visitSave")->click();
        QCOMPARE(l.notifier.texts, QStringList());
        const QList<int> types{Data::LogMessageType, Data::ClientAppointListType, Data::AppointType, Data::ToothVisitType,
                               Data::ToothListType};
        // The last log line and the chart travel after the save returned.
        QVERIFY(LinkFixture::waitFor([&] { return wire(*l.link.server, from, types).size() >= 7; }));
        QCOMPARE(wire(*l.link.server, from, types), (QStringList{"89", "25", "push 1", "push 17", "17", "89", "12"}));
        const QList<Data::Request> charts = l.link.server->requests(Data::ToothListType);
        QCOMPARE(charts.last().action(), 8);
        QList<int> marked;
        for (const Data::Tooth &tooth : charts.last().parameter(QStringLiteral("list")).value<Data::ToothList>()) {
            marked << tooth.objectId();
            QCOMPARE(int(tooth.sideAction(3, 0)), 3);
        }
        std::sort(marked.begin(), marked.end());
        QCOMPARE(marked, (QList<int>{3, 14}));
        const Data::ToothVisitList pushed =
            l.link.server->pushedRecords(Data::ToothVisitType).last().data().value<Data::ToothVisitList>();
        QCOMPARE(pushed.size(), 3);
        QVERIFY(pushed.at(0).deleted());
        QCOMPARE(pushed.at(0).id(), l.storedId);
        for (int i : {1, 2}) {
            QVERIFY(!pushed.at(i).deleted());
            QCOMPARE(pushed.at(i).id(), 0);
            QCOMPARE(pushed.at(i).objectList().size(), 1);
            QCOMPARE(pushed.at(i).toothList().size(), 1);
            QCOMPARE(pushed.at(i).comment(), QStringLiteral("Kaks plommi"));
            QCOMPARE(pushed.at(i).createdBy(), quint16(4));
            QCOMPARE(pushed.at(i).HKCodes().value(1).size(), 2);
        }
        QCOMPARE(pushed.at(1).firstObject(), quint8(3));
        QCOMPARE(pushed.at(2).firstObject(), quint8(14));
        QCOMPARE(pushed.at(1).appoint().appProfile(), QByteArray("A1"));

        // The stand-in gave the new entries ids and dropped the old one; the card shows them.
        const QList<Data::ToothVisit> stored = l.storedEntries();
        QCOMPARE(stored.size(), 2);
        for (const Data::ToothVisit &entry : stored)
            QVERIFY(entry.id() != 0 && entry.id() != l.storedId);
        QCOMPARE(cachedEntries(), 2);
        QVERIFY(!editor->isVisible());
        QVERIFY(!toothButton(*card, 3)->isChecked());
        // A patient of 45 without an Estonian code: straight to the sales bill's question.
        QCOMPARE(l.billQuestions, QStringList{"Kas soovite visiidi kohta koostada müügiarve?"});
    }

    // A save whose entries the server's list does not show, or that could not be sent, keeps
    // everything typed and leaves the cache as it was; a second click meanwhile starts nothing.
    void failedSaveLosesNothing()
    {
        SaveLinked l;
        auto card = l.card();
        ToothVisitEditor *editor = card->visitEditor();
        card->addVisit();
        auto *comment = child<QTextEdit>(editor, "visitAddComment");
        comment->setPlainText(QStringLiteral("Hammas 36 valus"));
        toothButton(*card, 19)->setChecked(true);
        const int before = cachedEntries();
        auto *save = child<QPushButton>(editor, "visitSave");

        l.link.server->run([](DevServer &server, Store &) { server.hold(Data::ToothVisitType); });
        bool during = false;
        QTimer::singleShot(100, editor, [&] {
            during = editor->saving() && !save->isEnabled();
            save->click();
            editor->saveVisit();
            editor->saveAddVisit();
        });
        save->click();
        QVERIFY(during);
        QCOMPARE(l.notifier.texts.last(), QStringLiteral("Salvestamine ebaõnnestus, sisestatud andmed on alles."));
        QCOMPARE(l.link.server->pushedRecords(Data::ToothVisitType).size(), 1);
        QCOMPARE(comment->toPlainText(), QStringLiteral("Hammas 36 valus"));
        QVERIFY(toothButton(*card, 19)->isChecked());
        QVERIFY(editor->isVisible());
        QCOMPARE(cachedEntries(), before);
        QVERIFY(save->isEnabled());
        l.link.server->run([](DevServer &server, Store &) { server.release(Data::ToothVisitType); });

        // Offline: nothing goes out, nothing is lost.
        l.link.server->run([](DevServer &server, Store &) { server.cutConnections(); });
        QVERIFY(LinkFixture::waitFor([&] { return l.link.socket->linkState() != Socket::Connected; }));
        save->click();
        QCOMPARE(l.notifier.texts.last(),
                 QStringLiteral("Ühendus Zuvelo serveriga katkenud!\nPalun kontrollige internetiühendust."));
        QCOMPARE(comment->toPlainText(), QStringLiteral("Hammas 36 valus"));
        QVERIFY(toothButton(*card, 19)->isChecked());
        QCOMPARE(cachedEntries(), before);
    }

    // A deletion counts once the server's list no longer holds the entry; another user's entry
    // is not the client's to delete.
    void deletion()
    {
        SaveLinked l;
        auto card = l.card();
        const QList<Data::ToothVisit> open = l.storedBlock(*card);
        const int before = cachedEntries();
        QVERIFY(card->visitEditor()->visitDeleteClicked(open));
        QCOMPARE(cachedEntries(), before - 1);
        QVERIFY(l.storedEntries().isEmpty() || l.storedEntries().first().id() != l.storedId);

        // An entry of another author stays, and the card says so.
        qint32 foreign = 0;
        l.link.server->run([&](DevServer &, Store &store) {
            Data::ToothVisit entry = storedEntry(12, 22);
            entry.setCreatedBy(9);
            foreign = addToothEntry(store, entry);
        });
        Data::ToothVisit theirs = storedEntry(12, 22);
        theirs.setId(foreign);
        theirs.setCreatedBy(9);
        QVERIFY(!card->visitEditor()->visitDeleteClicked({theirs}));
        QCOMPARE(l.notifier.texts.last(), QStringLiteral("Kustutamine ebaõnnestus, kanne on alles."));
        QCOMPARE(l.storedEntries().size(), 1);
    }

    // A further tooth of a listed visit: the visit's own teeth cannot be chosen again.
    void furtherToothOfAVisit()
    {
        SaveLinked l;
        auto card = l.card();
        ToothVisitWidget *block = nullptr;
        for (ToothVisitWidget *listed : card->visitWidgets())
            if (listed->entries().first().id() == l.storedId)
                block = listed;
        QVERIFY(block);
        QCOMPARE(block->form()->visitAddTooth->objectName(), QStringLiteral("visitAddButton_%1").arg(VisitId));
        block->form()->visitAddTooth->click();
        ToothVisitEditor *editor = card->visitEditor();
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->visitList().size(), 1);
        QCOMPARE(editor->visitList().first().appoint().appId(), quint32(VisitId));
        QCOMPARE(editor->visitList().first().firstTooth(), quint8(0));
        QVERIFY(!toothButton(*card, 11)->isEnabled());
        QVERIFY(toothButton(*card, 19)->isEnabled());
    }

    // "LISA uus kanne" starts the signed-in doctor's one entry of the card's visit: offered while
    // the diary holds none of the doctor's undeleted entries in that visit (another doctor's entry
    // there or the doctor's own in another visit do not count), refused once one is saved; a
    // further tooth of the visit is its own "lisa hammas".
    void newEntryOncePerDoctorAndVisit()
    {
        SaveLinked l;
        Data::Appoint colleagues = savedVisit();
        colleagues.setAppDoc(9);
        Data::Appoint earlier(VisitId - 1, SaveToday.addDays(-7), savedVisit().appPat(), 4);
        l.link.server->run([&](DevServer &, Store &store) {
            Data::ToothVisit theirs = storedEntry(12, 22);
            theirs.setAppoint(colleagues);
            theirs.setCreatedBy(9);
            addToothEntry(store, theirs);
            Data::ToothVisit before = storedEntry(13, 23);
            before.setAppoint(earlier);
            addToothEntry(store, before);
        });
        auto card = l.card();
        ToothVisitEditor *editor = card->visitEditor();
        auto *add = child<QPushButton>(card.get(), "visitAddButton");
        QTRY_COMPARE(card->visitWidgets().size(), 3);
        QVERIFY(!add->isEnabled());
        auto *addTooth = card->findChild<QPushButton *>(QStringLiteral("visitAddButton_%1").arg(VisitId));
        QVERIFY(addTooth && addTooth->isEnabled());

        // The doctor's entry deleted: the diary read again offers a new one.
        ToothVisitEditor::setRemovalQuestion([](QMessageBox *) { return true; });
        card->visitDeleteClicked(l.storedBlock(*card));
        QTRY_COMPARE(card->visitWidgets().size(), 2);
        QTRY_VERIFY(add->isEnabled());

        // Clicked, it is off while the entry is open, and stays off once the entry is saved.
        add->click();
        QVERIFY(editor->isVisible());
        QVERIFY(!add->isEnabled());
        child<QTextEdit>(editor, "visitAddComment")->setPlainText(QStringLiteral("Hammas 36 valus"));
        toothButton(*card, 19)->setChecked(true);
        child<QPushButton>(editor, "visitSave")->click();
        QTRY_VERIFY(!editor->isVisible());
        QTRY_COMPARE(card->visitWidgets().size(), 3);
        QVERIFY(!add->isEnabled());

        // A card opened afresh reads the same from the cache.
        card.reset();
        card = l.card();
        QVERIFY(!child<QPushButton>(card.get(), "visitAddButton")->isEnabled());
    }

    // Return in a field of the card that has no use for it (a line edit hands it on) presses none
    // of the card's buttons: the first of them is the printout, which a doctor typing a diagnosis
    // and pressing Return would get instead.
    void returnInAFieldPressesNoButton()
    {
        SaveLinked l;
        auto card = l.card();
        int printouts = 0;
        ToothDialog::setPrintChooserRun([&](ToothPrintDialog *) { ++printouts; });
        card->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(card.get()));
        card->addVisit();
        QVERIFY(card->visitEditor()->isVisible());
        int tried = 0;
        for (QLineEdit *field : card->findChildren<QLineEdit *>()) {
            if (!field->isVisible() || !field->isEnabled() || field->isReadOnly())
                continue;
            field->setFocus();
            if (!field->hasFocus())
                continue;
            ++tried;
            QTest::keyClick(field, Qt::Key_Return);
            QVERIFY2(printouts == 0, qPrintable(field->objectName()));
        }
        QVERIFY(tried >= 2);
        QVERIFY(card->isVisible());
        QVERIFY(card->visitEditor()->isVisible());
        ToothDialog::setPrintChooserRun({});
    }

    // A deleted entry's work leaves the chart of today with it.
    void deletionTakesTheWorkOffTheChart()
    {
        SaveLinked l;
        auto card = l.card();
        const QList<Data::ToothVisit> open = l.storedBlock(*card);
        QCOMPARE(open.size(), 1);
        const Data::ToothVisit entry = open.first();
        QVERIFY(entry.firstObject() != 0);
        const auto rows = [&entry] {
            QSqlQuery query;
            query.prepare(QStringLiteral("SELECT COUNT(*) FROM toothImageData WHERE patientID=? AND typeID=2 AND objectID=?"));
            query.addBindValue(PatientId);
            query.addBindValue(entry.firstObject());
            return query.exec() && query.next() ? query.value(0).toInt() : -1;
        };
        // The entry's extraction, as the chart's answer writes it.
        QSqlQuery insert;
        insert.prepare(QStringLiteral("INSERT INTO toothImageData (patientID, appID, appDoc, appDateTime, typeID, objectID, "
                                      "toothID, actionGroupID, sideID, actionID) VALUES (?,?,?,?,2,?,?,3,0,3)"));
        for (const QVariant &value : {QVariant(PatientId), QVariant(VisitId), QVariant(4),
                                      CacheSql::boundMoment(QDateTime(SaveToday, QTime(10, 30))),
                                      QVariant(entry.firstObject()), QVariant(entry.firstTooth())})
            insert.addBindValue(value);
        QVERIFY(insert.exec());
        card->updateScenes(2);
        ToothDataList teeth;
        for (AbstractToothScene *scene : card->findChildren<AbstractToothScene *>())
            if (teeth.isEmpty())
                teeth = scene->teeth();
        QVERIFY(teeth.value(entry.firstObject()));
        QCOMPARE(teeth.value(entry.firstObject())->sideAction(3, 0), quint8(3));

        card->visitDeleteClicked(open);
        QCOMPARE(rows(), 0);
        QCOMPARE(teeth.value(entry.firstObject())->sideAction(3, 0), quint8(0));
    }

    // No bill wanted and no bill of the day: the visit may become inactive in the calendar. It
    // goes out as the calendar shows it (a change made there stays), never over status 7; a card
    // without a calendar asks but changes nothing.
    void inactiveVisitWithoutBill()
    {
        SaveLinked l;
        l.link.server->run([](DevServer &server, Store &) { installAppointments(server); });
        l.link.host.serverValues.insert("Bills/notActive", true);
        l.billAnswer = 0;
        // The card closes itself after the answer.
        QPointer<ToothDialog> card = l.card().release();
        CalendarBeside calendar;
        card->setCalendar(calendar.seam());
        calendar.shown = changeInCalendar(l, 3);
        const int pushes = l.link.server->pushedRecords(Data::AppointType).size();
        card->billing()->setVisits({storedEntry(11, 21)}, savedVisit());
        card->billing()->offerInactiveVisit();
        QTRY_VERIFY(card.isNull());
        QCOMPARE(l.billQuestions, QStringList{"Kas muudame kalendris visiidi mitteaktiivseks?"});
        QVERIFY(LinkFixture::waitFor([&] { return l.link.server->pushedRecords(Data::AppointType).size() > pushes; }));
        const Data::Appoint pushed = l.link.server->pushedRecords(Data::AppointType).last().data().value<Data::Appoint>();
        QCOMPARE(pushed.appId(), VisitId);
        QCOMPARE(int(pushed.appStatusId()), 1);
        QCOMPARE(pushed.action(), 5);
        QCOMPARE(int(pushed.changedBy()), 4);
        QVERIFY(LinkFixture::roundTrip(l.link.socket.get()));
        const Data::Appoint stored = visitAtTheServer(l);
        QCOMPARE(int(stored.appStatusId()), 1);
        QCOMPARE(stored.appStart(), QTime(11, 15));
        QCOMPARE(stored.appComment(), QStringLiteral("Toodi edasi"));
        QCOMPARE(calendar.cells.size(), 1);
        QCOMPARE(int(calendar.cells.first().appStatusId()), 1);

        // A visit the calendar shows in status 7 is never changed.
        ToothDialog closed(savedVisit());
        CalendarBeside finished;
        closed.setCalendar(finished.seam());
        finished.shown = changeInCalendar(l, 7);
        const int before = l.link.server->pushedRecords(Data::AppointType).size();
        closed.billing()->setCalendarVisitStatus(5);
        QVERIFY(LinkFixture::roundTrip(l.link.socket.get()));
        QCOMPARE(l.link.server->pushedRecords(Data::AppointType).size(), before);
        QCOMPARE(int(visitAtTheServer(l).appStatusId()), 7);
        QVERIFY(finished.cells.isEmpty());

        // Without a calendar the question is asked, and nothing changes; the card stays.
        changeInCalendar(l, 3);
        l.billQuestions.clear();
        ToothDialog alone(savedVisit());
        alone.show();
        alone.billing()->setVisits({storedEntry(11, 21)}, savedVisit());
        alone.billing()->offerInactiveVisit();
        QCOMPARE(l.billQuestions, QStringList{"Kas muudame kalendris visiidi mitteaktiivseks?"});
        QVERIFY(LinkFixture::roundTrip(l.link.socket.get()));
        QCOMPARE(l.link.server->pushedRecords(Data::AppointType).size(), before);
        QCOMPARE(int(visitAtTheServer(l).appStatusId()), 3);
        QVERIFY(alone.isVisible());
    }

    // A bill made on the card sets its visit's status: on the visit as it is now, as the calendar
    // beside the card shows it or, when that shows another day, as the server holds it; never
    // over status 7, and not at all from a card without a calendar.
    void statusAfterABill_data()
    {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<int>("calendarStatus");
        QTest::addColumn<bool>("sent");
        QTest::newRow("calendar moved the visit") << "shows it" << 2 << true;
        QTest::newRow("calendar set status 7") << "shows it" << 7 << false;
        QTest::newRow("calendar on another day") << "another day" << 2 << true;
        QTest::newRow("another day, status 7") << "another day" << 7 << false;
        QTest::newRow("no calendar") << "none" << 2 << false;
    }
    void statusAfterABill()
    {
        QFETCH(QString, calendar);
        QFETCH(int, calendarStatus);
        QFETCH(bool, sent);
        SaveLinked l;
        l.link.server->run([](DevServer &server, Store &) { installAppointments(server); });
        ToothDialog card(savedVisit());
        CalendarBeside beside;
        if (calendar != QLatin1String("none"))
            card.setCalendar(beside.seam());
        const Data::Appoint moved = changeInCalendar(l, quint8(calendarStatus));
        if (calendar == QLatin1String("shows it"))
            beside.shown = moved;
        const int pushes = l.link.server->pushedRecords(Data::AppointType).size();
        card.billing()->updateCalendarFromBill(openBillOfTheVisit());
        QVERIFY(LinkFixture::roundTrip(l.link.socket.get()));
        QCOMPARE(l.link.server->pushedRecords(Data::AppointType).size(), pushes + (sent ? 1 : 0));
        const Data::Appoint stored = visitAtTheServer(l);
        QCOMPARE(int(stored.appStatusId()), sent ? 3 : calendarStatus);
        QCOMPARE(stored.appStart(), QTime(11, 15));
        QCOMPARE(int(stored.appLength()), 3);
        QCOMPARE(stored.appComment(), QStringLiteral("Toodi edasi"));
        QCOMPARE(stored.appDoc(), quint16(4));
        QCOMPARE(beside.cells.size(), sent && calendar == QLatin1String("shows it") ? 1 : 0);
    }

    // The e-health document kind of a saved entry follows its creator: "0" for a specialist of
    // the chart's kind or a creator who is no doctor, "2" for any other doctor and in the
    // specialist mode.
    void documentKindOfTheEntry_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("speciality");
        QTest::addColumn<bool>("specialtyMode");
        QTest::addColumn<QString>("edocType");
        QTest::newRow("general dentist") << int(Data::User::DoctorLevel) << "E300" << false << "2";
        QTest::newRow("doctor without speciality") << int(Data::User::DoctorLevel) << "" << false << "2";
        QTest::newRow("orthodontist") << int(Data::User::DoctorLevel) << "E450" << false << "0";
        QTest::newRow("periodontist") << int(Data::User::DoctorLevel) << "E430" << false << "0";
        QTest::newRow("reception") << int(Data::User::ReceptionLevel) << "" << false << "0";
        QTest::newRow("orthodontist, specialist mode") << int(Data::User::DoctorLevel) << "E450" << true << "2";
    }
    void documentKindOfTheEntry()
    {
        QFETCH(int, level);
        QFETCH(QString, speciality);
        QFETCH(bool, specialtyMode);
        QFETCH(QString, edocType);
        SaveLinked l;
        Data::User creator;
        creator.setId(4);
        creator.setLevel(level);
        creator.setFirstName(QStringLiteral("Juhan"));
        creator.setParam(QStringLiteral("profile"), QStringLiteral("A1,A36,V99"));
        if (!speciality.isEmpty())
            creator.setParam(QStringLiteral("speciality"), speciality);
        l.model->doctorListModel()->setUsers({creator});
        const auto specialties = ChartSession::instance().specialtiesEnabled;
        ChartSession::instance().specialtiesEnabled = [specialtyMode] { return specialtyMode; };
        auto card = l.card();
        const QList<Data::ToothVisit> open = l.storedBlock(*card);
        QCOMPARE(open.size(), 1);
        card->visitChangeClicked(open);
        ToothVisitEditor *editor = card->visitEditor();
        child<QTextEdit>(editor, "visitAddComment")->setPlainText(QStringLiteral("Kontroll"));
        if (specialtyMode) {
            // What a specialist's entry must carry besides.
            child<QTextEdit>(editor, "visitAnamnesisText")->setPlainText(QStringLiteral("Valu"));
            auto *statistic = card->findChild<QComboBox *>(QStringLiteral("visitDiagnoseEditAddl"));
            QVERIFY(statistic);
            statistic->setEditable(true);
            statistic->setEditText(QStringLiteral("+"));
        }
        child<QPushButton>(editor, "visitSave")->click();
        ChartSession::instance().specialtiesEnabled = specialties;
        QVERIFY2(l.notifier.texts.isEmpty(), qPrintable(l.notifier.texts.join(QLatin1Char('|'))));
        QVERIFY(LinkFixture::waitFor([&] { return !l.link.server->pushedRecords(Data::ToothVisitType).isEmpty(); }));
        const Data::ToothVisitList pushed =
            l.link.server->pushedRecords(Data::ToothVisitType).last().data().value<Data::ToothVisitList>();
        QStringList kinds;
        for (const Data::ToothVisit &entry : pushed)
            if (!entry.deleted())
                kinds << entry.mapValue(QStringLiteral("edocType"));
        QCOMPARE(kinds, QStringList{edocType});
    }

    // The doctor's newest entry lends its diagnoses, closed up over empty ones.
    void diagnosesCarriedOver()
    {
        SaveLinked l;
        l.link.host.serverValues.insert("Patient/dxRollfw", true);
        l.link.server->run([](DevServer &, Store &store) {
            QSqlQuery(store.database()).exec(QStringLiteral("UPDATE toothVisits SET deleted = 1"));
            Data::ToothVisit earlier = storedEntry(12, 22);
            earlier.setRhkCode(QByteArray());
            earlier.setMapValue(QStringLiteral("diag2"), QStringLiteral("K04.0"));
            earlier.setMapValue(QStringLiteral("desc2"), QStringLiteral("Pulpiit"));
            earlier.setMapValue(QStringLiteral("diag4"), QStringLiteral("K05.1"));
            earlier.setMapValue(QStringLiteral("diagA2"), QStringLiteral("+"));
            addToothEntry(store, earlier);
        });
        auto card = l.card();
        ToothVisitEditor *editor = card->visitEditor();
        const QList<ToothVisitEditor::Diagnosis> previous = editor->previousDiagnoses(4);
        QCOMPARE(previous.size(), 4);
        card->addVisit();
        const Data::ToothVisit started = editor->visitList().first();
        QCOMPARE(started.rhkCode(), QByteArray("K04.0"));
        QCOMPARE(started.rhkDescription(), QStringLiteral("Pulpiit"));
        QCOMPARE(started.mapValue(QStringLiteral("diag2")), QStringLiteral("K05.1"));
        QVERIFY(started.mapValue(QStringLiteral("diag4")).isNull());
        // An additional text goes with the place its diagnosis takes.
        QCOMPARE(started.mapValue(QStringLiteral("diagA1")), QStringLiteral("+"));
        QCOMPARE(editor->previousDiagnoses(9).size(), 0);
    }

    // Picked codes mark the chosen tooth: fillings on the sides that carry caries, an
    // extraction with the neighbours' bridge marks cleared.
    void chartMarksFromCodes()
    {
        CacheDatabase cache;
        SaveChart chart;
        Data::Tooth *tooth = chart.teeth.value(5);
        tooth->setSideAction(1, 2, 3);
        tooth->setSideAction(1, 4, 4);
        // Half a surface is a side of its own.
        tooth->setSideAction(1, 32, 5);
        ToothVisitEditor::markChart(chart.teeth, {5}, {"5422"}, {});
        QCOMPARE(tooth->sideAction(1, 2), quint8(0));
        QCOMPARE(tooth->sideAction(2, 2), quint8(1));
        QCOMPARE(tooth->sideAction(1, 4), quint8(4));
        QCOMPARE(tooth->sideAction(2, 4), quint8(0));
        QCOMPARE(tooth->sideAction(1, 32), quint8(0));
        QCOMPARE(tooth->sideAction(2, 32), quint8(1));
        // Not chosen: untouched.
        chart.teeth.value(6)->setSideAction(1, 2, 3);
        ToothVisitEditor::markChart(chart.teeth, {5}, {"5422"}, {});
        QCOMPARE(chart.teeth.value(6)->sideAction(1, 2), quint8(3));

        // Picking 5328 while dropping 5329 on a tooth marked 3 clears the mark.
        tooth->setSideAction(3, 0, 3);
        ToothVisitEditor::markChart(chart.teeth, {5}, {"5328"}, {"5329"});
        QCOMPARE(tooth->sideAction(3, 0), quint8(0));
        // Marked anew: the tooth's own marks below 17 go, the neighbours' bridge marks too.
        tooth->setSideAction(18, 0, 2);
        chart.teeth.value(3)->setSideAction(91, 0, 1);
        chart.teeth.value(7)->setSideAction(90, 0, 1);
        ToothVisitEditor::markChart(chart.teeth, {5}, {"5328"}, {});
        QCOMPARE(tooth->sideAction(3, 0), quint8(3));
        QCOMPARE(tooth->sideAction(2, 2), quint8(0));
        QCOMPARE(tooth->sideAction(18, 0), quint8(2));
        QCOMPARE(chart.teeth.value(3)->sideAction(91, 0), quint8(0));
        QCOMPARE(chart.teeth.value(7)->sideAction(90, 0), quint8(0));
        // At 30 and above only the lower neighbour; at 1 and 2 only the upper one.
        chart.teeth.value(32)->setSideAction(90, 0, 1);
        chart.teeth.value(28)->setSideAction(90, 0, 1);
        ToothVisitEditor::markChart(chart.teeth, {30}, {"5328"}, {});
        QCOMPARE(chart.teeth.value(32)->sideAction(90, 0), quint8(1));
        QCOMPARE(chart.teeth.value(28)->sideAction(90, 0), quint8(0));
        QVERIFY(ToothVisitEditor::listContains({"5422"}, {"5422", "52424"}));
        QVERIFY(!ToothVisitEditor::listContains({}, {"5422"}));
        QVERIFY(!ToothVisitEditor::listContains({"5422"}, {""}));
    }

    // A Fund profile brings the ordinary type and the Fund's codes; "5410" wants a profile the
    // doctor does not have, which leaves the profile alone.
    void profileAndTypeRules()
    {
        SaveLinked l;
        auto card = l.card();
        ToothVisitEditor *editor = card->visitEditor();
        card->addVisit();
        auto *profile = child<QComboBox>(editor, "visitProfile");
        auto *type = child<QComboBox>(editor, "visitType");
        QStringList types;
        for (int row = 0; row < type->count(); ++row)
            types << type->itemText(row);
        QCOMPARE(types, (QStringList{"Ravi", "Täiskasvanu"})); // 45 years: no children's type
        editor->picker()->changeServices(1);
        type->setCurrentIndex(1);
        profile->setCurrentIndex(profile->findText(QStringLiteral("Hambaravi TK")));
        QCOMPARE(type->currentText(), QStringLiteral("Ravi"));
        QCOMPARE(editor->picker()->page(), 0);
        editor->visitCodesView_changed(1, {"5410"}, {});
        QCOMPARE(profile->currentText(), QStringLiteral("Hambaravi TK"));
    }

    // A tooth the picked work takes out is counted out at once by the menu's indices.
    void markedWorkCountsInTheIndices()
    {
        SaveLinked l;
        auto card = l.card();
        ToothVisitEditor *editor = card->visitEditor();
        card->addVisit();
        auto *dmf = card->findChild<QLineEdit *>(QStringLiteral("formula_DMF"));
        QVERIFY(dmf);
        const QString before = dmf->text();
        toothButton(*card, 3)->setChecked(true);
        pickExtraction(editor);
        QVERIFY(dmf->text() != before);
    }

    // The picked work says what kind of visit it is, unless the clinic issues sleep-study referrals.
    void workChoosesProfileAndType_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("speciality");
        QTest::addColumn<bool>("polysomno");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("type");
        QTest::newRow("prosthetics") << 5 << "7010" << "" << false << "Proteetika" << "Proteesimine";
        QTest::newRow("prosthetics, other group") << 11 << "7010" << "" << false << "Proteetika" << "Proteesimine";
        QTest::newRow("orthodontics by an orthodontist") << 4 << "7010" << "E450" << false << "Ortodontia" << "Ravi";
        QTest::newRow("orthodontics by another doctor") << 4 << "7010" << "E300" << false << "Hambaravi" << "Ravi";
        // The children's type is not offered to the adult patient.
        QTest::newRow("children's code") << 1 << "5410" << "" << false << "Üldravi" << "Ravi";
        QTest::newRow("sleep-study clinic") << 5 << "5410" << "" << true << "Hambaravi" << "Ravi";
    }

    void workChoosesProfileAndType()
    {
        QFETCH(int, group);
        QFETCH(QString, code);
        QFETCH(QString, speciality);
        QFETCH(bool, polysomno);
        QFETCH(QString, profile);
        QFETCH(QString, type);
        SaveLinked l;
        l.setDoctorProfiles(QStringLiteral("A1,A66,A67,A68"));
        Data::User me = l.link.host.user();
        if (!speciality.isEmpty())
            me.setParam(QStringLiteral("speciality"), speciality);
        l.link.host.setUser(me);
        ModelFixture::codeTable(QStringLiteral("appProfiles"), 1,
                                {{"A1", "Hambaravi"}, {"A66", "Üldravi"}, {"A67", "Proteetika"}, {"A68", "Ortodontia"}});
        ModelFixture::codeTable(QStringLiteral("appTypes"), 1,
                                {{"1", "Ravi"}, {"4", "Laps"}, {"11", "Laste orto"}, {"31", "Proteesimine"}});
        l.link.host.serverValues.insert("Directive/polysomno", polysomno);
        auto card = l.card();
        ToothVisitEditor *editor = card->visitEditor();
        card->addVisit();
        QCOMPARE(child<QComboBox>(editor, "visitProfile")->currentText(), QStringLiteral("Hambaravi"));
        Data::BillRow row;
        row.setServiceCode(code.toUtf8());
        editor->picker()->setCodes({{quint8(group), Data::BillRowList{row}}});
        editor->visitCodesView_changed(uchar(group), {code}, {});
        QCOMPARE(child<QComboBox>(editor, "visitProfile")->currentText(), profile);
        QCOMPARE(child<QComboBox>(editor, "visitType")->currentText(), type);
    }

    // A card without the chart offers no teeth to an entry, whichever way it opens.
    void noTeethWithoutTheChart_data()
    {
        QTest::addColumn<bool>("chart");
        QTest::addColumn<bool>("change");
        QTest::newRow("chart, new entry") << true << false;
        QTest::newRow("no chart, new entry") << false << false;
        QTest::newRow("no chart, changed entry") << false << true;
    }

    void noTeethWithoutTheChart()
    {
        QFETCH(bool, chart);
        QFETCH(bool, change);
        SaveLinked l;
        const auto specialties = ChartSession::instance().specialtiesEnabled;
        ChartSession::instance().specialtiesEnabled = [chart] { return !chart; };
        auto card = l.card();
        if (change)
            card->visitChangeClicked(l.storedBlock(*card));
        else
            card->addVisit();
        ChartSession::instance().specialtiesEnabled = specialties;
        QVERIFY(card->visitEditor()->isVisible());
        auto *teeth = card->findChild<QWidget *>(QStringLiteral("visitAddTeethGroupBox"));
        QVERIFY(teeth);
        QCOMPARE(teeth->isHidden(), !chart);
    }

    // With the Fund's adult treatment benefit left, a picked benefit code makes the visit one of the benefit.
    void benefitVisitType_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("type");
        QTest::newRow("benefit code") << true << 40.0 << QStringLiteral("7010") << QStringLiteral("Täiskasvanu");
        QTest::newRow("benefit not offered") << false << 40.0 << QStringLiteral("7010") << QStringLiteral("Ravi");
        QTest::newRow("nothing left") << true << 0.0 << QStringLiteral("7010") << QStringLiteral("Ravi");
        QTest::newRow("no benefit code") << true << 40.0 << QStringLiteral("7020") << QStringLiteral("Ravi");
    }

    void benefitVisitType()
    {
        QFETCH(bool, offered);
        QFETCH(double, left);
        QFETCH(QString, code);
        QFETCH(QString, type);
        SaveLinked l;
        l.setDoctorProfiles(QStringLiteral("A66"));
        ModelFixture::codeTable(QStringLiteral("appProfiles"), 1, {{"A66", "Hambaravi"}});
        ModelFixture::codeTable(QStringLiteral("appTypes"), 1,
                                {{"1", "Ravi"}, {"3", "Vältimatu"}, {"33", "Täiskasvanu"}});
        l.link.host.serverValues.insert("Company/HKHyvitis", offered);
        auto card = l.card();
        ToothVisitEditor *editor = card->visitEditor();
        card->addVisit();
        auto *visitType = child<QComboBox>(editor, "visitType");
        QCOMPARE(child<QComboBox>(editor, "visitProfile")->currentText(), QStringLiteral("Hambaravi"));
        QCOMPARE(visitType->currentText(), QStringLiteral("Ravi"));
        editor->picker()->HKlimit(left, -1, QByteArray());
        editor->visitCodesView_changed(1, {code}, {});
        QCOMPARE(visitType->currentText(), type);
    }

    void assistantsOfAVisit()
    {
        SaveLinked l;
        auto card = l.card();
        const int before = l.link.server->pushedRecords(Data::ToothVisitTypeManager).size();
        card->setAssistantsToAppoint(int(VisitId), 0, 7);
        card->setAssistantsToAppoint(int(VisitId), 5, 7);
        QVERIFY(LinkFixture::waitFor([&] { return l.link.server->pushedRecords(Data::ToothVisitTypeManager).size() == before + 2; }));
        const QList<Data::Response> pushes = l.link.server->pushedRecords(Data::ToothVisitTypeManager);
        const Data::ToothVisit technicianOnly = pushes.at(before).data().value<Data::ToothVisitList>().first();
        QCOMPARE(technicianOnly.assistant(), quint16(7));
        QVERIFY(technicianOnly.mapValue(QStringLiteral("tId")).isNull());
        QCOMPARE(technicianOnly.mapValue(QStringLiteral("cBy")), QStringLiteral("4"));
        const Data::ToothVisit both = pushes.at(before + 1).data().value<Data::ToothVisitList>().first();
        QCOMPARE(both.assistant(), quint16(5));
        QCOMPARE(both.mapValue(QStringLiteral("tId")), QStringLiteral("7"));
    }

    // The compose button gathers the entries of its visit and doctor into the bill editor.
    void composeButtonBillsTheVisit()
    {
        SaveLinked l;
        ModelFixture::billEditorTables();
        BillDialog::setPatientWaitTimeout(200);
        l.link.server->run([](DevServer &server, Store &store) {
            installPatients(server);
            addToothEntry(store, storedEntry(12, 22));
        });
        auto card = l.card();
        QStringList editorRows;
        VisitBilling::setEditorRun([&](BillDialog *dialog) {
            QVERIFY(dialog->isConstructed());
            if (!qEnvironmentVariableIsEmpty("ZUVELO_SHOTS")) {
                dialog->show();
                dialog->grab().save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/composedbill.png"));
                card->grab().save(qEnvironmentVariable("ZUVELO_SHOTS") + QStringLiteral("/cardwithbill.png"));
            }
            for (const Data::BillRow &row : dialog->patientRows()->rows())
                editorRows << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(row.serviceCode()),
                                                            QString::fromLatin1(row.visitID()),
                                                            QString::fromLatin1(row.toothFormula()));
        });
        auto *compose = card->findChild<QPushButton *>(QStringLiteral("BillAddButton_%1_4").arg(VisitId));
        QVERIFY(compose);
        QVERIFY(compose->isEnabled());
        compose->click();
        VisitBilling::setEditorRun(nullptr);
        BillDialog::setPatientWaitTimeout(0);
        // Both entries of the visit, one sales row with the quantities added and both teeth.
        QCOMPARE(editorRows, QStringList{"7010 700 21,22"});
    }

    // A bill covering two visits: saved from one, both buttons show it; deleted, both go and the
    // bill list is asked for again.
    // The visit's open sales bill, stored without a diagnosis, opened to take the visit's rows:
    // the editor gets the bill with the entries' diagnosis.
    void openBillWithoutDiagnosesTakesTheEntries()
    {
        SaveLinked l;
        ModelFixture::billEditorTables();
        BillDialog::setPatientWaitTimeout(200);
        l.link.server->run([](DevServer &server, Store &) {
            installPatients(server);
            Data::Bill bill(990);
            bill.setPayor(Data::Bill::PatientPayor);
            bill.setStatus(Data::BillStatus(990, 1));
            bill.setPatient(savedVisit().appPat());
            Data::User doctor;
            doctor.setId(4);
            doctor.setLevel(Data::User::DoctorLevel);
            bill.setDoctor(doctor);
            bill.setBillStarted(SaveToday);
            Data::BillRow row;
            row.setServiceCode("7010");
            row.setAmount(1);
            row.setVisitID(QByteArray::number(VisitId));
            bill.setRows({row});
            BillBook::of(server)->put(bill);
        });
        auto card = l.card();
        // The card's bill list has the bill and its row of the visit.
        QTRY_VERIFY([] {
            QSqlQuery query;
            return query.exec(QStringLiteral("SELECT 1 FROM bills b JOIN bills_row r ON (b.id = r.billId) WHERE b.id = 990"))
                && query.next();
        }());
        QHash<quint8, Data::DiagnoseHash> diagnoses;
        quint32 opened = 0;
        VisitBilling::setEditorRun([&](BillDialog *dialog) {
            opened = dialog->bill().billId();
            diagnoses = dialog->bill().diagnoses();
        });
        l.billAnswer = 0;
        card->billing()->setVisits({storedEntry(11, 21)}, savedVisit());
        card->billing()->continueBillCheck(false, false, -1, -1, false);
        VisitBilling::setEditorRun(nullptr);
        BillDialog::setPatientWaitTimeout(0);
        QCOMPARE(opened, 990u);
        QCOMPARE(diagnoses.value(1).keys(), QList<QByteArray>{"K02.1"});
    }

    void billButtonsFollowTheirBill()
    {
        SaveLinked l;
        l.link.server->run([](DevServer &, Store &store) {
            Data::ToothVisit other = storedEntry(12, 22);
            Data::Appoint earlier = savedVisit();
            earlier.setAppId(701);
            earlier.setAppDate(SaveToday.addDays(-7));
            other.setAppoint(earlier);
            addToothEntry(store, other);
        });
        auto card = l.card();
        QVERIFY(LinkFixture::waitFor([&] { return card->visitWidgets().size() == 2; }));
        const QString name = QStringLiteral("BillButton_cash_4_880");
        for (ToothVisitWidget *block : card->visitWidgets()) {
            auto *button = new CashButton(block->form()->billsWidget);
            button->setObjectName(name);
            block->addBillButton(button);
        }
        Data::Bill bill(880);
        bill.setPayor(Data::Bill::PatientPayor);
        bill.setStatus(Data::BillStatus(880, 1));
        bill.setBillPrefix("A-");
        bill.setBillNo("12");
        bill.setAction(Data::BillChangeAction);
        card->billing()->showEditedBill(name, bill);
        for (ToothVisitWidget *block : card->visitWidgets())
            QCOMPARE(block->form()->billsWidget->findChild<QPushButton *>(name)->text(), QStringLiteral("müügi(avatud) #A-12"));

        const int lists = l.link.server->requests(Data::BillListType).size();
        bill.setAction(Data::BillDeletedAction);
        card->billing()->showEditedBill(name, bill);
        QTRY_VERIFY(card->findChildren<QPushButton *>(name).isEmpty());
        QVERIFY(LinkFixture::waitFor([&] { return l.link.server->requests(Data::BillListType).size() > lists; }));
        QCOMPARE(l.link.server->requests(Data::BillListType).last().parameter(QStringLiteral("id")).toUInt(), PatientId);
    }

    void visitTypesByAge_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<QStringList>("excluded");
        QTest::newRow("14") << 14 << QStringList{"3"};
        QTest::newRow("18") << 18 << QStringList{"13", "3"};
        QTest::newRow("19") << 19 << QStringList{"13"};
        QTest::newRow("20") << 20 << QStringList{"13", "10", "12"};
        QTest::newRow("21") << 21 << QStringList{"13", "10", "12", "4"};
        QTest::newRow("unknown") << 255 << QStringList{"3"};
    }
    void visitTypesByAge()
    {
        QFETCH(int, age);
        QFETCH(QStringList, excluded);
        QCOMPARE(ToothVisitEditor::excludedVisitTypes(quint8(age)), excluded);
    }
};

QTEST_MAIN(TestVisitSave)
#include "tst_visitsave.moc"
