// The patient search: when it starts, the pop-up list and its commands, the search line and
// the search dialog.

#include "client/src/patients/patientlistview.h"
#include "client/src/patients/searchpatient.h"
#include "client/src/patients/searchpatientedit.h"
#include "data/stream/requesttype.h"
#include "tests/patients/patientsfixture.h"
#include "tests/support/signallog.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Ends the typing delay at once instead of waiting it out. The signal timeout is private to
// QTimer, hence the call by name; the direct connection runs the search before fire() returns, so
// callers can read the results on the next line. A failed check here leaves only this function,
// while the calling test goes on.
void fire(QTimer *timer)
{
    QVERIFY(timer->isActive());
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

// Two patients named Tamm and one Saar, at depth 1 as a search answer gives them. Mari comes first
// here but second in the sorted list, and is the only one with a phone; the tests below rely on
// both.
Data::PatientList localPatients()
{
    Data::Patient mari = demoPatient(7, QStringLiteral("Mari"), QStringLiteral("Tamm"), "49403136526", 1);
    mari.setCell("+372 5123 4567");
    return {mari, demoPatient(8, QStringLiteral("Grete"), QStringLiteral("Tamm"), "61204290002", 1),
            demoPatient(9, QStringLiteral("Jüri"), QStringLiteral("Saar"), "38001085718", 1)};
}

} // namespace

