#pragma once

// The treatment card in the whole program: the stand-in as far as the card and its bills ask it,
// a visit's card opened on its diary, and work codes picked in an entry.

#include "tests/app/apptesting.h"

#include "client/src/kit/notifier.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/toothvisiteditor.h"
#include "client/src/tooth/workmaterialsview.h"
#include "devserver/appointdetails.h"
#include "devserver/billeditor.h"
#include "devserver/bills.h"
#include "devserver/toothentries.h"
#include "devserver/treatment.h"

#include <QPointer>
#include <QPushButton>
#include <QToolBox>
#include <QTreeView>

// The demo practice with the card's requests answered and years of demo treatment; `more` adds
// to it on the server's thread.
inline std::function<void(Socket *)> cardPracticeStart(std::unique_ptr<DevServerThread> &server,
                                                      const std::function<void(DevServer &, Store &)> &more = {})
{
    return demoPracticeStart(server, [more](DevServer &stand, Store &store) {
        installPatients(stand);
        installAppointments(stand);
        installAppointDetails(stand);
        installBills(stand);
        installBillEditorData(stand);
        installToothEntries(stand);
        installTreatment(stand);
        addDemoTreatment(store, stand.now().date());
        if (more)
            more(stand, store);
    });
}

// The visit's card, shown and active, on its diary with every answer in (the chart too); null
// when it does not come.
inline QPointer<ToothDialog> openCardOnDiary(const Data::Appoint &visit)
{
    QPointer<ToothDialog> card = openToothDialog(visit);
    if (!card)
        return card;
    card->resize(1400, 900);
    card->activateWindow();
    if (!QTest::qWaitForWindowActive(card))
        return nullptr;
    card->findChild<QToolBox *>(QStringLiteral("toothToolBox"))->setCurrentIndex(2);
    if (!QTest::qWaitFor([&card] { return card && !card->visitWidgets().isEmpty() && card->missing().isEmpty(); }, 10000))
        return nullptr;
    return card;
}

// A new entry in the card's visit as the doctor starts one: "LISA uus kanne" for the doctor's
// first entry of the visit, the visit's own "lisa hammas" once it holds one. The open editor, or
// null.
inline ToothVisitEditor *startCardEntry(ToothDialog *card)
{
    auto *add = card->findChild<QPushButton *>(QStringLiteral("visitAddButton"));
    if (add && !add->isEnabled())
        add = card->findChild<QPushButton *>(QStringLiteral("visitAddButton_%1").arg(card->appoint().appId()));
    if (!add || !add->isEnabled())
        return nullptr;
    add->click();
    ToothVisitEditor *editor = card->visitEditor();
    return editor->isVisible() ? editor : nullptr;
}

// The first `count` codes of the first work type of the demo price list that offers as many,
// ticked in the entry's picker; their codes (fewer when no work type offers them).
inline QStringList pickWorkCodes(WorkMaterialsView *picker, int count)
{
    QTreeView *codes = picker->codesView();
    QTreeView *types = picker->workTypesView();
    for (int page : {0, 1}) {
        if (codes->model()->rowCount() >= count)
            break;
        picker->changeServices(page);
        for (int row = 0; row < types->model()->rowCount() && codes->model()->rowCount() < count; ++row) {
            types->setCurrentIndex(types->model()->index(row, 1));
            picker->on_visitWorkTypesView_clicked(types->currentIndex());
        }
    }
    QStringList chosen;
    for (int row = 0; row < count && row < codes->model()->rowCount(); ++row) {
        codes->selectionModel()->select(codes->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        chosen << codes->model()->index(row, 0).data().toString();
    }
    return chosen;
}

// "Salvesta" on the open entry; the warnings the save showed.
inline QStringList saveEntry(ToothVisitEditor *editor)
{
    struct Warnings : Notifier
    {
        QStringList texts;
        void show(Kind, QWidget *, const QString &, const QString &text) override { texts << text; }
    } warnings;
    Notifier::setInstance(&warnings);
    editor->findChild<QPushButton *>(QStringLiteral("visitSave"))->click();
    Notifier::setInstance(nullptr);
    return warnings.texts;
}
