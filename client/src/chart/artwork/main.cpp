// Writes the chart's artwork into the area's folder: zuvelo_chart_artwork <client/src/chart>.

#include "client/src/chart/artwork/toothartwork.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    // Has to be set before the application object, which picks its platform when built; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after QGuiApplication, which takes Qt's own options out of argc.
    if (argc != 2) {
        QTextStream(stderr) << "usage: zuvelo_chart_artwork <chart source folder>\n";
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    dir.mkpath(QStringLiteral("svg"));
    dir.mkpath(QStringLiteral("images"));
    QFile svg(dir.filePath(QStringLiteral("svg/teeth_optimized.svg")));
    if (!svg.open(QIODevice::WriteOnly) || svg.write(ToothArtwork::svgDocument()) < 0)
        return 1;
    // The alias hides the svg folder: the file is reached as :/svg/images/teeth_optimized.svg.
    QString qrc = QStringLiteral("<RCC>\n  <qresource prefix=\"/svg/images\">\n"
                                 "    <file alias=\"teeth_optimized.svg\">svg/teeth_optimized.svg</file>\n"
                                 "  </qresource>\n  <qresource prefix=\"/images\">\n");
    for (const QString &name : ToothArtwork::pictureNames()) {
        if (!ToothArtwork::picture(name).save(dir.filePath(QStringLiteral("images/%1.png").arg(name)), "PNG"))
            return 1;
        // The prefix and the path add up, so a picture is reached under :/images/images/.
        qrc += QStringLiteral("    <file>images/%1.png</file>\n").arg(name);
    }
    for (const QString &name : ToothArtwork::photoNames()) {
        QFile file(dir.filePath(QStringLiteral("images/%1.jpg").arg(name)));
        // Unlike the drawing, a photo of zero bytes counts as a failure.
        if (!file.open(QIODevice::WriteOnly) || file.write(ToothArtwork::photoBytes(name)) <= 0)
            return 1;
        qrc += QStringLiteral("    <file>images/%1.jpg</file>\n").arg(name);
    }
    qrc += QStringLiteral("  </qresource>\n  <qresource prefix=\"/detailedTooth\">\n");
    dir.mkpath(QStringLiteral("images/detailedTooth"));
    for (const QString &name : ToothArtwork::detailedToothNames()) {
        QFile file(dir.filePath(QStringLiteral("images/detailedTooth/%1.jpg").arg(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(ToothArtwork::detailedToothBytes(name)) <= 0)
            return 1;
        qrc += QStringLiteral("    <file>images/detailedTooth/%1.jpg</file>\n").arg(name);
    }
    qrc += QStringLiteral("  </qresource>\n</RCC>\n");
    QFile resources(dir.filePath(QStringLiteral("chart.qrc")));
    if (!resources.open(QIODevice::WriteOnly) || resources.write(qrc.toUtf8()) < 0)
        return 1;
    return 0;
}
