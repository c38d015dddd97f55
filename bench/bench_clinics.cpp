// The clinics page of the settings window: a clinic-list answer of 50 clinics with 200 KB logos
// until the page shows its clinic again, beside bare prepared insert loops of the same rows, a plain
// write of the logo bytes to fresh files and the list and the clinic's logo read back, measured in
// the same run.

#include "bench/benchtiming.h"
#include "client/src/admin/settingsdialogclinics.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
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

// The rows the program stores, each clinic's logo written to a file of a fresh name and the files
// of the list before removed, as the program does: a file rewritten in place costs the file system
// more than a new one, so rewriting would slow the baseline, not the program.
void bare(const Data::ClinicList &list, const QString &folder, int round, QStringList *written)
{
    QSqlQuery query;
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS bareClinics (id INTEGER PRIMARY KEY, name CHAR, "
                              "regNo CHAR, vatNo CHAR, licenceNo CHAR, country INT, state INT, city INT, village INT, "
                              "address CHAR, zip CHAR, email CHAR, www CHAR, phone1 CHAR, phone2 CHAR, logoPath CHAR, "
                              "useLogo INT)"));
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS bareAccounts (clinicId INTEGER, name CHAR, "
                              "account CHAR, iban CHAR, swift CHAR)"));
    query.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS bareParams (clinicId INTEGER, `key` CHAR, `value` BLOB)"));
    QSqlDatabase::database().transaction();
    query.exec(QStringLiteral("DELETE FROM bareClinics"));
    query.exec(QStringLiteral("DELETE FROM bareAccounts"));
    query.exec(QStringLiteral("DELETE FROM bareParams"));
    for (const QString &path : qAsConst(*written))
        QFile::remove(path);
    written->clear();
    query.prepare(QStringLiteral("INSERT INTO bareClinics VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    QSqlQuery accounts;
    accounts.prepare(QStringLiteral("INSERT INTO bareAccounts VALUES (?,?,?,?,?)"));
    QSqlQuery params;
    params.prepare(QStringLiteral("INSERT INTO bareParams VALUES (?,?,?)"));
    for (const Data::Clinic &clinic : list) {
        const QString path = QDir(folder).filePath(QStringLiteral("bare-%1-%2.png").arg(round).arg(clinic.id()));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(clinic.logo());
        *written << path;
        const QVariantList values{clinic.id(), clinic.name(), clinic.regNo(), clinic.vatNo(), clinic.licenceNo(),
                                  int(clinic.country()), int(clinic.state()), int(clinic.city()), int(clinic.village()),
                                  clinic.address(), clinic.zip(), clinic.email(), clinic.www(), clinic.phone1(),
                                  clinic.phone2(), path, int(clinic.useLogo())};
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        query.exec();
        for (const Data::ClinicBankAccount &account : clinic.accounts()) {
            accounts.bindValue(0, clinic.id());
            accounts.bindValue(1, account.name());
            accounts.bindValue(2, account.account());
            accounts.bindValue(3, account.iban());
            accounts.bindValue(4, account.swift());
            accounts.exec();
        }
        const QVariantMap parameters = clinic.parameters();
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
            QByteArray value;
            QDataStream stream(&value, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_5_15);
            stream << it.value();
            params.bindValue(0, clinic.id());
            params.bindValue(1, it.key());
            params.bindValue(2, value);
            params.exec();
        }
    }
    QSqlDatabase::database().commit();
}

// What the page reads back to show its clinic again, read plainly: the list of names and the shown
// clinic's row with its logo, scaled as the page shows it.
void bareShown(QSqlQueryModel *names, QPixmap *shownLogo, uint shown)
{
    names->setQuery(QStringLiteral("SELECT name, id FROM bareClinics WHERE id > 1 ORDER BY name"));
    while (names->canFetchMore())
        names->fetchMore();
    QSqlQuery row;
    row.prepare(QStringLiteral("SELECT * FROM bareClinics WHERE id = ?"));
    row.bindValue(0, shown);
    if (!row.exec() || !row.next())
        return;
    *shownLogo = QPixmap(row.value(15).toString()).scaled(150, 150, Qt::KeepAspectRatio, Qt::FastTransformation);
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
    QStringList bareFiles;
    QSqlQueryModel bareNames;
    QPixmap bareLogo;
    const auto reload = Bench::medianInTurns(
        Rounds,
        [&] {
            Data::Response answer(Data::ClinicListType, QVariant::fromValue(clinics(logos, ++round)));
            answer.setStatus(Data::StatusSuccess);
            page.clinicsArrived(answer);
            page.repaint();
        },
        [&] {
            ++round;
            bare(clinics(logos, round), dir.filePath(QStringLiteral("bare")), round, &bareFiles);
            bareShown(&bareNames, &bareLogo, 2);
            page.repaint();
        });
    std::printf("clinics page reload of %d clinics with %d KB logos to shown: %.1f ms, bare inserts, logo files and read-back "
                "%.1f ms, ratio %.2f (goal <= 1.5)\n",
                Clinics, int(logos.first().size() / 1024), reload.first, reload.second, reload.first / reload.second);
    return 0;
}
