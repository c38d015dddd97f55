// The whole program against the demo practice: a visit's status follows its bills as the calendar
// shows it. A sales bill saved open makes the visit's bill "being made"; one saved and left unpaid
// in the pay window, "not paid"; paid in two payments, "paid", not after the first; and the sales
// bill's editor opened on a paid visit and closed by the window's close button without saving
// leaves the visit as it was. Each status by its code on the server and by its name in the grid.

#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/app/mainwindow.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billsadminmodel.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/calendar/calendar.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/link/socket.h"
#include "client/src/payments/billpaydialog.h"
#include "data/core/money.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "devserver/payments.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

void statusPractice(DevServer &stand, Store &)
{
    installPatients(stand);
    installAppointments(stand);
    installAppointDetails(stand);
    installBills(stand);
    installBillEditorData(stand);
    installPayments(stand);
}

// What the user does in the modal windows an entry opens, one step at a time: each step is
// tried on the window in front until it says it is done. A step that opens another modal window
// clicks by a queued call, since the poll does not run again until its step returns.
class ModalSteps
{
public:
    using Step = std::function<bool(QWidget *front)>;

    explicit ModalSteps(QList<Step> steps) : m_steps(std::move(steps))
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget *front = QApplication::activeModalWidget();
            if (m_done < m_steps.size() && front && front->isVisible() && m_steps.at(m_done)(front))
                ++m_done;
        });
        m_poll.start();
    }
    bool finished() const { return m_done == m_steps.size(); }
    QByteArray done() const { return QByteArray::number(m_done) + " of " + QByteArray::number(m_steps.size()) + " steps done"; }

private:
    QList<Step> m_steps;
    int m_done = 0;
    QTimer m_poll;
};

BillDialog *editorIn(QWidget *front)
{
    return qobject_cast<BillDialog *>(front);
}

BillPayDialog *payWindowIn(QWidget *front)
{
    auto *pay = qobject_cast<BillPayDialog *>(front);
    auto *bills = pay ? pay->findChild<QTreeView *>(QStringLiteral("unpaidView")) : nullptr;
    return bills && bills->model() && bills->model()->rowCount() > 0 ? pay : nullptr;
}

// A row of the clinic's price in the sales bill's rows.
bool addRow(BillDialog *editor)
{
    BillsRowModel *rows = editor->patientRows();
    if (!rows)
        return false;
    Data::BillRow row;
    row.setServiceCode("5102");
    row.setServiceDesc(QStringLiteral("Plomb"));
    row.setAmount(1);
    row.setMultiplier1(1);
    row.setMultiplier2("1");
    row.setPrice(76.30);
    rows->appendRow(row);
    rows->recalcTotal();
    return true;
}

// The one bill of the list chosen alone, as the user clicks it.
bool chooseOnly(BillPayDialog *pay, quint32 billId)
{
    auto *view = pay->findChild<QTreeView *>(QStringLiteral("unpaidView"));
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->model()->index(row, BillsAdminModel::Id).data().toUInt() == billId) {
            view->selectionModel()->select(view->model()->index(row, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return true;
        }
    }
    return false;
}

