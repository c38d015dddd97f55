// The application's receiver of model answers and pushes hands patients to the patient list and
// pushed materials to the materials list.

#include "client/src/app/cachemodels.h"
#include "client/src/cache/materialmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"
#include "tests/cache/cachetesthost.h"

namespace {

Data::Patient patient(quint32 id, const QString &first, const QString &last)
{
    Data::Patient p;
    p.setCommonId(id);
    p.setFirstName(first);
    p.setLastName(last);
    p.setFetchType(Data::Patient::FetchType(1));
    return p;
}

} // namespace

// Each test builds its own database and models, so rows left by one cannot change the counts of
// the other. The class is defined in a source file, so its moc output has to be included at the
// end.
class TestCacheModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void patientsReachThePatientList()
    {
        // Declared before the models, so it is destroyed after them.
        CacheDatabase cache;
        CacheModels models;
        Data::Response answer(Data::PatientListType,
                              QVariant::fromValue(Data::PatientList{patient(1, QStringLiteral("Mari"), QStringLiteral("Tamm")),
                                                                    patient(2, QStringLiteral("Jüri"), QStringLiteral("Saar"))}));
        answer.setStatus(Data::StatusSuccess);
        // The row counts are compared right after this call, with no event loop in between, so the
        // lists must be filled by the time it returns.
        models.applyModelAnswer(answer);
        PatientListModel *list = models.model()->patientListModel();
        QCOMPARE(list->rowCount(), 2);
        // Two patients make three rows here: the combo model has one row more than the list.
        QCOMPARE(models.model()->patientsComboModel()->rowCount(), 3);

        Data::Response push(Data::PatientBroadcastType);
        push.setAction(Data::ChangeAction);
        // A push carries a single patient, not a list. Id 2 is already listed, so only the surname
        // changes, from Saar to Kask.
        push.setData(QVariant::fromValue(patient(2, QStringLiteral("Jüri"), QStringLiteral("Kask"))));
        models.updatePatient(push);
        // Looked up by id here and by row below: the change must show in both, with the patient
        // still in the second row.
        QCOMPARE(list->cached(2).lastName(), QStringLiteral("Kask"));
        QCOMPARE(list->patientAt(1).lastName(), QStringLiteral("Kask"));
    }

    void pushedMaterialsReachTheMaterialsList()
    {
        CacheDatabase cache;
        // Both tables are made before the models, so they exist when the materials model is first
        // asked for.
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE Materials (`id` INTEGER, `code` VARCHAR(255), "
                                                   "`description` VARCHAR(64), `alias` VARCHAR(64), `rate` CHAR(8), "
                                                   "`unit` CHAR(5), `isCito` INTEGER NOT NULL)")));
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE Materials_byVisitType (`visitType` UTINYINT(1), `code` VARCHAR(255))")));
        CacheModels models;
        MaterialModel *list = models.model()->materialModel();
        // A second request must give the same object, or the checks below would watch a list the
        // push never reaches.
        QCOMPARE(models.model()->materialModel(), list);
        Data::Material material;
        material.setId(12);
        material.setCode("KL-1");
        material.setDescription(QStringLiteral("Kummikindad"));
        models.applyPushedMaterial(material);
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT description FROM Materials WHERE id = 12")).toString(),
                 QStringLiteral("Kummikindad"));
        // A deletion arrives as the same material, id 12, with its flag set; it must take the row
        // out of the model and the table alike.
        material.setDeleted(true);
        models.applyPushedMaterial(material);
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM Materials")).toInt(), 0);
    }
};

QTEST_MAIN(TestCacheModels)
#include "tst_cachemodels.moc"
