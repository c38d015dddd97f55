// A treatment card of 200 entries and 50 two-megapixel pictures printed to PDF through the visit
// printout, beside the same texts and the same scaled pictures drawn with a bare QPainter on a
// QPdfWriter, measured in the same run.

#include "bench/benchtiming.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/print/print.h"
#include "data/core/registry.h"
#include "data/records/appoint.h"
#include "data/records/image.h"
#include "data/records/toothvisit.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const int Entries = 200;
const int Pictures = 50;

// Four consecutive entries share one appointment through the integer division: i = 0 to 3 get id 1
// on 1 January 2025, and i = 196 to 199 get id 50 on 19 February.
Data::ToothVisitList entries()
{
    Data::ToothVisitList visits;
    for (int i = 0; i < Entries; ++i) {
        Data::ToothVisit visit;
        visit.setAppoint(Data::Appoint(quint32(1 + i / 4), QDate(2025, 1, 1).addDays(i / 4), Data::Patient()));
        visit.setCreatedBy(9);
        visit.setComment(QStringLiteral("Ravi %1: hammas puhastatud, plomm paigaldatud, patsient rahul.\nJärgmine visiit kuue kuu pärast.")
                             .arg(i));
        visit.setRhkCode("K02.1");
        visit.setRhkDescription(QStringLiteral("Dentiini kaaries"));
        visit.addHKCode(1, "7001", QStringLiteral("Plommi paigaldus"), 1, Data::StringMap());
        visits << visit;
    }
    return visits;
}

// The returned records carry only the paths of the JPEG files, so the folder has to exist for as
// long as the list is used.
Data::ImageList pictures(const QString &folder)
{
    Data::ImageList images;
    for (int i = 0; i < Pictures; ++i) {
        QImage image(1632, 1224, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 1632, 1224);
        // Stepping the hue by 37 modulo 360 gives each of the 50 pictures its own colour: i = 9
        // gives 333, i = 10 wraps to 10.
        gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 200, 230));
        gradient.setColorAt(1, Qt::black);
        painter.fillRect(image.rect(), gradient);
        painter.end();
        const QString path = folder + QStringLiteral("/pilt%1.jpg").arg(i);
        image.save(path, "JPEG", 85);
        Data::Image picture;
        picture.setImagePath(path);
        images << picture;
    }
    return images;
}

// What the visit printout draws, drawn plainly: a header and a comment per entry, then each
// picture scaled to the text width on a page of its own.
void bare(const QString &path, const Data::ToothVisitList &visits, const Data::ImageList &images)
{
    QPdfWriter writer(path);
    // The fixed offsets and the 12-pixel font below count in units of 1/96 inch. At the writer's
    // much finer default resolution the same numbers would draw a tiny page. It is set before the
    // painter starts and before the width and height are read.
    writer.setResolution(96);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    painter.setFont(font);
    const int height = writer.height();
    const int width = writer.width();
    int y = 40;
    for (const Data::ToothVisit &visit : visits) {
        // An entry's comment box ends 125 units below its starting y (25 + 20 + 20 + 60), so one
        // started at the limit still ends 75 units above the bottom.
        if (y > height - 200) {
            writer.newPage();
            y = 40;
        }
        painter.drawRect(40, y, width - 80, 20);
        // This overload takes the text's baseline, not its top, so adding 15 sets the line inside
        // the 20-unit frame.
        painter.drawText(50, y + 15, QStringLiteral("Kuupäev: %1").arg(visit.appoint().appDate().toString(QStringLiteral("dd.MM.yyyy"))));
        y += 25;
        painter.drawText(45, y + 15, QStringLiteral("K02.1 - dentiini kaaries"));
        y += 20;
        painter.drawText(45, y + 15, QStringLiteral("1 x 7001   Plommi paigaldus"));
        y += 20;
        painter.drawText(QRect(45, y, width - 100, 60), Qt::TextWordWrap, visit.comment());
        y += 70;
    }
    for (const Data::Image &image : images) {
        // Breaking before each picture keeps the first one off the last page of entries and leaves
        // no blank page at the end.
        writer.newPage();
        QPixmap picture;
        picture.load(image.imagePath());
        // The height follows the 4:3 source: a writer 800 wide gives a picture of 720 by 540.
        // Loading and smooth scaling happen in every run, so they count in the bare time.
        painter.drawPixmap(40, 40, picture.scaledToWidth(width - 80, Qt::SmoothTransformation));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt reads this while the application object is set up, so it must come first. It fixes the
    // font scale whatever the screen.
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    Data::registerTypes();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();

    QTemporaryDir dir;
    const Data::ToothVisitList visits = entries();
    const Data::ImageList images = pictures(dir.path());
    const QString printed = dir.filePath(QStringLiteral("visiit.pdf"));
    const QString plain = dir.filePath(QStringLiteral("bare.pdf"));
    ModalDialogs::Handlers dialogs;
    // Answers with a fixed path, so no run waits for a person. The lambda holds `printed` by
    // reference and must not be called once main's locals are gone.
    dialogs.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return printed; };
    ModalDialogs::install(dialogs);
    Print print;
    const QVariantMap card{{QStringLiteral("visits"), QVariant::fromValue(visits)},
                           {QStringLiteral("images"), QVariant::fromValue(images)},
                           {QStringLiteral("showTeeth"), true}};
    const QPair<double, double> times = Bench::medianInTurns(
        3, [&] { print.print(Print::VISITPRINTOUT, card, Print::PdfFile); }, [&] { bare(plain, visits, images); });
    std::printf("treatment card of %d entries and %d two-megapixel pictures to PDF: %.1f ms; bare QPainter on "
                "QPdfWriter: %.1f ms; ratio %.2f (goal <= 2)\n",
                Entries, Pictures, times.first, times.second, times.first / times.second);
    // Every round writes to the same two paths, so these are the sizes from the last one, read
    // before `dir` removes the files.
    std::printf("PDF sizes: %.0f kB (card), %.0f kB (bare)\n", QFileInfo(printed).size() / 1024.0,
                QFileInfo(plain).size() / 1024.0);
    // Replaces the handler that refers to `printed` while that string still exists.
    ModalDialogs::install(ModalDialogs::Handlers());
    return 0;
}