// The usual course of a test: put patients into the cache, give the list or the search line its
// terms, fire the timer and read the result rows. The list, the search line and the dialog all
// expose their patient search, and its timer starts the look-up in each. Without a server the rows
// come from the cache alone.
class TestPatientSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void thresholds_data()
    {
        // A search needs one term that is long enough: 2 letters of a name, 5 characters of a code
        // or 4 of a phone. Each limit is tested with a length just below it and one exactly at it.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("scheduled");
        QTest::newRow("nothing") << "" << "" << "" << "" << false;
        QTest::newRow("first name of 1") << "M" << "" << "" << "" << false;
        QTest::newRow("first name of 2") << "Ma" << "" << "" << "" << true;
        QTest::newRow("last name of 1") << "" << "T" << "" << "" << false;
        QTest::newRow("last name of 2") << "" << "Ta" << "" << "" << true;
        QTest::newRow("code of 4") << "" << "" << "4940" << "" << false;
        QTest::newRow("code of 5") << "" << "" << "49403" << "" << true;
        QTest::newRow("phone of 3") << "" << "" << "" << "512" << false;
        QTest::newRow("phone of 4") << "" << "" << "" << "5123" << true;
        // Lengths are not added up: four terms, each one short of its limit, still start nothing.
        QTest::newRow("all short") << "M" << "T" << "4940" << "512" << false;
    }

    void thresholds()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, code);
        QFETCH(QString, phone);
        QFETCH(bool, scheduled);
        PatientsFixture f(false);
        // Declared before the view that has it as parent. Locals are destroyed in reverse order,
        // so the view goes first; the other way round, the owner would delete a child that lives
        // on the stack.
        QWidget owner;
        PatientListView view(false, &owner);
        QTimer *timer = view.patientSearch()->timer();
        // Half a second of quiet after the last change of terms, and a single shot, so one pause
        // in typing gives one search.
        QCOMPARE(timer->interval(), 500);
        QVERIFY(timer->isSingleShot());
        view.setSearch(first, last, code, phone);
        QCOMPARE(timer->isActive(), scheduled);
    }

    void shortTermsStopThePendingSearchAndHide()
    {
        PatientsFixture f(false);
        f.patients()->insertPatients(localPatients());
        QWidget owner;
        // The owner is shown because this test checks whether the list, its child, is visible.
        owner.show();
        PatientListView view(false, &owner);
        view.search(QString(), QStringLiteral("Tamm"), QString(), QString());
        fire(view.patientSearch()->timer());
        QVERIFY(view.isVisible());
        QCOMPARE(view.model()->rowCount(), 2);
        // The first result is made current by itself, so Enter can choose it without an arrow key.
        QCOMPARE(view.currentIndex().row(), 0);

        view.search(QString(), QStringLiteral("Tamme"), QString(), QString());
        // Checked here so that the stopped timer two lines below can only be the work of the short
        // term.
        QVERIFY(view.patientSearch()->timer()->isActive());
        // Back to one letter, which is under the limit: the pending search for "Tamme" must not
        // run later, and the old rows must not stay on screen for a term that no longer matches
        // them.
        view.search(QString(), QStringLiteral("T"), QString(), QString());
        QVERIFY(!view.patientSearch()->timer()->isActive());
        QVERIFY(!view.isVisible());
    }

    // A surname of 2000 letters is stored whole but elided in its column: the other columns stay
    // in the list, and each header has room of its own.
    void longTextsAreElidedInTheirColumn()
    {
        PatientsFixture f(false);
        Data::PatientList patients = localPatients();
        // The name begins with "Tamm", so the search finds it as a third row, and its 2009 letters
        // would stretch a column sized to its contents across many screens.
        patients << demoPatient(10, QStringLiteral("Mari"), QStringLiteral("Tammeväli") + QString(2000, QLatin1Char('x')),
                                "49403136526", 1);
        f.patients()->insertPatients(patients);
        QWidget owner;
        owner.resize(800, 40);
        owner.show();
        PatientListView view(false, &owner);
        view.search(QString(), QStringLiteral("Tamm"), QString(), QString());
        fire(view.patientSearch()->timer());
        QVERIFY(view.isVisible());
        QCOMPARE(view.model()->rowCount(), 3);
        QHeaderView *header = view.horizontalHeader();
        // The list keeps to a screen's width, the long name's column to a name's width.
        QVERIFY2(view.width() < 1000, qPrintable(QString::number(view.width())));
        QVERIFY2(header->sectionSize(0) < 400, qPrintable(QString::number(header->sectionSize(0))));
        const QFontMetrics metrics = header->fontMetrics();
        for (int column = 0; column < view.model()->columnCount(); ++column) {
            const QString title = view.model()->headerData(column, Qt::Horizontal).toString();
            // The section must be wider than its title by more than 8 pixels, so a title is not
            // squeezed when the long name takes up space.
            QVERIFY2(header->sectionSize(column) > metrics.horizontalAdvance(title) + 8, qPrintable(title));
        }
        QCOMPARE(view.textElideMode(), Qt::ElideRight);
    }

    void selectCommandHandsThePatientOver()
    {
        PatientsFixture f(false);
        f.patients()->insertPatients(localPatients());
        QWidget owner;
        owner.show();
        PatientListView view(false, &owner);
        SignalLog selected(&view, &PatientListView::selected);
        SignalLog closed(&view, &PatientListView::closed);
        // Typed in small letters, while the stored name is "Tamm": the search ignores case.
        view.setSearch(QString(), QStringLiteral("tamm"), QString(), QString());
        fire(view.patientSearch()->timer());
        // Grete before Mari.
        view.setCurrentIndex(view.model()->index(1, 0));
        // The command acts on the current row. It sends the patient with the signal selected and
        // then hides the list.
        view.action_triggered(PatientListView::Select);
        QCOMPARE(selected.count(), 1);
        // The log keeps the arguments as QVariants; the first argument of the first signal is the
        // patient.
        QCOMPARE(selected.at(0).at(0).value<Data::Patient>().id(), 7u);
        QVERIFY(!view.isVisible());
        // Only the least number is fixed, since the test leaves open how many times a single
        // closing is reported.
        QVERIFY(closed.count() >= 1);

        // Enter chooses as well.
        view.setSearch(QString(), QStringLiteral("saar"), QString(), QString());
        fire(view.patientSearch()->timer());
        // No row is chosen by hand this time: Enter takes the first one, which the search made
        // current.
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(selected.count(), 2);
        QCOMPARE(selected.at(1).at(0).value<Data::Patient>().id(), 9u);
    }

    // The push goes to the patient model only, never to the view. That the open list changes shows
    // that it follows the model.
    void pushedPatientUpdatesTheOpenList()
    {
        PatientsFixture f(false);
        f.patients()->insertPatients(localPatients());
        QWidget owner;
        owner.show();
        PatientListView view(false, &owner);
        view.setSearch(QString(), QStringLiteral("tamm"), QString(), QString());
        fire(view.patientSearch()->timer());
        Data::Patient changed = localPatients().first();
        changed.setCell("+372 5000 1111");
        Data::Response push(Data::PatientBroadcastType);
        push.setAction(Data::ChangeAction);
        push.setData(QVariant::fromValue(changed));
        f.patients()->update(push);
        // The row is looked up by id, because the list has an order of its own in which Mari is
        // not first.
        const int row = view.patientSearch()->results()->rowOf(7);
        QCOMPARE(view.model()->index(row, PatientTableModel::Cell).data().toString(), QStringLiteral("+372 5000 1111"));
        // The same message with another action: the patient inside now names the row to remove,
        // and Grete remains.
        push.setAction(Data::DeleteAction);
        f.patients()->update(push);
        QCOMPARE(view.model()->rowCount(), 1);
    }

    void serverAnswerJoinsTheList()
    {
        // With a server and nothing put into the cache, so the two rows below can only come from
        // the server's answer.
        PatientsFixture f(true);
        QWidget owner;
        owner.show();
        PatientListView view(false, &owner);
        view.setSearch(QString(), QStringLiteral("tamm"), QString(), QString());
        fire(view.patientSearch()->timer());
        // The local search ends inside fire(), but the answer arrives later through the event
        // loop, hence the wait.
        QVERIFY(LinkFixture::waitFor([&] { return view.model()->rowCount() == 2; }));
        QVERIFY(view.isVisible());
        const Data::Request request = f.link->server->requests(Data::PatientListType).last();
        const auto filters = request.parameter(QStringLiteral("filters")).value<Data::PatientFilters>();
        // The term is sent as it was typed; matching it in any case is left to the receiving side.
        QCOMPARE(filters.value(QStringLiteral("lastName")), QStringLiteral("tamm"));
        // Both patients are called Tamm, so the first name decides the order.
        QCOMPARE(view.model()->index(0, PatientTableModel::FirstName).data().toString(), QStringLiteral("Grete"));
        QCOMPARE(view.model()->index(1, PatientTableModel::FirstName).data().toString(), QStringLiteral("Mari"));
        // The answer went into the cache's table as well.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM PatientList")).toInt(), 2);
    }

    void searchLine()
    {
        PatientsFixture f(false);
        f.patients()->insertPatients(localPatients());
        QWidget window;
        SearchPatientEdit edit(&window);
        window.show();
        SignalLog selected(&edit, &SearchPatientEdit::selected);
        // Words are read last name first: "tamm" leaves Mari and Grete, and "gr" as the start of a
        // first name leaves Grete.
        QTest::keyClicks(&edit, QStringLiteral("tamm gr"));
        fire(edit.listView()->patientSearch()->timer());
        QCOMPARE(edit.listView()->model()->rowCount(), 1);
        // The key goes to the line and not to the list, and the line passes the choice on.
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(edit.patient().id(), 8u);
        // The typed text is replaced by the full name, last name first.
        QCOMPARE(edit.text(), QStringLiteral("Tamm Grete"));
        // Typing over the choice forgets it.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.patient().id(), 0u);

        // The line shows complete records: a listed one is read again (here: no server).
        edit.selectPatient(9);
        QCOMPARE(edit.patient().id(), 0u);
        // The same patient at depth 2 replaces the shallow copy, and the same call now succeeds
        // from the cache.
        f.patients()->remember(demoPatient(9, QStringLiteral("Jüri"), QStringLiteral("Saar"), "38001085718", 2));
        edit.selectPatient(9);
        QCOMPARE(edit.patient().id(), 9u);
        QCOMPARE(edit.text(), QStringLiteral("Saar Jüri"));
        // Id 0 clears the choice.
        edit.selectPatient(0);
        QCOMPARE(edit.patient().id(), 0u);

        // Digits search by personal code.
        edit.clear();
        // Five digits, the least a code search accepts. A line that read them as a name would not
        // find patient 9.
        QTest::keyClicks(&edit, QStringLiteral("38001"));
        fire(edit.listView()->patientSearch()->timer());
        QCOMPARE(edit.listView()->model()->rowCount(), 1);
        QCOMPARE(edit.listView()->currentPatient().id(), 9u);
    }

    void searchDialogPurposes_data()
    {
        // The dialog is given the same title and button text in each row. Purposes 0 and 2 show
        // texts of their own, and only purpose 5 shows the given ones.
        QTest::addColumn<int>("purpose");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::newRow("e-health") << 0 << "Digilugu" << "Digilugu päringusse";
        QTest::newRow("adding a visit") << 2 << "Visiidi lisamine" << "Lisa visiit";
        QTest::newRow("given texts") << 5 << "Aegade broneerimine" << "Broneeri";
    }

    void searchDialogPurposes()
    {
        QFETCH(int, purpose);
        QFETCH(QString, title);
        QFETCH(QString, button);
        PatientsFixture f(false);
        f.patients()->insertPatients(localPatients());
        SearchPatient dialog;
        QString shownTitle;
        QString shownButton;
        // execFor() does not return until the dialog is closed, so the steps are queued beforehand
        // and run once the dialog's own event loop starts. The lambda may use the locals by
        // reference, since the test stays in execFor() meanwhile.
        QTimer::singleShot(0, &dialog, [&] {
            shownTitle = dialog.windowTitle();
            // If no button bears the expected text, shownButton stays empty and the comparison
            // after the dialog fails.
            for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
                if (b->text() == button)
                    shownButton = b->text();
            }
            QTest::keyClicks(dialog.searchLine(), QStringLiteral("saar"));
            fire(dialog.patientSearch()->timer());
            QTest::keyClick(dialog.list(), Qt::Key_Down);
            // For this purpose alone a picture of the dialog is saved beside the test program; no
            // check depends on it.
            if (purpose == SearchPatient::AddVisit)
                dialog.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("searchpatient.png")));
            // Accepting takes the list's current patient, Jüri Saar, as the choice.
            dialog.accept();
        });
        QCOMPARE(dialog.execFor(purpose, QStringLiteral("Aegade broneerimine"), QStringLiteral("Broneeri")),
                 int(SearchPatient::Chosen));
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownButton, button);
        QCOMPARE(dialog.choice(), int(SearchPatient::Chosen));
        QCOMPARE(dialog.result(), 2); // the callers read the dialog's result too
        QCOMPARE(dialog.patient().id(), 9u);
    }

    // Each column's title stands over its values, the last column's too: a title centred in a
    // stretched last section sits far right of the numbers under it, beside an empty stretch
    // that looks like a column of its own.
    void titlesStandOverTheirValues()
    {
        PatientsFixture f(false);
        f.patients()->insertPatients(localPatients());
        SearchPatient dialog;
        dialog.show();
        // Section positions and pictures are of use only when the window is on screen and laid
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(dialog.searchLine(), QStringLiteral("tamm"));
        fire(dialog.patientSearch()->timer());
        QTableView *list = dialog.list();
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->headerData(PatientTableModel::Cell, Qt::Horizontal).toString(), QStringLiteral("Mobiil"));
        // Mari's row is the one measured, since she alone has a phone and so a value in the column
        // "Mobiil".
        const int mari = dialog.patientSearch()->results()->rowOf(7);
        QCOMPARE(list->model()->index(mari, PatientTableModel::Cell).data().toString(), QStringLiteral("+372 5123 4567"));
        // Lets pending layout and painting finish before the two pictures are taken.
        QApplication::processEvents();
        QHeaderView *header = list->horizontalHeader();
        // The header and the cells are grabbed separately, but a column's left edge and width,
        // read from the header, serve for both pictures.
        const QImage titles = header->grab().toImage();
        const QImage cells = list->viewport()->grab().toImage();
        // The first dark pixel from the left within a column's span: where its text begins.
        const auto inkFrom = [](const QImage &image, int left, int width, int top, int height) {
            for (int x = left; x < left + width && x < image.width(); ++x) {
                for (int y = top; y < top + height && y < image.height(); ++y) {
                    if (qGray(image.pixel(x, y)) < 100)
                        return x;
                }
            }
            return -1;
        };
        const int top = list->rowViewportPosition(mari);
        const int rowHeight = list->rowHeight(mari);
        // Titles and values may begin at slightly different places because of margins and letter
        // shapes; the width of one M is accepted.
        const int slack = list->fontMetrics().horizontalAdvance(QLatin1Char('M'));
        for (int column = 0; column < PatientTableModel::ColumnCount; ++column) {
            // A column without a value has nothing to line up with its title.
            if (list->model()->index(mari, column).data().toString().isEmpty())
                continue;
            const int left = header->sectionViewportPosition(column);
            const int width = header->sectionSize(column);
            // Clear of the lines between sections.
            const int title = inkFrom(titles, left + 2, width - 4, 2, titles.height() - 4);
            const int value = inkFrom(cells, left + 2, width - 4, top + 1, rowHeight - 2);
            // Rules out -1 first; two missing texts would otherwise be equal and pass as aligned.
            QVERIFY2(title >= 0 && value >= 0, qPrintable(QString::number(column)));
            QVERIFY2(qAbs(title - value) <= slack,
                     qPrintable(QStringLiteral("column %1: title at %2, value at %3").arg(column).arg(title).arg(value)));
        }
    }

    // One dialog goes through its outcomes in turn, which also shows that a result does not linger
    // into the next run. Callers may read either the choice or the dialog's result: 0 before any
    // choice, 1 for a new client, 2 for a chosen patient and 3 for a cancelled dialog.
    void searchDialogOutcomes()
    {
        PatientsFixture f(false);
        SearchPatient dialog;
        // Cancelled.
        QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
        QCOMPARE(dialog.execFor(SearchPatient::AddVisit, QString(), QString()), int(SearchPatient::Cancelled));
        QCOMPARE(dialog.result(), 3);
        // Add a new client from the typed code.
        QTimer::singleShot(0, &dialog, [&] {
            QTest::keyClicks(dialog.searchLine(), QStringLiteral("49403136526"));
            for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
                // The button for a new client is found by its text and clicked, which ends the
                // dialog with the typed text as the only source for the patient.
                if (b->text() == QLatin1String("Lisa uus klient"))
                    b->click();
            }
        });
        QCOMPARE(dialog.execFor(SearchPatient::AddVisit, QString(), QString()), int(SearchPatient::AddNew));
        QCOMPARE(dialog.result(), 1);
        Data::Patient typed = dialog.patient();
        // Id 0 marks a patient who is not stored yet.
        QCOMPARE(typed.id(), 0u);
        QCOMPARE(typed.patientCode(), QByteArray("49403136526"));
        // Read from the code 49403136526: the first digit, 4, gives the century and the gender,
        // and the next six, 940313, give 13 March 1994.
        QCOMPARE(typed.birthDate(), QDate(1994, 3, 13));
        QCOMPARE(typed.gender(), quint8(1));
        // Names typed last name first.
        dialog.reset();
        QCOMPARE(dialog.choice(), int(SearchPatient::NoChoice));
        QCOMPARE(dialog.result(), 0);
        QVERIFY(dialog.searchLine()->text().isEmpty());
        QVERIFY(!dialog.isVisible());
        // Set without opening the dialog or running a search: with no one chosen, patient() reads
        // the line as it stands.
        dialog.searchLine()->setText(QStringLiteral("kuusk mari-liis"));
        typed = dialog.patient();
        QCOMPARE(typed.lastName(), QStringLiteral("Kuusk"));
        // Each part of a hyphenated name gets its capital, so "mari-liis" becomes "Mari-Liis".
        QCOMPARE(typed.firstName(), QStringLiteral("Mari-Liis"));
        QVERIFY(typed.patientCode().isEmpty());
    }
};

// The tests show windows and send keys, so they need the application object that this macro
// creates before it runs them.
QTEST_MAIN(TestPatientSearch)
#include "tst_patientsearch.moc"
