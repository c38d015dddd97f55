// The clinics page of the settings window: a clinic-list answer of 50 clinics with 200 KB logos
// until the page shows its clinic again, beside a bare prepared insert loop of the same rows and a
// plain write of the logo bytes to files, measured in the same run.

#include "bench/benchtiming.h"
#include "client/src/admin/settingsdialogclinics.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const int Clinics = 50;
const int Rounds = 9;

// A PNG of about 200 KB: noise does not compress.
QByteArray logo(int seed)
{
    QImage image(256, 270, QImage::Format_RGB32);
    QRandomGenerator random{quint32(seed)};
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Data::ClinicList clinics(const QList<QByteArray> &logos, int round)
{
    Data::ClinicList list;
    for (int i = 1; i <= Clinics + 1; ++i) {
        Data::Clinic clinic;
        clinic.setId(quint32(i));
        clinic.setName(i == 1 ? QStringLiteral("Firma") : QStringLiteral("Kliinik %1 / %2").arg(i).arg(round));
        clinic.setPhone1("+3726000000");
        clinic.setLogo(logos.at(i % logos.size()));
        Data::ClinicBankAccount account;
        account.setName(QStringLiteral("Pank"));
        account.setAccount("EE382200221020145685");
        clinic.setAccounts({account});
        clinic.setParameter(QStringLiteral("BillPrefix"), QStringLiteral("K%1").arg(i));
        clinic.setParameter(QStringLiteral("hoursEt"), QStringLiteral("E-R 8-18"));
        list << clinic;
    }
    return list;
}

void bare(const Data::ClinicList &list, const QString &folder)
{
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS bareClinics (id INTEGER PRIMARY KEY, name CHAR, "
                              "phone1 CHAR, logoPath CHAR)"));
    QSqlDatabase::database().transaction();
    query.exec(QStringLiteral("DELETE FROM bareClinics"));
    query.prepare(QStringLiteral("INSERT INTO bareClinics VALUES (?,?,?,?)"));
    for (const Data::Clinic &clinic : list) {
        const QString path = QDir(folder).filePath(QStringLiteral("bare-%1.png").arg(clinic.id()));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(clinic.logo());
        query.addBindValue(clinic.id());
        query.addBindValue(clinic.name());
        query.addBindValue(clinic.phone1());
        query.addBindValue(path);
        query.exec();
    }
    QSqlDatabase::database().commit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.filePath(QStringLiteral("cache.db")));
    db.open();
    QDir(dir.path()).mkdir(QStringLiteral("logos"));
    QDir(dir.path()).mkdir(QStringLiteral("bare"));
    ClinicListModel::setLogoFolder(dir.filePath(QStringLiteral("logos")));
    Model model;
    const QList<QByteArray> logos = {logo(1), logo(2), logo(3)};
    ClinicListModel::setClinics(QVariant::fromValue(clinics(logos, 0)));

    SettingsDialogClinics page;
    page.resize(1400, 700);
    page.loadPage();
    page.selectClinic(2);
    page.show();
    QApplication::processEvents();

    int round = 0;
    const auto reload = Bench::medianInTurns(
        Rounds,
        [&] {
            Data::Response answer(Data::ClinicListType, QVariant::fromValue(clinics(logos, ++round)));
            answer.setStatus(Data::StatusSuccess);
            page.clinicsArrived(answer);
            page.repaint();
        },
        [&] {
            bare(clinics(logos, ++round), dir.filePath(QStringLiteral("bare")));
            page.repaint();
        });
    std::printf("clinics page reload of %d clinics with %d KB logos to shown: %.1f ms, bare insert loop and logo files "
                "%.1f ms, ratio %.2f (goal <= 1.5)\n",
                Clinics, int(logos.first().size() / 1024), reload.first, reload.second, reload.first / reload.second);
    return 0;
}
