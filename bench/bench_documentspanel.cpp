// The documents panel switched through 20 patients with 200 documents each (contracts,
// prescriptions, referrals, sick-leave sheets, certificates, messages) until every list holds
// its rows, the answers handed to the panel as the link hands them; beside the same answers
// refilled into the local tables alone (and the referral and message rows into their models),
// measured in the same run.

#include "bench/benchtiming.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/ehealth/documentlists.h"
#include "client/src/ehealth/documentswidget.h"
#include "client/src/messaging/notificationmodel.h"
#include "data/core/registry.h"
#include "data/records/contract.h"
#include "data/records/message.h"
#include "data/records/proof.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>

namespace {

// One pass over the patients is 20 × 200 = 4,000 records, so a time printed at the end covers 20
// switches and has to be divided by 20 to give the cost of one.
const int Patients = 20;
// An odd number of rounds has a single middle time.
const int Rounds = 7;

// Everything one switch needs: the visit to select and the six responses that go with it. Each is
// built once before the timing starts, and both arms read the same objects, so they work on
// identical data.
struct Answers
{
    Data::Appoint visit;
    Data::Response contracts, recipes, directives, sickLeaves, proofs, messages;
};

// Wraps a record list as a successful response to a request of the given type. The list type
// inside the variant has to be the one the reader asks for with value<>(), as the baseline does
// for referrals and messages.
Data::Response benchAnswer(int type, const QVariant &data)
{
    Data::Response response{Data::Request(type, QString())};
    response.setStatus(Data::StatusSuccess);
    response.setData(data);
    return response;
}

// 40 contracts, prescriptions, referrals and sheets, 20 certificates and messages: 200.
Answers answersOf(quint32 patientId)
{
    Data::Patient patient;
    patient.setCommonId(patientId);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Tamm %1").arg(patientId));
    Answers answers;
    // Visit numbers step by ten, from 10 for patient 1 to 200 for patient 20, so no two patients
    // share one.
    answers.visit = Data::Appoint(patientId * 10, patient);
    const QDateTime start(QDate(2025, 1, 1), QTime(9, 0));
    Data::ContractList contracts;
    Data::RecipeList recipes;
    Data::DirectiveList directives;
    Data::TVLList sickLeaves;
    Data::ProofList proofs;
    Data::MessageList messages;
    for (int i = 0; i < 40; ++i) {
        // Ids stay unique across patients as long as a patient has fewer than 1,000 rows of a
        // kind: patient 1 gets 1001 to 1040, patient 20 gets 20001 to 20040. The same id is reused
        // across kinds, so contract 1001 and prescription 1001 both exist.
        const quint32 id = patientId * 1000 + quint32(i) + 1;
        Data::Contract contract;
        contract.setContractId(id);
        contract.setPatientId(patientId);
        contract.setAmount(100 + i);
        contract.setContractDate(start.date().addDays(i));
        contract.setPayorName(QStringLiteral("Maksja %1").arg(i));
        contracts << contract;
        Data::Recipe recipe;
        recipe.m_recipeId = id;
        recipe.m_clientId = patientId;
        // The unsigned literal keeps the sum unsigned; for patient 1 the first number is
        // 1012001001.
        recipe.m_recipeNumber = QByteArray::number(1012000000u + id);
        recipe.m_createdTime = start.addDays(i);
        recipe.m_drug.setDrugName(QStringLiteral("Ibumetin %1").arg(i));
        recipes << recipe;
        Data::Directive directive;
        directive.setClientId(patientId);
        // Types alternate 0 and 1, giving 20 referrals of each.
        directive.setType(i % 2);
        directive.setDoctorName(QStringLiteral("Mari Maasikas"));
        directive.setCreatedTime(start.addDays(i));
        directives << directive;
        Data::TVL tvl;
        tvl.m_id = id;
        tvl.m_clientId = patientId;
        tvl.m_date = start.date().addDays(i);
        tvl.m_doctorName = QStringLiteral("Mari Maasikas");
        sickLeaves << tvl;
        // Even i only, which gives 20 certificates and 20 messages with ids 1001, 1003 up to 1039
        // for patient 1. With the four kinds of 40 above, that makes the 200.
        if (i % 2 == 0) {
            Data::Proof proof;
            proof.m_proofId = id;
            proof.m_clientId = patientId;
            proof.m_date = start.date().addDays(i);
            proof.m_output = QStringLiteral("Töökoht");
            proofs << proof;
            Data::Message message;
            message.setId(id);
            message.setPatient(patient);
            Data::Message::MessageData entry;
            entry.messageId = id;
            entry.message = QStringLiteral("Teade %1").arg(i);
            entry.time = start.addDays(i);
            message.setData(Data::Message::DataList{entry});
            messages << message;
        }
    }
    answers.contracts = benchAnswer(Data::ContractListType, QVariant::fromValue(contracts));
    answers.recipes = benchAnswer(Data::RecipeListType, QVariant::fromValue(recipes));
    answers.directives = benchAnswer(Data::DirectiveListType, QVariant::fromValue(directives));
    answers.sickLeaves = benchAnswer(Data::TVLListType, QVariant::fromValue(sickLeaves));
    answers.proofs = benchAnswer(Data::ProofListType, QVariant::fromValue(proofs));
    answers.messages = benchAnswer(Data::MessageListType, QVariant::fromValue(messages));
    return answers;
}

// Finds the list by its object name and counts its top-level rows; a view that has no model yet
// counts as 0. The name must belong to a QTreeView inside the panel, because the lookup result is
// dereferenced at once.
int rowsOf(DocumentsWidget &panel, const char *view)
{
    QAbstractItemModel *model = panel.findChild<QTreeView *>(QLatin1String(view))->model();
    return model ? model->rowCount() : 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication is constructed, which is when Qt picks its platform
    // plugin. It replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    QTemporaryDir dir;
    // No connection name is given, so this becomes the default connection. It is opened before the
    // model and the panel are built, as neither they nor the CreateTables calls are handed a
    // database.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.filePath(QStringLiteral("cache.db")));
    db.open();
    Model model;

    // Built ahead of the timing, so creating the records counts in neither arm.
    QList<Answers> all;
    for (quint32 patient = 1; patient <= Patients; ++patient)
        all << answersOf(patient);

    DocumentsWidget panel;
    panel.resize(520, 900);
    panel.show();
    // Lets the first show and layout happen here, outside the timed rounds.
    QApplication::processEvents();

    // These two models stand apart from the panel and serve the baseline arm only.
    DirectiveModel directives;
    NotificationModel messages(nullptr, true);
    int shown = 0;
    const auto switched = Bench::medianInTurns(
        Rounds,
        [&] {
            // Patients go in order and a new round starts again at the first, so every switch is
            // to a different patient from the one on display.
            for (const Answers &answers : qAsConst(all)) {
                // The visit is set before the answers because the setters below take only the
                // response, while the baseline passes the visit with each table call.
                panel.setAppoint(answers.visit);
                panel.setContractData(answers.contracts);
                panel.setRecipeData(answers.recipes);
                panel.setDirectiveData(answers.directives);
                panel.setDisabilityData(answers.sickLeaves);
                panel.setProofData(answers.proofs);
                panel.setMessageData(answers.messages);
                // The replaced models go when control returns to the event loop.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                // Overwritten at each switch, so the last patient's sum remains. Referrals are not
                // in it: one row per record in these five lists would give 40 + 40 + 40 + 20 + 20
                // = 160, not 200. The lookups run inside the timed arm.
                shown = rowsOf(panel, "contractsView") + rowsOf(panel, "recipesView") + rowsOf(panel, "disabilityView")
                    + rowsOf(panel, "proofView") + rowsOf(panel, "messageView");
            }
        },
        [&] {
            for (const Answers &answers : qAsConst(all)) {
                CreateTables::createContractsList(answers.visit, answers.contracts);
                CreateTables::createRecipeList(answers.visit, answers.recipes);
                CreateTables::createDirectiveList(answers.visit, answers.directives);
                CreateTables::createTVLList(answers.visit, answers.sickLeaves);
                CreateTables::createProofList(answers.visit, answers.proofs);
                // Referrals and messages go into a model here as well as, for referrals, into a
                // table.
                directives.setDirectives(answers.directives.data().value<Data::DirectiveList>());
                // Emptied first, so that each patient's threads are stored into a model holding
                // none of the previous patient's.
                messages.clear();
                messages.storeThreads(answers.messages.data().value<Data::MessageList>());
            }
        });

    std::printf("documents panel, %d patient switches of 200 documents until every list is filled: %.1f ms "
                "(last patient's table rows %d), the same answers refilled into the tables alone %.1f ms, ratio %.2f (goal <= 1.5)\n",
                Patients, switched.first, shown, switched.second, switched.first / switched.second);
    // The goal is printed for the reader and does not affect the exit code.
    return 0;
}