void typeInto(QWidget *window, const char *name, const QString &text)
{
    auto *edit = window->findChild<QLineEdit *>(QLatin1String(name));
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestVisitStatus : public QObject
{
    Q_OBJECT

private slots:
    void statusFollowsTheVisitsBills();
};

void TestVisitStatus::statusFollowsTheVisitsBills()
{
    DemoSession session(&statusPractice);
    AppRun &run = *session.run;
    DevServerThread *server = session.server.get();
    QVERIFY(run->isInitialized());
    QVERIFY(logInToSession(run, QStringLiteral("mari")));
    BillPayDialog::setChoiceRun([](QWidget *, const QString &, const QString &, const QStringList &buttons) {
        return int(buttons.size()) - 1; // no printout
    });
    Calendar *calendar = run->sessionWindow()->form()->calendar;
    QTRY_VERIFY_WITH_TIMEOUT(!calendar->appointments().isEmpty(), 15000);
    // Two visits of two patients the grid shows, neither billed yet.
    QList<Data::Appoint> visits;
    for (const Data::Appoint &appoint : calendar->appointments()) {
        const bool otherPatient = visits.isEmpty() || visits.first().patientId() != appoint.patientId();
        if (appoint.patientId() != 0 && (appoint.appStatusId() == 1 || appoint.appStatusId() == 2) && otherPatient
            && calendar->calendarModel()->indexOf(appoint).isValid() && visits.size() < 2)
            visits << appoint;
    }
    QCOMPARE(visits.size(), 2);

    const auto stored = [server](quint32 id) {
        Data::Appoint found;
        server->run([&](DevServer &, Store &store) { found = storedAppointment(store, id); });
        return found;
    };
    // The status the server holds and its name where the grid shows the visit.
    const auto status = [&](const Data::Appoint &visit) {
        const int code = stored(visit.appId()).appStatusId();
        Data::Appoint shown;
        for (const Data::Appoint &appoint : calendar->appointments()) {
            if (appoint.appId() == visit.appId())
                shown = appoint;
        }
        const QString tip = calendar->calendarModel()->data(calendar->calendarModel()->indexOf(shown), Qt::ToolTipRole).toString();
        const QString name = tip.section(QStringLiteral("Staatus: "), 1).section(QLatin1Char('\n'), 0, 0);
        return QStringLiteral("%1 %2").arg(code).arg(name);
    };
    // The visit's bills the server holds, newest last.
    const auto billsOf = [server](const Data::Appoint &visit) {
        QList<Data::Bill> found;
        server->run([&](DevServer &stand, Store &) {
            for (const Data::Bill &bill : BillBook::of(stand)->bills()) {
                if (!bill.rows().isEmpty() && bill.rows().first().visitID().toUInt() == visit.appId())
                    found << bill;
            }
        });
        return found;
    };
    const auto entry = [calendar](const Data::Appoint &visit, const QString &text) {
        const QModelIndex cell = calendar->calendarModel()->indexOf(visit);
        calendar->setCurrentIndex(cell);
        std::unique_ptr<QMenu> menu(calendar->contextMenuFor(cell));
        for (QAction *action : menu->actions()) {
            if (action->text() == text && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        return false;
    };

    // A sales bill saved open: its bill is being made.
    {
        ModalSteps steps({[](QWidget *front) {
            BillDialog *editor = editorIn(front);
            if (!editor || !addRow(editor))
                return false;
            editor->form().billSave->click();
            editor->close();
            return true;
        }});
        QVERIFY(entry(visits.at(0), QStringLiteral("Müügiarve")));
        QVERIFY2(steps.finished(), steps.done().constData());
    }
    QCOMPARE(billsOf(visits.at(0)).size(), 1);
    QCOMPARE(billsOf(visits.at(0)).first().status().status(), 1);
    QTRY_COMPARE(status(visits.at(0)), QStringLiteral("3 Arve koostamisel"));

    // "Salvesta ja maksa", and the pay window left by "katkesta": made, not paid.
    const Data::Appoint paid = visits.at(1);
    {
        ModalSteps steps({[](QWidget *front) {
                              BillDialog *editor = editorIn(front);
                              if (!editor || !addRow(editor))
                                  return false;
                              // The pay window it opens runs modally: the click is not this step's to wait for.
                              QMetaObject::invokeMethod(editor->form().billApprovePay, &QAbstractButton::click, Qt::QueuedConnection);
                              return true;
                          },
                          [](QWidget *front) {
                              BillPayDialog *pay = payWindowIn(front);
                              if (!pay)
                                  return false;
                              pay->findChild<QToolButton *>(QStringLiteral("btnCancel"))->click();
                              return true;
                          }});
        // The editor closes itself once the pay window is done.
        QVERIFY(entry(paid, QStringLiteral("Müügiarve")));
        QTRY_VERIFY2(steps.finished(), steps.done().constData());
    }
    QCOMPARE(billsOf(paid).size(), 1);
    const Data::Bill bill = billsOf(paid).first();
    QCOMPARE(bill.status().status(), 2);
    QTRY_COMPARE(status(paid), QStringLiteral("4 Arve maksmata"));

    // Paid in two payments from the calendar's "Arve tasumine": 30.00 in cash first, which leaves
    // the bill unpaid, then the rest by card.
    const qint64 owed = Money::toCents(bill.billPatientPaid());
    QVERIFY(owed > 3000);
    QString afterFirst;
    {
        ModalSteps steps({[&](QWidget *front) {
                              BillPayDialog *pay = payWindowIn(front);
                              if (!pay || !chooseOnly(pay, bill.billId()))
                                  return false;
                              pay->findChild<QRadioButton *>(QStringLiteral("methodCash"))->click();
                              typeInto(pay, "patientAmount", QStringLiteral("30.00"));
                              pay->findChild<QToolButton *>(QStringLiteral("btnSave"))->click();
                              return true;
                          },
                          [&](QWidget *front) {
                              BillPayDialog *pay = payWindowIn(front);
                              if (!pay || pay->saving() || !chooseOnly(pay, bill.billId()))
                                  return false;
                              afterFirst = status(paid);
                              pay->findChild<QRadioButton *>(QStringLiteral("methodCard"))->click();
                              typeInto(pay, "patientAmount", Money::text(owed - 3000));
                              pay->findChild<QToolButton *>(QStringLiteral("btnSave"))->click();
                              return true;
                          },
                          [&](QWidget *front) {
                              BillPayDialog *pay = qobject_cast<BillPayDialog *>(front);
                              if (!pay || pay->saving())
                                  return false;
                              pay->findChild<QToolButton *>(QStringLiteral("btnCancel"))->click();
                              return true;
                          }});
        QVERIFY(entry(paid, QStringLiteral("Arve tasumine")));
        QTRY_VERIFY2(steps.finished(), steps.done().constData());
    }
    QCOMPARE(afterFirst, QStringLiteral("4 Arve maksmata"));
    QTRY_COMPARE(billsOf(paid).first().status().status(), 5);
    QTRY_COMPARE(status(paid), QStringLiteral("5 Arve tasutud"));

    // The sales bill's editor on the paid visit, closed by its title bar's button unsaved.
    {
        ModalSteps steps({[](QWidget *front) {
            BillDialog *editor = editorIn(front);
            if (!editor || !editor->windowHandle())
                return false;
            QCloseEvent close;
            QApplication::sendEvent(editor->windowHandle(), &close);
            return true;
        }});
        QVERIFY(entry(paid, QStringLiteral("Müügiarve")));
        QVERIFY2(steps.finished(), steps.done().constData());
    }
    QCOMPARE(billsOf(paid).size(), 1);
    // What the program sent before is handled before a later request is answered.
    Data::Request barrier(Data::BillListType, QString());
    barrier.setParameter(QStringLiteral("billId"), bill.billId());
    QCOMPARE(Socket::instance()->wait(barrier, 5000).status(), Data::StatusSuccess);
    QCOMPARE(status(paid), QStringLiteral("5 Arve tasutud"));
    BillPayDialog::setChoiceRun({});
}

// The test makes the one application object itself.
QTEST_APPLESS_MAIN(TestVisitStatus)
#include "tst_visitstatus.moc"
